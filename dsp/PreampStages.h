#pragma once
// The preamp's small stateless and recursive stages, each written once for
// every lane type the signal path uses: double, or a vector of doubles
// (__m128d, one channel per lane) whose operators act lane by lane. The
// operations are spelled out in the order the chain defines, so the two lane
// types give the same bits.

#include "dsp/math/VelmoraMath.h"

namespace velmora::dsp {

// The exp and tanh the saturator is built on: the correctly rounded ones, so
// the curve has the same bits on every CPU and every path.
struct CorrectlyRoundedCurve
{
  static double Exp(double x) { return math::Exp(x); }
  static double Tanh(double x) { return math::Tanh(x); }
};

// The saturator curve: tanh(exp(exp(v) - 1) - 1). NL(0) = 0, slope 1 at 0,
// exactly 1 for large positive v, tending to tanh(1/e - 1) for large negative v.
// Curve supplies Exp and Tanh (another choice only for measurements).
template <class Curve = CorrectlyRoundedCurve>
inline double Saturate(double v)
{
  return Curve::Tanh(Curve::Exp(Curve::Exp(v) - 1.0) - 1.0);
}

// The saturator with its gain compensation: NL((x * pad) * drive) / drive / pad,
// so that a small signal passes at unity whatever the drive and the pad.
template <class Curve = CorrectlyRoundedCurve>
inline double CompensatedSaturation(double x, double pad, double drive)
{
  return Saturate<Curve>((x * pad) * drive) / drive / pad;
}

// DC blocker: y[n] = 0.999 * y[n-1] + v[n] - v[n-1], summed left to right;
// x1 holds v[n-1] and y1 y[n-1].
template <class V>
inline V DcBlockerStep(V& x1, V& y1, V v)
{
  const V out = (0.999 * y1) + v - x1;
  y1 = out;
  x1 = v;
  return out;
}

} // namespace velmora::dsp
