#pragma once
// The preamp's small stateless and recursive stages, each written once for
// every lane type the signal path uses: double, or a vector of doubles
// (__m128d, one channel per lane) whose operators act lane by lane. The
// operations are spelled out in the order the chain defines, so the two lane
// types give the same bits.

#include <cmath>

namespace velmora::dsp {

// The saturator curve: tanh(exp(exp(v) - 1) - 1). NL(0) = 0, slope 1 at 0,
// exactly 1 for large positive v, tending to tanh(1/e - 1) for large negative v.
inline double Saturate(double v)
{
  return std::tanh(std::exp(std::exp(v) - 1.0) - 1.0);
}

// The saturator with its gain compensation: NL((x * pad) * drive) / drive / pad,
// so that a small signal passes at unity whatever the drive and the pad.
inline double CompensatedSaturation(double x, double pad, double drive)
{
  return Saturate((x * pad) * drive) / drive / pad;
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
