#include "igraphics/IGraphicsImageDecode.h"

// Private copies of the decoder and the writer: the drawing library exports
// its own (older) stb symbols, so these stay static to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace iplug {
namespace igraphics {

bool DecodeImageFile(const char* path, APIBitmap& bitmap)
{
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path, &w, &h, &channels, 4);
  if (!pixels)
    return false;
  if (w <= 0 || h <= 0)
  {
    stbi_image_free(pixels);
    return false;
  }
  bitmap.mWidthPx = w;
  bitmap.mHeightPx = h;
  bitmap.mPixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  bitmap.mPath = path;
  stbi_image_free(pixels);
  return true;
}

bool WritePNGFile(const char* path, int width, int height, const unsigned char* rgba)
{
  return stbi_write_png(path, width, height, 4, rgba, width * 4) != 0;
}

} // namespace igraphics
} // namespace iplug
