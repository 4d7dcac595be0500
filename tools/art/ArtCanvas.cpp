/*
 * Stores the picture as one row-major array of floats and does the clipping, layering and final
 * conversion. The header's fill and shadow get their pixel range from pixelSpan and write through
 * blend, which does no bounds check. blendMask, paste and composite therefore test each target
 * pixel themselves. toRGBA8 reads the finished picture and divides the alpha back out.
 */
#include "tools/art/ArtCanvas.h"

namespace velmora::art {

// Starts fully transparent; the size_t cast keeps the product from overflowing int.
Canvas::Canvas(int widthPt, int heightPt, int scale)
  : mW(widthPt * scale), mH(heightPt * scale), mScale(scale), mPix(size_t(mW) * mH * 4, 0.0f)
{
}

void Canvas::pixelSpan(Box b, int& x0, int& y0, int& x1, int& y1) const
{
  // Rounds outward and clips: at scale 2, a left edge of 1.3 points starts at pixel 2. A box off
  // the canvas gives an empty range.
  x0 = std::max(0, int(std::floor(b.l * mScale)));
  y0 = std::max(0, int(std::floor(b.t * mScale)));
  x1 = std::min(mW, int(std::ceil(b.r * mScale)));
  y1 = std::min(mH, int(std::ceil(b.b * mScale)));
}

void Canvas::blendMask(int px, int py, const unsigned char* mask, int maskW, int maskH, Color color)
{
  for (int j = 0; j < maskH; ++j)
  {
    int y = py + j;
    if (y < 0 || y >= mH)
      continue;
    for (int i = 0; i < maskW; ++i)
    {
      int x = px + i;
      if (x < 0 || x >= mW)
        continue;
      unsigned char m = mask[size_t(j) * maskW + i];
      if (m)
        blend(x, y, color, m / 255.0);
    }
  }
}

void Canvas::paste(const Canvas& src, int px, int py)
{
  for (int j = 0; j < src.mH; ++j)
  {
    int y = py + j;
    if (y < 0 || y >= mH)
      continue;
    for (int i = 0; i < src.mW; ++i)
    {
      int x = px + i;
      if (x < 0 || x >= mW)
        continue;
      // Replaces all four channels, so transparent source pixels erase what was there.
      const float* s = &src.mPix[(size_t(j) * src.mW + i) * 4];
      float* d = &mPix[(size_t(y) * mW + x) * 4];
      for (int c = 0; c < 4; ++c)
        d[c] = s[c];
    }
  }
}

void Canvas::composite(const Canvas& src, int px, int py)
{
  for (int j = 0; j < src.mH; ++j)
  {
    int y = py + j;
    if (y < 0 || y >= mH)
      continue;
    for (int i = 0; i < src.mW; ++i)
    {
      int x = px + i;
      if (x < 0 || x >= mW)
        continue;
      const float* s = &src.mPix[(size_t(j) * src.mW + i) * 4];
      float* d = &mPix[(size_t(y) * mW + x) * 4];
      // Source colours already carry their alpha, so only the destination is scaled.
      float k = 1 - s[3];
      for (int c = 0; c < 4; ++c)
        d[c] = s[c] + d[c] * k;
    }
  }
}

std::vector<std::uint8_t> Canvas::toRGBA8() const
{
  std::vector<std::uint8_t> out(size_t(mW) * mH * 4);
  auto to8 = [](double v) { return std::uint8_t(std::floor(clamp01(v) * 255.0 + 0.5)); };
  for (size_t i = 0; i < size_t(mW) * mH; ++i)
  {
    const float* p = &mPix[i * 4];
    double a = p[3];
    // Also avoids dividing by zero; 1/512 of 255 is about 0.498, which would round to 0 anyway.
    if (a <= 1.0 / 512)
    { // fully transparent: keep the colour channels at zero
      out[i * 4 + 0] = out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4 + 3] = 0;
      continue;
    }
    out[i * 4 + 0] = to8(p[0] / a);
    out[i * 4 + 1] = to8(p[1] / a);
    out[i * 4 + 2] = to8(p[2] / a);
    out[i * 4 + 3] = to8(a);
  }
  return out;
}

} // namespace velmora::art
