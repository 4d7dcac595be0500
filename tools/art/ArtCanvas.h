// Software canvas for the panel art: premultiplied RGBA floats, shapes given as
// signed distance functions in points, anti-aliased by analytic pixel coverage.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velmora::art {

struct Vec2
{
  double x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b)
{
  return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b)
{
  return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double s)
{
  return {a.x * s, a.y * s};
}
inline double dot(Vec2 a, Vec2 b)
{
  return a.x * b.x + a.y * b.y;
}
inline double length(Vec2 a)
{
  return std::sqrt(a.x * a.x + a.y * a.y);
}

// Straight (not premultiplied) colour, components 0..1 in display space.
struct Color
{
  double r = 0, g = 0, b = 0, a = 1;
};
inline Color rgb(double r, double g, double b, double a = 1.0)
{
  return {r, g, b, a};
}
inline Color mix(Color c0, Color c1, double t)
{
  return {c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t, c0.a + (c1.a - c0.a) * t};
}
inline Color withAlpha(Color c, double a)
{
  return {c.r, c.g, c.b, a};
}
inline Color shade(Color c, double k)
{ // k > 0 lightens toward white, k < 0 darkens
  if (k >= 0)
    return mix(c, rgb(1, 1, 1, c.a), std::min(k, 1.0));
  return mix(c, rgb(0, 0, 0, c.a), std::min(-k, 1.0));
}

inline double clamp01(double v)
{
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline double smoothstep(double e0, double e1, double x)
{
  double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Axis-aligned box in points: left, top, right, bottom.
struct Box
{
  double l = 0, t = 0, r = 0, b = 0;
};
inline Box boxAround(Vec2 c, double rx, double ry)
{
  return {c.x - rx, c.y - ry, c.x + rx, c.y + ry};
}
inline Box inflate(Box b, double d)
{
  return {b.l - d, b.t - d, b.r + d, b.b + d};
}

class Canvas
{
public:
  // widthPt x heightPt points drawn at `scale` pixels per point.
  Canvas(int widthPt, int heightPt, int scale);

  int widthPx() const { return mW; }
  int heightPx() const { return mH; }
  int scale() const { return mScale; }
  double widthPt() const { return double(mW) / mScale; }
  double heightPt() const { return double(mH) / mScale; }

  // Composites `src` (straight alpha) scaled by `coverage` over pixel (x, y).
  void blend(int x, int y, Color src, double coverage)
  {
    double a = clamp01(src.a * coverage);
    if (a <= 0)
      return;
    float* p = &mPix[(size_t(y) * mW + x) * 4];
    double k = 1 - a;
    p[0] = float(src.r * a + p[0] * k);
    p[1] = float(src.g * a + p[1] * k);
    p[2] = float(src.b * a + p[2] * k);
    p[3] = float(a + p[3] * k);
  }

  // Fills the shape `sdf` (distance in points, negative inside) with `paint`
  // (a colour for a point), visiting only the pixels of `bounds`. The edge
  // is one pixel wide: coverage runs from 0 to 1 across it.
  template <class Sdf, class Paint>
  void fill(Box bounds, Sdf&& sdf, Paint&& paint)
  {
    int x0, y0, x1, y1;
    pixelSpan(inflate(bounds, 1.0 / mScale), x0, y0, x1, y1);
    double inv = 1.0 / mScale;
    double edge = inv; // width of the coverage ramp, in points
    for (int y = y0; y < y1; ++y)
    {
      for (int x = x0; x < x1; ++x)
      {
        Vec2 p{(x + 0.5) * inv, (y + 0.5) * inv};
        double d = sdf(p);
        double cov = clamp01(0.5 - d / edge);
        if (cov <= 0)
          continue;
        blend(x, y, paint(p), cov);
      }
    }
  }

  // Soft shadow under a shape: the shape's coverage blurred over `blur` points.
  template <class Sdf>
  void shadow(Box bounds, Sdf&& sdf, Color color, double blur)
  {
    int x0, y0, x1, y1;
    pixelSpan(inflate(bounds, blur), x0, y0, x1, y1);
    double inv = 1.0 / mScale;
    for (int y = y0; y < y1; ++y)
    {
      for (int x = x0; x < x1; ++x)
      {
        Vec2 p{(x + 0.5) * inv, (y + 0.5) * inv};
        double cov = 1 - smoothstep(-blur, blur, sdf(p));
        if (cov > 0)
          blend(x, y, color, cov);
      }
    }
  }

  // Composites a coverage mask (0..255, maskW x maskH pixels) with its top-left
  // corner at pixel (px, py).
  void blendMask(int px, int py, const unsigned char* mask, int maskW, int maskH, Color color);

  // Composites `src` over this canvas with its top-left corner at pixel (px, py).
  void composite(const Canvas& src, int px, int py);

  // Copies `src` into this canvas with its top-left corner at pixel (px, py).
  void paste(const Canvas& src, int px, int py);

  // 8-bit straight-alpha RGBA, rows top to bottom.
  std::vector<std::uint8_t> toRGBA8() const;

private:
  void pixelSpan(Box b, int& x0, int& y0, int& x1, int& y1) const;

  int mW, mH, mScale;
  std::vector<float> mPix; // premultiplied RGBA
};

} // namespace velmora::art
