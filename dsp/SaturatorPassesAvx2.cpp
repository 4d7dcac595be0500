// Only the functions marked AVX2 below use AVX2 instructions.

#include "dsp/SaturatorPassesAvx2.h"

#include <immintrin.h>

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace velmora::dsp {
namespace {

// (g[0], g[0], g[1], g[1]): two evaluations' gains, each over both channels.
VELMORA_AVX2 inline __m256d GainPairs(const double* g)
{
  return _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(g)), 0x50);
}

} // namespace

VELMORA_AVX2 void ScaleArgumentsAvx2(const double* x, double* y, const double* pad, const double* drive, int evals)
{
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const __m256d v = _mm256_loadu_pd(x + 2 * e);
    _mm256_storeu_pd(y + 2 * e, _mm256_mul_pd(_mm256_mul_pd(v, GainPairs(pad + e)), GainPairs(drive + e)));
  }
  if (e < evals)
    _mm_storeu_pd(y + 2 * e,
                  _mm_mul_pd(_mm_mul_pd(_mm_loadu_pd(x + 2 * e), _mm_set1_pd(pad[e])), _mm_set1_pd(drive[e])));
}

namespace {

// z / g, or z * g for g holding reciprocals.
template <bool Reciprocals, class W>
VELMORA_AVX2 inline W Divide(W z, W g)
{
  if constexpr (Reciprocals)
    return z * g;
  else
    return z / g;
}

template <bool DriveReciprocals, bool PadReciprocals>
VELMORA_AVX2 void Compensate(double* v, const double* pad, const double* drive, int evals)
{
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const __m256d z = Divide<DriveReciprocals>(_mm256_loadu_pd(v + 2 * e), GainPairs(drive + e));
    _mm256_storeu_pd(v + 2 * e, Divide<PadReciprocals>(z, GainPairs(pad + e)));
  }
  if (e < evals)
  {
    const __m128d z = Divide<DriveReciprocals>(_mm_loadu_pd(v + 2 * e), _mm_set1_pd(drive[e]));
    _mm_storeu_pd(v + 2 * e, Divide<PadReciprocals>(z, _mm_set1_pd(pad[e])));
  }
}

} // namespace

VELMORA_AVX2 void CompensateAvx2(double* v, CompensationGains pad, CompensationGains drive, int evals)
{
  if (drive.reciprocals)
    pad.reciprocals ? Compensate<true, true>(v, pad.g, drive.g, evals)
                    : Compensate<true, false>(v, pad.g, drive.g, evals);
  else
    pad.reciprocals ? Compensate<false, true>(v, pad.g, drive.g, evals)
                    : Compensate<false, false>(v, pad.g, drive.g, evals);
}

} // namespace velmora::dsp
