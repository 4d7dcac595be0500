#pragma once
// Two saturator evaluations, both channels each, in one 256-bit register:
// (left, right) of evaluation e, then of e + 1. For the AVX2 translation
// units only: every function here is built for AVX2.

#include <immintrin.h>

#include "dsp/PowerOfTwoDivision.h"

namespace velmora::dsp {

// (g[0], g[0], g[1], g[1]): two evaluations' gains, each over both channels.
[[gnu::target("avx2")]] inline __m256d GainPairs(const double* g)
{
  return _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(g)), 0x50);
}

// z / g[e], z / g[e + 1] for the two evaluations from e, or z * r.
template <bool Reciprocal>
[[gnu::target("avx2")]] inline __m256d Divide(__m256d z, const RoundDivisor& d, int e)
{
  if constexpr (Reciprocal)
    return _mm256_mul_pd(z, _mm256_set1_pd(d.r));
  else
    return _mm256_div_pd(z, GainPairs(d.g + e));
}

} // namespace velmora::dsp
