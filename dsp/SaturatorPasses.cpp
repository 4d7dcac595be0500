#include "dsp/SaturatorPasses.h"

#include <algorithm>

#include "dsp/Lanes.h"
#include "dsp/PowerOfTwoDivision.h"
#include "dsp/SaturatorPassesAvx2.h"
#include "dsp/SimdDispatch.h"
#include "dsp/math/VelmoraMath.h"

namespace velmora::dsp {

void SaturateAll(double* v, int n)
{
  if (ActiveSimdPath() == SimdPath::kAvx2)
  {
    math::ExpArrayAvx2(v, n);
    math::ExpArrayAvx2(v, n, 1.0);
    math::TanhArrayAvx2(v, n, 1.0);
  }
  else
  {
    math::ExpArraySse2(v, n);
    math::ExpArraySse2(v, n, 1.0);
    math::TanhArraySse2(v, n, 1.0);
  }
}

namespace {

// The compensation takes its evaluations in groups of up to this many, and
// checks each gain's values once per group: where all of a group's values of
// a gain are powers of two, it multiplies by their reciprocals
// (PowerOfTwoDivision.h), the same bits as the division.
constexpr int kGroup = 64;

template <bool DriveReciprocals, bool PadReciprocals>
void Compensate(double* y, const double* pad, const double* drive, int evals)
{
  for (int e = 0; e < evals; ++e)
  {
    V z = Ld(y + 2 * e);
    z = DriveReciprocals ? _mm_mul_pd(z, Splat(drive[e])) : _mm_div_pd(z, Splat(drive[e]));
    St(y + 2 * e, PadReciprocals ? _mm_mul_pd(z, Splat(pad[e])) : _mm_div_pd(z, Splat(pad[e])));
  }
}

void CompensateAll(double* y, const double* pad, const double* drive, int evals, bool avx2)
{
  for (int e0 = 0; e0 < evals; e0 += kGroup)
  {
    const int n = std::min(kGroup, evals - e0);
    double padReciprocals[kGroup], driveReciprocals[kGroup];
    const bool padExact = ExactReciprocals(pad + e0, padReciprocals, n);
    const bool driveExact = ExactReciprocals(drive + e0, driveReciprocals, n);
    const CompensationGains pg{padExact ? padReciprocals : pad + e0, padExact};
    const CompensationGains dg{driveExact ? driveReciprocals : drive + e0, driveExact};
    double* const v = y + 2 * e0;
    if (avx2)
      CompensateAvx2(v, pg, dg, n);
    else if (dg.reciprocals)
      pg.reciprocals ? Compensate<true, true>(v, pg.g, dg.g, n) : Compensate<true, false>(v, pg.g, dg.g, n);
    else
      pg.reciprocals ? Compensate<false, true>(v, pg.g, dg.g, n) : Compensate<false, false>(v, pg.g, dg.g, n);
  }
}

} // namespace

void CompensatedSaturateAll(const double* x, double* y, const double* pad, const double* drive, int evals)
{
  const bool avx2 = ActiveSimdPath() == SimdPath::kAvx2;
  if (avx2)
    ScaleArgumentsAvx2(x, y, pad, drive, evals);
  else
    for (int e = 0; e < evals; ++e)
      St(y + 2 * e, _mm_mul_pd(_mm_mul_pd(Ld(x + 2 * e), Splat(pad[e])), Splat(drive[e])));
  SaturateAll(y, 2 * evals);
  CompensateAll(y, pad, drive, evals, avx2);
}

} // namespace velmora::dsp
