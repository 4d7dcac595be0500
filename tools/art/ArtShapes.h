// Signed distance functions (points, negative inside) and deterministic noise
// for the panel art.
#pragma once

#include <cmath>
#include <cstdint>

#include "tools/art/ArtCanvas.h"

namespace velmora::art {

constexpr double kPi = 3.14159265358979323846;
inline double radians(double deg)
{
  return deg * kPi / 180.0;
}

// Unit vector for a dial angle: degrees clockwise from 12 o'clock, y downward.
inline Vec2 dialDir(double deg)
{
  return {std::sin(radians(deg)), -std::cos(radians(deg))};
}

// Rotates p about the origin so that a shape drawn pointing up (-y) points at
// the dial angle `deg` (the inverse rotation, applied to the sample point).
inline Vec2 intoDialFrame(Vec2 p, double deg)
{
  double a = radians(deg);
  double c = std::cos(a), s = std::sin(a);
  return {c * p.x + s * p.y, -s * p.x + c * p.y};
}

inline double sdCircle(Vec2 p, Vec2 c, double r)
{
  return length(p - c) - r;
}

inline double sdRing(Vec2 p, Vec2 c, double r, double halfWidth)
{
  return std::fabs(length(p - c) - r) - halfWidth;
}

// Rounded rectangle given by its outer box and corner radius.
inline double sdRoundRect(Vec2 p, Box b, double radius)
{
  Vec2 c{(b.l + b.r) / 2, (b.t + b.b) / 2};
  Vec2 h{(b.r - b.l) / 2 - radius, (b.b - b.t) / 2 - radius};
  Vec2 q{std::fabs(p.x - c.x) - h.x, std::fabs(p.y - c.y) - h.y};
  Vec2 qo{std::max(q.x, 0.0), std::max(q.y, 0.0)};
  return length(qo) + std::min(std::max(q.x, q.y), 0.0) - radius;
}

// Line from a to b with round caps, `halfWidth` each side.
inline double sdSegment(Vec2 p, Vec2 a, Vec2 b, double halfWidth)
{
  Vec2 pa = p - a, ba = b - a;
  double h = clamp01(dot(pa, ba) / dot(ba, ba));
  return length(pa - ba * h) - halfWidth;
}

// Tapered capsule along -y from the origin: radius r1 at the origin, r2 at
// distance len (the pointer of a selector knob).
inline double sdTaper(Vec2 p, double r1, double r2, double len)
{
  Vec2 q{std::fabs(p.x), -p.y};
  double b = (r1 - r2) / len;
  double a = std::sqrt(1 - b * b);
  double k = q.x * -b + q.y * a;
  if (k < 0)
    return length(q) - r1;
  if (k > a * len)
    return length(q - Vec2{0, len}) - r2;
  return q.x * a + q.y * b - r1;
}

// ---- noise: integer hash, value noise; no state, so every run draws the same.

inline std::uint32_t hash32(std::uint32_t x)
{
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

inline double hash2(int ix, int iy, std::uint32_t seed)
{
  std::uint32_t h = hash32(std::uint32_t(ix) * 0x9E3779B1U ^ hash32(std::uint32_t(iy) + seed * 0x85EBCA77U));
  return (h & 0xFFFFFF) / double(0xFFFFFF); // 0..1
}

// Smooth value noise, 0..1, one cell per unit.
inline double valueNoise(double x, double y, std::uint32_t seed)
{
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
  double c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
  return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

} // namespace velmora::art
