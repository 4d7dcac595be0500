#pragma once
// Division by a power of two as a multiplication.
//
// For d = +-2^k with -1022 <= k <= 1022 the reciprocal 1/d = +-2^-k is a
// normal double, so x / d and x * (1/d) are the same real number and round
// to the same double for every x: zeros (with their signs), subnormals,
// infinities and NaNs alike, in every rounding mode, and with the CPU's
// flush-to-zero and denormals-are-zero modes on or off (1/d is normal, and
// the two operations see the same exact result). A multiplication takes a
// fraction of a division's time, and the saturator's compensation, bound by
// its divisions, often divides by exactly 1 (the pad switched off).

#include <emmintrin.h>

#include <bit>
#include <cstdint>

namespace velmora::dsp {

namespace power_of_two_detail {

inline constexpr uint64_t kSign = 0x8000000000000000u;
inline constexpr uint64_t kExponent = 0x7FF0000000000000u;
inline constexpr uint64_t kFraction = 0x000FFFFFFFFFFFFFu;
inline constexpr uint64_t kLowest = 0x0010000000000000u;  // exponent field of 2^-1022
inline constexpr uint64_t kHighest = 0x7FD0000000000000u; // ... of 2^1022
// 2^k and 2^-k have exponent fields adding up to this.
inline constexpr uint64_t kReciprocalSum = kLowest + kHighest;

} // namespace power_of_two_detail

// Whether d is +-2^k, -1022 <= k <= 1022; if so, r = 1 / d (exact).
inline bool ExactReciprocal(double d, double& r)
{
  using namespace power_of_two_detail;
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  const uint64_t exponent = bits & kExponent;
  if ((bits & kFraction) != 0 || exponent < kLowest || exponent > kHighest)
    return false;
  r = std::bit_cast<double>((bits & kSign) | (kReciprocalSum - exponent));
  return true;
}

// The divisors of a round of values, one each: g[e], or, with `reciprocal`
// set, one and the same such power of two throughout, whose reciprocal r a
// pass multiplies by instead. A pass checks its divisors once this way and
// then runs without a check.
struct RoundDivisor
{
  const double* g;
  double r;
  bool reciprocal;
};

inline RoundDivisor DivisorsOfRound(const double* g, int n)
{
  RoundDivisor d{g, 0.0, false};
  if (n == 0 || !ExactReciprocal(g[0], d.r))
    return d;
  const __m128d g0 = _mm_set1_pd(g[0]);
  __m128d same = _mm_cmpeq_pd(g0, g0);
  int e = 0;
  for (; e + 2 <= n; e += 2)
    same = _mm_and_pd(same, _mm_cmpeq_pd(_mm_loadu_pd(g + e), g0));
  if (e < n)
    same = _mm_and_pd(same, _mm_cmpeq_pd(_mm_set1_pd(g[e]), g0));
  d.reciprocal = _mm_movemask_pd(same) == 3;
  return d;
}

// z / g[e] in both lanes, or z * r.
template <bool Reciprocal>
inline __m128d Divide(__m128d z, const RoundDivisor& d, int e)
{
  if constexpr (Reciprocal)
    return _mm_mul_pd(z, _mm_set1_pd(d.r));
  else
    return _mm_div_pd(z, _mm_set1_pd(d.g[e]));
}

// f.template operator()<FirstReciprocal, SecondReciprocal>(): a pass over two
// divisors instantiated for their kinds.
template <class F>
inline decltype(auto) ForDivisorKinds(const RoundDivisor& first, const RoundDivisor& second, F&& f)
{
  if (first.reciprocal)
    return second.reciprocal ? f.template operator()<true, true>() : f.template operator()<true, false>();
  return second.reciprocal ? f.template operator()<false, true>() : f.template operator()<false, false>();
}

} // namespace velmora::dsp
