#include "dsp/SaturatorPasses.h"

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

} // namespace velmora::dsp
