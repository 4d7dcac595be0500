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

// x / d, lane by lane, for d in both lanes.
inline __m128d Quotient(__m128d x, double d)
{
  double r;
  return ExactReciprocal(d, r) ? _mm_mul_pd(x, _mm_set1_pd(r)) : _mm_div_pd(x, _mm_set1_pd(d));
}

// Whether every d[0..n-1] is such a power of two; if so, r[k] = 1 / d[k].
// Stops at the first that is not (r is then written only up to it). A pass
// over values with one divisor each checks its divisors once this way and
// then either multiplies by r throughout or divides throughout.
inline bool ExactReciprocals(const double* d, double* r, int n)
{
  for (int k = 0; k < n; ++k)
    if (!ExactReciprocal(d[k], r[k]))
      return false;
  return true;
}

} // namespace velmora::dsp
