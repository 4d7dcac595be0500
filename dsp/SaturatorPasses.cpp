#include "dsp/SaturatorPasses.h"

#include "dsp/Lanes.h"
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

void CompensatedSaturateAll(const double* x, double* y, const double* pad, const double* drive, int evals)
{
  const bool avx2 = ActiveSimdPath() == SimdPath::kAvx2;
  if (avx2)
    ScaleArgumentsAvx2(x, y, pad, drive, evals);
  else
    for (int e = 0; e < evals; ++e)
      St(y + 2 * e, _mm_mul_pd(_mm_mul_pd(Ld(x + 2 * e), Splat(pad[e])), Splat(drive[e])));
  SaturateAll(y, 2 * evals);
  if (avx2)
    CompensateAvx2(y, pad, drive, evals);
  else
    for (int e = 0; e < evals; ++e)
      St(y + 2 * e, _mm_div_pd(_mm_div_pd(Ld(y + 2 * e), Splat(drive[e])), Splat(pad[e])));
}

} // namespace velmora::dsp
