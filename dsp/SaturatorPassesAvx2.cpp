// Only the functions marked AVX2 below use AVX2 instructions.

#include "dsp/SaturatorPassesAvx2.h"

#include <immintrin.h>

#include "dsp/EvaluationPairsAvx2.h"

// Multiplies the gains in ahead of the curve and divides them out after it, two stereo frames per
// 256-bit register, with a 128-bit step for an odd last frame.
#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace velmora::dsp {

VELMORA_AVX2 void ScaleArgumentsAvx2(const double* x, double* y, const double* pad, const double* drive, int evals)
{
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const __m256d v = _mm256_loadu_pd(x + 2 * e);
    _mm256_storeu_pd(y + 2 * e, _mm256_mul_pd(_mm256_mul_pd(v, GainPairs(pad + e)), GainPairs(drive + e)));
  }
  // With evals = 5 the loop covers frames 0 to 3 and this covers frame 4, touching nothing past
  // y[9].
  if (e < evals)
    _mm_storeu_pd(y + 2 * e,
                  _mm_mul_pd(_mm_mul_pd(_mm_loadu_pd(x + 2 * e), _mm_set1_pd(pad[e])), _mm_set1_pd(drive[e])));
}

namespace {

template <bool DriveReciprocal, bool PadReciprocal>
VELMORA_AVX2 void Compensate(double* v, const RoundDivisor& pad, const RoundDivisor& drive, int evals)
{
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const __m256d z = Divide<DriveReciprocal>(_mm256_loadu_pd(v + 2 * e), drive, e);
    _mm256_storeu_pd(v + 2 * e, Divide<PadReciprocal>(z, pad, e));
  }
  if (e < evals)
  {
    const __m128d z = Divide<DriveReciprocal>(_mm_loadu_pd(v + 2 * e), drive, e);
    _mm_storeu_pd(v + 2 * e, Divide<PadReciprocal>(z, pad, e));
  }
}

} // namespace

VELMORA_AVX2 void CompensateAvx2(double* v, const RoundDivisor& pad, const RoundDivisor& drive, int evals)
{
  // The lambda repeats the target attribute because it does not inherit the enclosing function's.
  // Kinds go drive first, like Compensate's template flags, while its function arguments put pad
  // first.
  ForDivisorKinds(
    drive, pad, [&]<bool D, bool P>() __attribute__((target("avx2"))) { Compensate<D, P>(v, pad, drive, evals); });
}

} // namespace velmora::dsp
