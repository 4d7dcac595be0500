// The saturator passes four values a step (built for AVX2 and FMA; see
// SaturatorPasses.h). A tail of two or one takes the two-lane or the scalar
// form, which give the same bits.

#include <immintrin.h>

#include "dsp/SaturatorPasses.h"
#include "dsp/math/VelmoraMath.h"

namespace velmora::dsp {
namespace {

template <class F4, class F2, class F1>
void Pass(double* v, int n, F4 f4, F2 f2, F1 f1)
{
  int i = 0;
  for (; i + 4 <= n; i += 4)
    _mm256_storeu_pd(v + i, f4(_mm256_loadu_pd(v + i)));
  if (i + 2 <= n)
  {
    _mm_storeu_pd(v + i, f2(_mm_loadu_pd(v + i)));
    i += 2;
  }
  if (i < n)
    v[i] = f1(v[i]);
}

} // namespace

void SaturateAllAvx2(double* v, int n)
{
  const __m256d one4 = _mm256_set1_pd(1.0);
  const __m128d one2 = _mm_set1_pd(1.0);
  Pass(
    v, n, [](__m256d x) { return math::Exp(x); }, [](__m128d x) { return math::Exp(x); },
    [](double x) { return math::Exp(x); });
  Pass(
    v, n, [&](__m256d x) { return math::Exp(_mm256_sub_pd(x, one4)); },
    [&](__m128d x) { return math::Exp(_mm_sub_pd(x, one2)); }, [](double x) { return math::Exp(x - 1.0); });
  Pass(
    v, n, [&](__m256d x) { return math::Tanh(_mm256_sub_pd(x, one4)); },
    [&](__m128d x) { return math::Tanh(_mm_sub_pd(x, one2)); }, [](double x) { return math::Tanh(x - 1.0); });
}

} // namespace velmora::dsp
