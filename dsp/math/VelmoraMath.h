// Correctly rounded exp and tanh.
//
// Every result is the binary64 value nearest to the exact exp(x) or tanh(x)
// (round to nearest; exp's subnormal results rounded once, at 2^-1074;
// overflow to +inf; exp(+-0) = 1, tanh(+-0) = +-0, exp(-inf) = +0,
// tanh(+-inf) = +-1; NaN in, NaN out).
//
// Real-time safe: no allocation, no lock, no errno, no change of the
// floating-point environment, and a bounded number of operations.
// The results assume the default rounding mode (to nearest). They are the
// same with flush-to-zero and denormals-are-zero on or off, for every input:
// no intermediate of the fast path is subnormal, subnormal inputs are
// classified and answered from their bits (exp: 1, tanh: x), and the
// subnormal results of exp are assembled by the integer accurate step.
//
// The lane forms return, in each lane, the bits of the scalar form.
#pragma once

#include <immintrin.h>

namespace velmora::math {

double Exp(double x);
double Tanh(double x);

// Two lanes, SSE2 (the x86-64 baseline).
__m128d Exp(__m128d x);
__m128d Tanh(__m128d x);

// Four lanes, AVX2 (and FMA, for exact products only): call only where the CPU
// has both, from code compiled for AVX2.
__attribute__((target("avx2,fma"))) __m256d Exp(__m256d x);
__attribute__((target("avx2,fma"))) __m256d Tanh(__m256d x);

} // namespace velmora::math
