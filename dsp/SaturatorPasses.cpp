/*
 * Applies pad and drive to stereo frames, runs the saturator curve in place on the scaled values,
 * then divides both gains out again. The two instruction paths perform the same operations in the
 * same order.
 */
#include "dsp/SaturatorPasses.h"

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
    // The last argument is subtracted before the function is applied, so an input of 0 becomes 1,
    // then exp(1 - 1) = 1, then tanh(1 - 1) = 0.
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

template <bool DriveReciprocal, bool PadReciprocal>
void Compensate(double* y, const RoundDivisor& pad, const RoundDivisor& drive, int evals)
{
  // Drive is divided out before pad; swapping the two rounded divisions could change the last bit.
  for (int e = 0; e < evals; ++e)
    St(y + 2 * e, Divide<PadReciprocal>(Divide<DriveReciprocal>(Ld(y + 2 * e), drive, e), pad, e));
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
  // Each gain by its reciprocal where it has one for the whole round.
  const RoundDivisor p = DivisorsOfRound(pad, evals);
  const RoundDivisor d = DivisorsOfRound(drive, evals);
  if (avx2)
    CompensateAvx2(y, p, d, evals);
  else
    ForDivisorKinds(d, p, [&]<bool D, bool P>() { Compensate<D, P>(y, p, d, evals); });
}

} // namespace velmora::dsp
