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
// no intermediate of the fast path or of tanh's middle step is subnormal,
// subnormal inputs are classified and answered from their bits (exp: 1,
// tanh: x), and the subnormal results of exp are assembled by the integer
// accurate step.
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

// Passes over arrays, in place, for 0 <= i < n (n >= 0):
//   ExpArray(v, n):         v[i] = Exp(v[i])
//   ExpArray(v, n, minus):  v[i] = Exp(v[i] - minus)
// and the same for Tanh. v[i] - minus is one double subtraction (so under
// denormals-are-zero a subnormal v[i] takes part as zero, as it would in the
// caller's own code); every result has the bits of the scalar form on that
// argument. The plain names run the scalar form, Sse2 two lanes at a time and
// Avx2 four (any n: the last n mod 2 or n mod 4 values take the scalar form).
// The loops keep their constants in registers and overlap independent values,
// which makes them faster than calling the forms above one vector at a time.
void ExpArray(double* v, int n);
void ExpArray(double* v, int n, double minus);
void TanhArray(double* v, int n);
void TanhArray(double* v, int n, double minus);

void ExpArraySse2(double* v, int n);
void ExpArraySse2(double* v, int n, double minus);
void TanhArraySse2(double* v, int n);
void TanhArraySse2(double* v, int n, double minus);

// Call only where the CPU has AVX2 and FMA (from any code: they take pointers).
void ExpArrayAvx2(double* v, int n);
void ExpArrayAvx2(double* v, int n, double minus);
void TanhArrayAvx2(double* v, int n);
void TanhArrayAvx2(double* v, int n, double minus);

} // namespace velmora::math
