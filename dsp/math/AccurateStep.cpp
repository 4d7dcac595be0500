// Accurate step: fixed-point numbers of four 64-bit words, one word of
// integer part and 192 bits after the point, handled with exact integer
// operations (unsigned __int128 products). Every operation truncates below
// U = 2^-192, and each truncation is an error in [0, U).
//
// exp(x), term by term (s < ln 2 / 2^10 < 2^-10.52 throughout):
// - reduction: x = k ln 2 + r with 0 <= r < L, computed exactly from L, ln 2
//   truncated to 192 bits (the top three words of kLn2Words, so
//   0 <= ln 2 - L < U). |k| <= 1076 on the domain, so r is off by
//   |k| (ln 2 - L) < 1076 U, a relative error of exp(r) below 1076 U
//   (the one term that does not pass through the squarings; for tanh's
//   arguments |k| <= 56, so 56 U).
// - s = r / 2^10, truncated: off by less than U, a relative error of exp(s)
//   below U.
// - Taylor sum of degree 14 at s, by Horner's rule: the first dropped term is
//   s^15 / 15! < 2^-198.18 = 0.014 U; the coefficients 1/n! are each within
//   4/3 U (each is the last one divided by n and truncated; 1/0!, 1/1! and
//   1/2! are exact), and each product is truncated once; the factor s damps
//   all but the last step's truncation, so the sum is within
//   U (1 + s + 2.5 s^2) + 0.014 U < 1.015 U of exp(s). With the truncation of
//   s, p is within 2.015 U = 2^-190.98 relative of exp(r / 2^10) (p >= 1).
// - ten squarings: p stays >= 1, and each truncated square doubles the
//   relative error (plus its square) and adds at most U, so exp(r) comes out
//   within 2^10 2.015 U + 1023 U < 3087 U < 2^-180.40 relative.
// In all exp(x) is approximated within (3087 + 1076) U < 2^-179.97 relative.
// The hardest binary64 inputs of exp need 157 bits in all (113 for
// |x| >= 2^-30): a margin of 22 bits over the whole domain and of 66 bits for
// |x| >= 2^-30. Subnormal results are rounded once, at 2^-1074, from the
// same approximation.
//
// tanh(a) = (1 - u) / (1 + u) with u = exp(-2a) = m 2^k, k in [-56, -1]:
// - m 2^k within (3087 + 56) U of u relative, then shifted right by -k bits
//   and truncated (another U): |du| < 3144 U < 2^-180.38 (u < 1).
// - numerator 1 - u, exact from u: 1 - u >= 1 - exp(-2 0x1.d12ed0af1a28p-27)
//   > 2^-25.138 on the domain, so it is within 2^-180.38 / 2^-25.138
//   < 2^-155.24 relative: the cancellation costs 25 bits, the one large term.
// - denominator 1 + u in [1, 2): within 2^-180.38 relative.
// - reciprocal of 1 + u by Newton's steps y <- y (2 - (1 + u) y) from the
//   double 1 / (1 + u) of the top two words (|1 - (1 + u) y| is below
//   2^-64 + 2^-53 + 2^-53 from the sum and 2^-53 from the division,
//   < 2^-51.41): each step squares that error and its two truncations add at
//   most 3 U, so two steps give 2^-102.83 and then 2^-205.66 + 3 U
//   < 2^-190.41 relative.
// - quotient (1 - u) y truncated: tanh(a) > 2^-26.14, so U is below 2^-165.86
//   relative.
// In all tanh(a) is approximated within 2^-155.24 + 2^-180.38 + 2^-190.41 +
// 2^-165.86 < 2^-155.2 relative. The published search for hard cases of tanh
// covers the whole range from 0x1.d12ed0af1a27fp-27 to the saturation
// threshold (every case with 43 or more identical bits after the round bit);
// its hardest case has 78.5 such bits (below 2^-10; about 60 from 2^-10 to
// 0.25 and 57 above), so 133 bits in all suffice: a margin of 22 bits.
//
// The exact value is never a midpoint between doubles (exp and tanh of a
// nonzero rational are transcendental), so rounding the approximation to
// nearest gives the correctly rounded result.
//
// The arguments fit the fixed point exactly: exp's start above 2^-54 (their
// last bit is at 2^-106 or above), tanh's at 0x1.d12ed0af1a28p-27, so -2a has
// its last bit at 2^-78 or above, and the seed of the reciprocal lies in
// [1/2, 1] (last bit at 2^-54 or above); all lie far above 2^-192.
//
// Everything here is integer arithmetic except two seeds taken from doubles
// (normal values), so flush-to-zero and denormals-are-zero cannot change it.
// Real time: fixed-size arrays on the stack and loops of fixed length (but
// the reduction's corrections of k, which take at most two turns in all);
// nothing is allocated.

#include "dsp/math/AccurateStep.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "dsp/math/MathConstants.h"

namespace velmora::math::detail {
namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

constexpr int kWords = 4;
constexpr int kFracBits = 192;

// Unsigned (or, where said, two's complement) fixed-point value:
// sum of w[i] * 2^(64 i - 192).
struct Fixed
{
  u64 w[kWords];
};

constexpr Fixed Zero()
{
  return Fixed{};
}

constexpr Fixed Integer(u64 n)
{
  Fixed f = Zero();
  f.w[kWords - 1] = n;
  return f;
}

constexpr Fixed Add(const Fixed& a, const Fixed& b)
{
  Fixed r = Zero();
  u64 carry = 0;
  for (int i = 0; i < kWords; ++i)
  {
    const u128 s = static_cast<u128>(a.w[i]) + b.w[i] + carry;
    r.w[i] = static_cast<u64>(s);
    carry = static_cast<u64>(s >> 64);
  }
  return r;
}

constexpr Fixed Sub(const Fixed& a, const Fixed& b)
{
  Fixed r = Zero();
  u64 borrow = 0;
  for (int i = 0; i < kWords; ++i)
  {
    const u128 d = static_cast<u128>(a.w[i]) - b.w[i] - borrow;
    r.w[i] = static_cast<u64>(d);
    borrow = static_cast<u64>(d >> 64) != 0 ? 1 : 0;
  }
  return r;
}

constexpr bool IsNegative(const Fixed& a)
{
  return (a.w[kWords - 1] >> 63) != 0;
}

constexpr bool Less(const Fixed& a, const Fixed& b)
{
  for (int i = kWords - 1; i >= 0; --i)
    if (a.w[i] != b.w[i])
      return a.w[i] < b.w[i];
  return false;
}

// Truncated product of two non-negative values whose product is below 2^64.
constexpr Fixed Mul(const Fixed& a, const Fixed& b)
{
  u64 p[2 * kWords] = {};
  for (int i = 0; i < kWords; ++i)
  {
    u64 carry = 0;
    for (int j = 0; j < kWords; ++j)
    {
      const u128 t = static_cast<u128>(a.w[i]) * b.w[j] + p[i + j] + carry;
      p[i + j] = static_cast<u64>(t);
      carry = static_cast<u64>(t >> 64);
    }
    p[i + kWords] = carry;
  }
  Fixed r = Zero();
  for (int i = 0; i < kWords; ++i)
    r.w[i] = p[i + kWords - 1];
  return r;
}

constexpr Fixed MulSmall(const Fixed& a, u64 n)
{
  Fixed r = Zero();
  u64 carry = 0;
  for (int i = 0; i < kWords; ++i)
  {
    const u128 t = static_cast<u128>(a.w[i]) * n + carry;
    r.w[i] = static_cast<u64>(t);
    carry = static_cast<u64>(t >> 64);
  }
  return r;
}

constexpr Fixed DivSmall(const Fixed& a, u64 n)
{
  Fixed r = Zero();
  u128 rem = 0;
  for (int i = kWords - 1; i >= 0; --i)
  {
    const u128 cur = (rem << 64) | a.w[i];
    r.w[i] = static_cast<u64>(cur / n);
    rem = cur % n;
  }
  return r;
}

constexpr Fixed ShiftRight(const Fixed& a, int n)
{
  Fixed r = Zero();
  const int words = n / 64;
  const int bits = n % 64;
  for (int i = 0; i < kWords; ++i)
  {
    const int src = i + words;
    if (src >= kWords)
      break;
    u64 v = a.w[src] >> bits;
    if (bits != 0 && src + 1 < kWords)
      v |= a.w[src + 1] << (64 - bits);
    r.w[i] = v;
  }
  return r;
}

// Bit `pos` of the value read as a 256-bit integer.
constexpr u64 Bit(const Fixed& a, int pos)
{
  if (pos < 0 || pos >= 64 * kWords)
    return 0;
  return (a.w[pos / 64] >> (pos % 64)) & 1;
}

// Bits [pos, pos + 53) of the value read as a 256-bit integer (pos >= 0).
constexpr u64 Bits53(const Fixed& a, int pos)
{
  const Fixed s = ShiftRight(a, pos);
  return s.w[0] & ((u64{1} << 53) - 1);
}

constexpr int LeadingBit(const Fixed& a)
{
  for (int i = kWords - 1; i >= 0; --i)
    if (a.w[i] != 0)
      return 64 * i + 63 - std::countl_zero(a.w[i]);
  return -1;
}

// |d| as a fixed-point value, exactly: d has no bits below 2^-192.
Fixed FromDouble(double d)
{
  const u64 bits = std::bit_cast<u64>(d) & 0x7fffffffffffffffull;
  const int biased = static_cast<int>(bits >> 52);
  const u64 mant = (bits & ((u64{1} << 52) - 1)) | (u64{1} << 52);
  const int shift = biased - 1075 + kFracBits; // position of the mantissa's last bit
  Fixed r = Zero();
  const int word = shift / 64;
  const int bit = shift % 64;
  r.w[word] = mant << bit;
  if (bit != 0 && word + 1 < kWords)
    r.w[word + 1] = mant >> (64 - bit);
  return r;
}

// Nearest double to the (non-negative) value m * 2^scale. The approximation
// is far closer to the exact value than any midpoint is (see above), so the
// bits below the round bit are not needed.
double RoundToDouble(const Fixed& m, int scale)
{
  const int lead = LeadingBit(m);
  const int exponent = lead - kFracBits + scale; // m * 2^scale is in [2^e, 2^(e+1))
  if (exponent > 1023)
    return INFINITY;
  // Keep the bits at or above 2^-1074 in subnormal results, 53 bits otherwise.
  const int lastKept = exponent >= -1022 ? lead - 52 : kFracBits - scale - 1074;
  if (lastKept - 1 >= 64 * kWords)
    return 0.0;
  const u64 kept = lastKept >= 0 ? Bits53(m, lastKept) | (exponent >= -1022 ? u64{1} << 52 : 0) : 0;
  const u64 rounded = kept + Bit(m, lastKept - 1);
  // The implicit bit of a normal significand carries into the exponent field,
  // and a subnormal that rounds up to 2^-1022 becomes its bit pattern too.
  const u64 bits = exponent >= -1022 ? (static_cast<u64>(exponent + 1022) << 52) + rounded : rounded;
  return std::bit_cast<double>(bits);
}

// ln 2 truncated below 2^-192: the top fraction words of kLn2Words (itself
// a truncation, so this is one too).
constexpr Fixed Ln2()
{
  constexpr int kSkipped = static_cast<int>(std::size(kLn2Words)) - (kWords - 1);
  static_assert(kSkipped >= 0);
  Fixed f = Zero();
  for (int i = 0; i < kWords - 1; ++i)
    f.w[i] = kLn2Words[i + kSkipped];
  return f;
}

constexpr int kTaylorTerms = 14;
constexpr int kSquarings = 10;
constexpr int kNewtonSteps = 2;

struct TaylorTable
{
  Fixed c[kTaylorTerms + 1];
};

// 1 / n! for n = 0..14, each truncated below 2^-192.
constexpr TaylorTable MakeTaylor()
{
  TaylorTable t{};
  Fixed f = Integer(1);
  t.c[0] = f;
  for (int n = 1; n <= kTaylorTerms; ++n)
  {
    f = DivSmall(f, static_cast<u64>(n));
    t.c[n] = f;
  }
  return t;
}

constexpr TaylorTable kTaylor = MakeTaylor();
constexpr Fixed kLn2 = Ln2();

struct Scaled
{
  Fixed m; // in [1, 2]
  int k;   // value m * 2^k
};

// exp(x) for finite |x| < 746 with no bits of x below 2^-192.
Scaled ExpScaled(double x)
{
  // Truncation towards zero of a rounded product: within two of
  // floor(x / ln 2) (two only where x / ln 2 lies within 2^-41 of an integer).
  long k = static_cast<long>(x * 1.4426950408889634);
  Fixed r = FromDouble(x);
  if (x < 0)
    r = Sub(Zero(), r);
  const Fixed kl = MulSmall(kLn2, static_cast<u64>(k < 0 ? -k : k));
  r = k < 0 ? Add(r, kl) : Sub(r, kl);
  // Bring r into [0, L), at most two turns in all.
  while (IsNegative(r))
  {
    r = Add(r, kLn2);
    --k;
  }
  while (!Less(r, kLn2))
  {
    r = Sub(r, kLn2);
    ++k;
  }
  const Fixed s = ShiftRight(r, kSquarings);
  Fixed p = kTaylor.c[kTaylorTerms];
  for (int n = kTaylorTerms - 1; n >= 0; --n)
    p = Add(Mul(p, s), kTaylor.c[n]);
  for (int i = 0; i < kSquarings; ++i)
    p = Mul(p, p);
  return Scaled{p, static_cast<int>(k)};
}

} // namespace

double ExpAccurate(double x)
{
  const Scaled e = ExpScaled(x);
  return RoundToDouble(e.m, e.k);
}

double TanhAccurate(double a)
{
  const Scaled e = ExpScaled(-2.0 * a); // k in [-56, -1]
  const Fixed u = ShiftRight(e.m, -e.k);
  const Fixed one = Integer(1);
  const Fixed num = Sub(one, u);
  const Fixed den = Add(one, u);
  // Newton steps for 1 / den from a seed good to 2^-51.41: 2^-102.83, then
  // the working precision (2^-205.66 + 3 U).
  const double denApprox = 1.0 + static_cast<double>(u.w[kWords - 1]) + static_cast<double>(u.w[kWords - 2]) * 0x1p-64;
  Fixed recip = FromDouble(1.0 / denApprox);
  const Fixed two = Integer(2);
  for (int i = 0; i < kNewtonSteps; ++i)
    recip = Mul(recip, Sub(two, Mul(den, recip)));
  return RoundToDouble(Mul(num, recip), 0);
}

} // namespace velmora::math::detail
