// Only the functions marked AVX2 below use AVX2 instructions.

#include "dsp/OversampledRoundPassesAvx2.h"

#include <immintrin.h>

#include "dsp/EvaluationPairsAvx2.h"

// Enables AVX2 for one function while the rest of the file keeps the build's baseline, so callers
// test ActiveSimdPath before entering such a function.
#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace velmora::dsp {
namespace {

using W = __m256d; // (left, right) of one evaluation, then of the next

} // namespace

// Each evaluation has one pad and one drive gain for both channels. The order of the products
// matches the SSE2 loop in DoubledSaturatorArguments, which keeps the rounding equal.
VELMORA_AVX2 void DoubledSaturatorArgumentsAvx2(const double* t, const double* pad, const double* drive, int evals,
                                                double* a)
{
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    // Evaluation e sits at t[2 e] and t[2 e + 1]; at e = 2 this loads t[4] to t[7], evaluations 2
    // and 3.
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

template <bool DriveReciprocal, bool PadReciprocal>
VELMORA_AVX2 bool Downsample(const double* z, const RoundDivisor& pad, const RoundDivisor& drive, int evals, V even,
                             V odd, double* w, double* offsets)
{
  // A register's pair of calls, from an even one, takes (even, odd).
  const W pair = _mm256_insertf128_pd(_mm256_castpd128_pd256(even), odd, 1);
  W finite = _mm256_setzero_pd(); // x - x for each value stored: zero while all are finite
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    const W q = Divide<PadReciprocal>(Divide<DriveReciprocal>(_mm256_loadu_pd(z + 2 * e), drive, e), pad, e);
    const W x = _mm256_add_pd(q, pair);
    // An infinity or NaN gives NaN here, and OR never clears a bit, so one bad value shows to the
    // end.
    finite = _mm256_or_pd(finite, _mm256_sub_pd(x, x));
    _mm256_storeu_pd(w + 2 * e, x);
    _mm256_storeu_pd(offsets + 2 * e, pair);
  }
  V all = _mm_or_pd(_mm256_castpd256_pd128(finite), _mm256_extractf128_pd(finite, 1));
  // An odd count leaves one call, whose index is even: with evals = 3 the offsets run even, odd,
  // even.
  if (e < evals)
  {
    const V q = Divide<PadReciprocal>(Divide<DriveReciprocal>(_mm_loadu_pd(z + 2 * e), drive, e), pad, e);
    const V x = _mm_add_pd(q, even);
    all = _mm_or_pd(all, _mm_sub_pd(x, x));
    _mm_storeu_pd(w + 2 * e, x);
    _mm_storeu_pd(offsets + 2 * e, even);
  }
  // Both channels must compare equal to zero; a NaN in the right lane alone gives mask 1, hence
  // false.
  return _mm_movemask_pd(_mm_cmpeq_pd(all, _mm_setzero_pd())) == 3;
}

} // namespace

VELMORA_AVX2 bool DownsamplerInputsAvx2(const double* z, const RoundDivisor& pad, const RoundDivisor& drive, int evals,
                                        V even, V odd, double* w, double* offsets)
{
  // The lambda is a function of its own and needs the attribute too. Drive goes first, so D
  // belongs to drive and P to pad.
  return ForDivisorKinds(
    drive, pad, [&]<bool D, bool P>() __attribute__((target("avx2"))) {
      return Downsample<D, P>(z, pad, drive, evals, even, odd, w, offsets);
    });
}

} // namespace velmora::dsp
