/*
 * Encodes a canvas as a PNG in memory, then writes the bytes to a sibling file and renames that
 * over the target. Encoding first means a failed encode leaves the disk untouched. Once the
 * sibling file is open, a later failure removes it and returns false with the error text set.
 */
#include "tools/art/ArtPng.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace velmora::art {
namespace {

// Appends rather than assigns, so the result is whole however many pieces the encoder delivers;
// context is the vector writePng passes in.
void appendBytes(void* context, void* data, int size)
{
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  auto* bytes = static_cast<unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool writePng(const Canvas& canvas, const std::string& path, std::string& error)
{
  std::vector<std::uint8_t> pixels = canvas.toRGBA8();
  std::vector<unsigned char> png;
  stbi_write_png_compression_level = 9;
  if (!stbi_write_png_to_func(appendBytes, &png, canvas.widthPx(), canvas.heightPx(), 4, pixels.data(),
                              canvas.widthPx() * 4))
  {
    error = "cannot encode '" + path + "' as PNG";
    return false;
  }
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out)
    {
      error = "cannot write '" + temp + "'";
      return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Closing flushes buffered bytes, so a full disk shows up in the check below instead of being
    // lost in the destructor.
    out.close();
    if (!out)
    {
      error = "cannot write '" + temp + "'";
      std::remove(temp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec)
  {
    error = "cannot move '" + temp + "' to '" + path + "': " + ec.message();
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

} // namespace velmora::art
