/*
 * Loads a TrueType font and turns strings into glyph masks blended onto a canvas. A successful
 * load must come first, since measuring and drawing read the parsed tables. Drawing measures the
 * text to find its left end, then walks the same advances in pixels.
 */
#include "tools/art/ArtText.h"

#include <cmath>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace velmora::art {

struct Font::Impl
{
  // The parsed info points into this buffer, so the bytes must stay in place as long as info is
  // used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  int capHeightUnits = 0;
};

Font::Font() : mImpl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

bool Font::load(const std::string& path, std::string& error)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    error = "cannot open font file '" + path + "'";
    return false;
  }
  mImpl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const unsigned char* d = mImpl->data.data();
  // Shorter data cannot hold the 12-byte font header, so -1 sends it to the error path before it
  // is parsed.
  int offset = mImpl->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(d, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&mImpl->info, d, offset))
  {
    error = "font file '" + path + "' is not a TrueType font";
    return false;
  }
  stbtt_GetFontVMetrics(&mImpl->info, &mImpl->ascent, &mImpl->descent, &mImpl->lineGap);
  int x0, y0, x1, y1;
  // The top of H above the baseline, in font units; without an H box, 70% of the ascent stands in,
  // so 2000 gives 1400.
  if (stbtt_GetCodepointBox(&mImpl->info, 'H', &x0, &y0, &x1, &y1))
    mImpl->capHeightUnits = y1;
  else
    mImpl->capHeightUnits = mImpl->ascent * 7 / 10;
  return true;
}

double Font::capHeight(double sizePt) const
{
  return mImpl->capHeightUnits * stbtt_ScaleForMappingEmToPixels(&mImpl->info, float(sizePt));
}

double Font::measure(const std::string& text, double sizePt, double tracking) const
{
  float s = stbtt_ScaleForMappingEmToPixels(&mImpl->info, float(sizePt));
  double w = 0;
  for (size_t i = 0; i < text.size(); ++i)
  {
    // Each byte is one code point; the cast keeps bytes above 127 from turning negative.
    int cp = (unsigned char)text[i];
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&mImpl->info, cp, &adv, &lsb);
    w += adv * s;
    if (i + 1 < text.size())
    {
      w += stbtt_GetCodepointKernAdvance(&mImpl->info, cp, (unsigned char)text[i + 1]) * s;
      w += tracking;
    }
  }
  return w;
}

void Font::draw(Canvas& canvas, const std::string& text, double x, double y, double sizePt, Color color, Align align,
                double tracking) const
{
  double w = measure(text, sizePt, tracking);
  // Text 40 points wide centred at x = 100 starts at 80; right-aligned, it starts at 60.
  if (align == Align::kCenter)
    x -= w / 2;
  if (align == Align::kRight)
    x -= w;

  const double px = canvas.scale();
  float s = stbtt_ScaleForMappingEmToPixels(&mImpl->info, float(sizePt * px));
  double penX = x * px; // pixels
  double baseY = y * px;
  double baseFloor = std::floor(baseY);
  float shiftY = float(baseY - baseFloor);
  std::vector<unsigned char> mask;
  for (size_t i = 0; i < text.size(); ++i)
  {
    int cp = (unsigned char)text[i];
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&mImpl->info, cp, &adv, &lsb);
    // The whole pixel places the mask and the fraction goes to the rasteriser: a pen at 12.3 gives
    // pixel 12 and shift 0.3, so spacing isn't rounded per glyph.
    double penFloor = std::floor(penX);
    float shiftX = float(penX - penFloor);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&mImpl->info, cp, s, s, shiftX, shiftY, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box: nothing is blended, but the pen still advances.
    if (gw > 0 && gh > 0)
    {
      mask.assign(size_t(gw) * gh, 0);
      stbtt_MakeCodepointBitmapSubpixel(&mImpl->info, mask.data(), gw, gh, gw, s, s, shiftX, shiftY, cp);
      canvas.blendMask(int(penFloor) + x0, int(baseFloor) + y0, mask.data(), gw, gh, color);
    }
    // Advance, kerning and tracking must match measure, or centred and right-aligned text would
    // drift.
    penX += adv * s;
    if (i + 1 < text.size())
    {
      penX += stbtt_GetCodepointKernAdvance(&mImpl->info, cp, (unsigned char)text[i + 1]) * s;
      penX += tracking * px;
    }
  }
}

} // namespace velmora::art
