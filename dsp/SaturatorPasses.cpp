#include "dsp/SaturatorPasses.h"

#include <emmintrin.h>

#include "dsp/SimdDispatch.h"
#include "dsp/math/VelmoraMath.h"

namespace velmora::dsp {
namespace {

// The SSE2 passes: two values a step, a last odd value alone.
void SaturateAllSse2(double* v, int n)
{
  const __m128d one = _mm_set1_pd(1.0);
  int i = 0;
  for (i = 0; i + 2 <= n; i += 2)
    _mm_storeu_pd(v + i, math::Exp(_mm_loadu_pd(v + i)));
  if (i < n)
    v[i] = math::Exp(v[i]);
  for (i = 0; i + 2 <= n; i += 2)
    _mm_storeu_pd(v + i, math::Exp(_mm_sub_pd(_mm_loadu_pd(v + i), one)));
  if (i < n)
    v[i] = math::Exp(v[i] - 1.0);
  for (i = 0; i + 2 <= n; i += 2)
    _mm_storeu_pd(v + i, math::Tanh(_mm_sub_pd(_mm_loadu_pd(v + i), one)));
  if (i < n)
    v[i] = math::Tanh(v[i] - 1.0);
}

} // namespace

void SaturateAll(double* v, int n)
{
  if (ActiveSimdPath() == SimdPath::kAvx2)
    SaturateAllAvx2(v, n);
  else
    SaturateAllSse2(v, n);
}

} // namespace velmora::dsp
