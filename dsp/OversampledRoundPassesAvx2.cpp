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
    _mm256_storeu_pd(a + 2 * e,
                     _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(x, x), GainPairs(pad + e)), GainPairs(drive + e)));
  }
  if (e < evals)
  {
    const V x = _mm_loadu_pd(t + 2 * e);
    _mm_storeu_pd(a + 2 * e, _mm_mul_pd(_mm_mul_pd(_mm_add_pd(x, x), _mm_set1_pd(pad[e])), _mm_set1_pd(drive[e])));
  }
}

namespace {

// z / g, or z * g for g holding reciprocals.
template <bool Reciprocals, class T>
VELMORA_AVX2 inline T Divide(T z, T g)
{
  if constexpr (Reciprocals)
    return z * g;
  else
    return z / g;
}

template <bool DriveReciprocals, bool PadReciprocals>
VELMORA_AVX2 void DownsamplerGroup(const double* z, const double* pad, const double* drive, int evals, V even, V odd,
                                   double* w, double* offsets)
{
  // A register's pair of calls, from an even one, takes (even, odd).
  const W pair = _mm256_insertf128_pd(_mm256_castpd128_pd256(even), odd, 1);
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const W q = Divide<PadReciprocals>(Divide<DriveReciprocals>(_mm256_loadu_pd(z + 2 * e), GainPairs(drive + e)),
                                       GainPairs(pad + e));
    _mm256_storeu_pd(w + 2 * e, _mm256_add_pd(q, pair));
    _mm256_storeu_pd(offsets + 2 * e, pair);
  }
  if (e < evals)
  {
    const V q = Divide<PadReciprocals>(Divide<DriveReciprocals>(_mm_loadu_pd(z + 2 * e), _mm_set1_pd(drive[e])),
                                       _mm_set1_pd(pad[e]));
    _mm_storeu_pd(w + 2 * e, _mm_add_pd(q, even));
    _mm_storeu_pd(offsets + 2 * e, even);
  }
}

} // namespace

VELMORA_AVX2 void DownsamplerInputsAvx2(const double* z, CompensationGains pad, CompensationGains drive, int evals,
                                        V even, V odd, double* w, double* offsets)
{
  if (drive.reciprocals)
    pad.reciprocals ? DownsamplerGroup<true, true>(z, pad.g, drive.g, evals, even, odd, w, offsets)
                    : DownsamplerGroup<true, false>(z, pad.g, drive.g, evals, even, odd, w, offsets);
  else
    pad.reciprocals ? DownsamplerGroup<false, true>(z, pad.g, drive.g, evals, even, odd, w, offsets)
                    : DownsamplerGroup<false, false>(z, pad.g, drive.g, evals, even, odd, w, offsets);
}

} // namespace velmora::dsp
