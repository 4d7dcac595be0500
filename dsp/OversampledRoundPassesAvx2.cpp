// Only the functions marked AVX2 below use AVX2 instructions.

#include "dsp/OversampledRoundPassesAvx2.h"

#include <immintrin.h>

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace velmora::dsp {
namespace {

using W = __m256d; // (left, right) of one evaluation, then of the next

// (g[0], g[0], g[1], g[1]): two evaluations' gains, each over both channels.
VELMORA_AVX2 inline W GainPairs(const double* g)
{
  return _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(g)), 0x50);
}

} // namespace

VELMORA_AVX2 void DoubledSaturatorArgumentsAvx2(const double* t, const double* pad, const double* drive, int evals,
                                                double* a)
{
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const W x = _mm256_loadu_pd(t + 2 * e);
    _mm256_storeu_pd(a + 2 * e, _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(x, x), GainPairs(pad + e)),
                                              GainPairs(drive + e)));
  }
  if (e < evals)
  {
    const V x = _mm_loadu_pd(t + 2 * e);
    _mm_storeu_pd(a + 2 * e, _mm_mul_pd(_mm_mul_pd(_mm_add_pd(x, x), _mm_set1_pd(pad[e])), _mm_set1_pd(drive[e])));
  }
}

VELMORA_AVX2 void DownsamplerInputsAvx2(const double* z, const double* pad, const double* drive, int evals, V& offset,
                                        double* w, double* offsets)
{
  // Even calls take -offset, odd ones +offset: one register's pair of calls
  // always takes (-offset, +offset).
  const V even = _mm_xor_pd(offset, _mm_set1_pd(-0.0));
  const W pair = _mm256_insertf128_pd(_mm256_castpd128_pd256(even), offset, 1);
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const W q = _mm256_div_pd(_mm256_div_pd(_mm256_loadu_pd(z + 2 * e), GainPairs(drive + e)), GainPairs(pad + e));
    _mm256_storeu_pd(w + 2 * e, _mm256_add_pd(q, pair));
    _mm256_storeu_pd(offsets + 2 * e, pair);
  }
  if (e < evals)
  {
    const V q = _mm_div_pd(_mm_div_pd(_mm_loadu_pd(z + 2 * e), _mm_set1_pd(drive[e])), _mm_set1_pd(pad[e]));
    _mm_storeu_pd(w + 2 * e, _mm_add_pd(q, even));
    _mm_storeu_pd(offsets + 2 * e, even);
    offset = even;
  }
}

} // namespace velmora::dsp
