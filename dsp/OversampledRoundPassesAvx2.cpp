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

// z / g[e] (two evaluations from e), or z * r for a reciprocal.
template <bool Reciprocal>
VELMORA_AVX2 inline W Divide(W z, const RoundGain& g, int e)
{
  if constexpr (Reciprocal)
    return _mm256_mul_pd(z, _mm256_set1_pd(g.r));
  else
    return _mm256_div_pd(z, GainPairs(g.g + e));
}
template <bool Reciprocal>
VELMORA_AVX2 inline V Divide(V z, const RoundGain& g, int e)
{
  if constexpr (Reciprocal)
    return _mm_mul_pd(z, _mm_set1_pd(g.r));
  else
    return _mm_div_pd(z, _mm_set1_pd(g.g[e]));
}

template <bool DriveReciprocal, bool PadReciprocal>
VELMORA_AVX2 bool Downsample(const double* z, RoundGain pad, RoundGain drive, int evals, V even, V odd, double* w,
                             double* offsets)
{
  // A register's pair of calls, from an even one, takes (even, odd).
  const W pair = _mm256_insertf128_pd(_mm256_castpd128_pd256(even), odd, 1);
  W finite = _mm256_setzero_pd(); // x - x for each value stored: zero while all are finite
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const W q = Divide<PadReciprocal>(Divide<DriveReciprocal>(_mm256_loadu_pd(z + 2 * e), drive, e), pad, e);
    const W x = _mm256_add_pd(q, pair);
    finite = _mm256_or_pd(finite, _mm256_sub_pd(x, x));
    _mm256_storeu_pd(w + 2 * e, x);
    _mm256_storeu_pd(offsets + 2 * e, pair);
  }
  V all = _mm_or_pd(_mm256_castpd256_pd128(finite), _mm256_extractf128_pd(finite, 1));
  if (e < evals)
  {
    const V q = Divide<PadReciprocal>(Divide<DriveReciprocal>(_mm_loadu_pd(z + 2 * e), drive, e), pad, e);
    const V x = _mm_add_pd(q, even);
    all = _mm_or_pd(all, _mm_sub_pd(x, x));
    _mm_storeu_pd(w + 2 * e, x);
    _mm_storeu_pd(offsets + 2 * e, even);
  }
  return _mm_movemask_pd(_mm_cmpeq_pd(all, _mm_setzero_pd())) == 3;
}

} // namespace

VELMORA_AVX2 bool DownsamplerInputsAvx2(const double* z, RoundGain pad, RoundGain drive, int evals, V even, V odd,
                                        double* w, double* offsets)
{
  if (drive.reciprocal)
    return pad.reciprocal ? Downsample<true, true>(z, pad, drive, evals, even, odd, w, offsets)
                          : Downsample<true, false>(z, pad, drive, evals, even, odd, w, offsets);
  return pad.reciprocal ? Downsample<false, true>(z, pad, drive, evals, even, odd, w, offsets)
                        : Downsample<false, false>(z, pad, drive, evals, even, odd, w, offsets);
}

} // namespace velmora::dsp
