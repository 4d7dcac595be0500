// Fast path of Exp and Tanh, written once for every lane width.
//
// V is double or a GCC vector of doubles (__m128d, __m256d) and U the
// matching unsigned 64-bit integer type. Every step is one IEEE operation
// rounded to nearest (the build contracts nothing into FMA), so a vector lane
// performs exactly the scalar form's operations and returns its bits. The one
// exception, the FMA error term of an exact product in the four-lane form,
// yields the same double as the operations it replaces (see TwoProd).
//
// The header's functions have internal linkage: the AVX2 translation unit
// instantiates them with its own instruction set, and no copy of theirs may
// stand in for the baseline one at link time.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <type_traits>

#include "dsp/math/MathConstants.h"

namespace velmora::math::detail
{
namespace
{

// --- Error-free transformations (Dekker, Knuth) -----------------------------

template <class V>
struct Pair
{
  V hi, lo;
};

// hi + lo == a + b exactly, for any a and b.
template <class V>
inline Pair<V> TwoSum(V a, V b)
{
  const V s = a + b;
  const V bv = s - a;
  const V av = s - bv;
  return {s, (a - av) + (b - bv)};
}

// hi + lo == a + b exactly, when a == 0 or |a| >= |b|.
template <class V>
inline Pair<V> FastTwoSum(V a, V b)
{
  const V s = a + b;
  return {s, b - (s - a)};
}

// hi + lo == a * b exactly (no overflow, no underflow). Dekker's splitting
// everywhere, except in the four-lane form, which is built for FMA too: there
// the error term is one fused multiply-subtract, a * b - p computed exactly.
// Both give the exact error, which is a double, hence the same pair.
template <class V>
inline Pair<V> TwoProd(V a, V b)
{
  constexpr double kSplitter = 134217729.0; // 2^27 + 1
  const V p = a * b;
#ifdef __FMA__
  if constexpr (sizeof(V) == 32)
    return {p, V(_mm256_fmsub_pd(a, b, p))};
#endif
  const V ca = a * kSplitter;
  const V ah = ca - (ca - a);
  const V al = a - ah;
  const V cb = b * kSplitter;
  const V bh = cb - (cb - b);
  const V bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

template <class V, class U>
inline V Gather(const double* table, U index)
{
  if constexpr (std::is_same_v<V, double>)
    return table[index];
  else
  {
    V r{};
    for (int lane = 0; lane < static_cast<int>(sizeof(V) / sizeof(double)); ++lane)
      r[lane] = table[index[lane]];
    return r;
  }
}

// --- exp core ----------------------------------------------------------------
//
// x = (4096 e + 64 i + j) ln2/4096 + r with |r| <= ln2/8192 (1 + 2^-29), and
// exp(x) = 2^e * 2^(i/64) * 2^(j/4096) * exp(r).
//
// Reduction. k = 4096 e + 64 i + j is x * 4096/ln2 rounded to an integer by
// adding and subtracting 1.5 * 2^52 (|k| < 2^23 here). ln2/4096 is
// C1 + C2 + C3, C1 and C2 with at most 30 significant bits, so k*C1 and
// k*C2 are exact; x - k*C1 is a multiple of 2^-66 (|x| >= 2^-14 whenever
// k != 0) below 2^-13 in magnitude, hence exact. TwoSum keeps the next
// subtraction exact; only k*C3 and the sum with it round (2^-103 each, as
// |k*C3| < 2^-50), and C1 + C2 + C3 misses ln2/4096 by 2^-126, times |k|:
// r = rh + rl within 2^-101.4.
//
// Polynomial. exp(r) - 1 = r + r^2/2 + r^2 (r/6 + r^2/24 + r^3/120 + r^4/720)
// up to r^7/5040 < 2^-107. rh^2 is exact (TwoProd); the terms in rl beyond
// rh rl (1 + rh/2) are below 2^-110; the bracket, below 2^-43 in magnitude,
// is evaluated in doubles with at most 2^-93.1 of rounding in all (c within
// 2^-52 relative, four sums below 2^-43, the rounded coefficients). So
// p = exp(r) - 1 within 2^-93.1. When k == 0 (|r| < 2^-14.5, which tanh
// uses) the same roundings scale with r^3: p is within 2^-83 |p|.
//
// Tables. 2^(i/64) and 2^(j/4096) are each a rounded double and a rounded
// remainder, within 2^-106 relative; their product in double-double is
// within 2^-103.4. T (1 + p) is assembled with one more exact product and
// three rounded additions at 2^-52 (2^-104 in all).
//
// Bound: y = hi + lo is within 2^-93.1 + 2^-101.4 + 2^-103.4 + 2^-104, below
// 2^-92.5, of exp(x) / 2^e, relatively, over the fast range (y is in
// [0.9999, 1.99)). The largest error seen in 10^9 random arguments is 2^-94.

constexpr double kRoundShift = 0x1.8p52;

template <class V, class U>
struct ExpReduced
{
  Pair<V> y;
  U ePlus2048; // e + 2048 (non-negative over the fast ranges)
};

template <class V, class U>
[[gnu::always_inline]] inline ExpReduced<V, U> ExpCore(V x)
{
  const V shifted = x * k4096ByLn2 + kRoundShift;
  const U k = std::bit_cast<U>(shifted) - std::bit_cast<uint64_t>(kRoundShift);
  const V kd = shifted - kRoundShift;
  const V r1 = x - kd * kLn2By4096Hi;
  const Pair<V> r0 = TwoSum(r1, -(kd * kLn2By4096Mid));
  const Pair<V> r = TwoSum(r0.hi, r0.lo - kd * kLn2By4096Lo);
  const V rh = r.hi;
  const V rl = r.lo;

  const Pair<V> sq = TwoProd(rh, rh);
  const V c = rh * (1.0 / 6 + rh * (1.0 / 24 + rh * (1.0 / 120 + rh * (1.0 / 720))));
  const Pair<V> u = FastTwoSum(rh, sq.hi * 0.5);
  const V bracket = rl + (sq.lo * 0.5 + (rh * rl * (1.0 + 0.5 * rh) + sq.hi * c));
  const Pair<V> p = FastTwoSum(u.hi, u.lo + bracket);

  const U i = (k >> 6) & 63;
  const U j = k & 63;
  const V ch = Gather<V>(kExp2CoarseHi, i);
  const V cl = Gather<V>(kExp2CoarseLo, i);
  const V fh = Gather<V>(kExp2FineHi, j);
  const V fl = Gather<V>(kExp2FineLo, j);
  const Pair<V> m = TwoProd(ch, fh);
  const V th = m.hi;
  const V tl = m.lo + (ch * fl + cl * fh);

  const Pair<V> w = TwoProd(th, p.hi);
  const V low = tl + (w.lo + (th * p.lo + tl * p.hi));
  const Pair<V> head = FastTwoSum(th, w.hi);
  return {FastTwoSum(head.hi, head.lo + low), (k + (uint64_t{1} << 23)) >> 12};
}

// 2^(e + offset) from e + 2048, as a double (the result must be normal).
template <class V, class U>
inline V PowerOfTwo(U ePlus2048, int offset)
{
  return std::bit_cast<V>((ePlus2048 + static_cast<uint64_t>(1023 - 2048 + offset)) << 52);
}

// --- Rounding test -----------------------------------------------------------
//
// The exact value v lies within eps |hi| (eps < 2^-bits) of hi + lo, with
// |lo| <= 2^-52 |hi|. `up` and `down` are rounded sums of hi and of lo plus or
// minus margin = |hi| 2^-bits (exact: a power-of-two multiple). The rounding
// of lo +- margin is within 2^-105 |hi|, which the 4x gap between eps and
// the margin covers, so fl(lo + margin) >= lo + eps |hi| and
// fl(lo - margin) <= lo - eps |hi|. Rounding to nearest is monotonic, hence
// down <= RN(v) <= up; when they are equal, both are RN(v). (v is never a
// midpoint: exp and tanh of a nonzero double are transcendental.)

template <class V>
struct Candidate
{
  V up, down;
};

template <class V>
inline Candidate<V> RoundBounds(Pair<V> y, double margin)
{
  const V m = y.hi * margin; // y.hi > 0 in both callers
  return {y.hi + (y.lo + m), y.hi + (y.lo - m)};
}

// Exp: the fast-path bound is 2^-92.5, tested with a margin of 2^-90.
constexpr double kExpMargin = 0x1p-90;

// Fast range of Exp: 2^-54 < |x|, -706 <= x <= the largest finite case.
// Below -706 a result may be subnormal; the accurate step rounds those once.
constexpr double kExpTiny = 0x1p-54;
constexpr double kExpFastMin = -706.0;
constexpr double kExpMaxFinite = 0x1.62e42fefa39efp+9;
constexpr double kExpMinNonzero = -0x1.74910d52d3051p+9;

// exp(x) for x in the fast range: the candidate result at scale 2^e (as the
// bounds at unit scale) and the scaling that completes it.
template <class V, class U>
struct ExpFast
{
  Candidate<V> c;
  V halfScale; // 2^(e-1): y 2^(e-1) is normal, and doubling it is exact
};

template <class V, class U>
inline ExpFast<V, U> ExpFastPath(V x)
{
  const ExpReduced<V, U> r = ExpCore<V, U>(x);
  return {RoundBounds(r.y, kExpMargin), PowerOfTwo<V>(r.ePlus2048, -1)};
}

// --- tanh ---------------------------------------------------------------------
//
// tanh(a) = E / (E + 2) with E = exp(2a) - 1, for a = |x| in [2^-26.2, 19.07).
//
// E. Y = y 2^e = exp(2a) (1 + d) with |d| <= 2^-92.5 (exact scaling, e <= 55).
// E = Y - 1 is formed with TwoSum: exactly for Y < 2 (Y.hi - 1 is exact and
// Y.lo joins a larger term), within 2^-105 for Y >= 2. When k != 0,
// 2a >= ln2/8192 and E >= 2^-14.53, so E is within 2^-92.5 Y/E <= 2^-77.9
// relative (2^-87 for a >= 0.05, the saturator's usual range). When k == 0,
// the table factor is exactly 1, p is within 2^-83 |p| and y = 1 + p loses
// 2^-106 once: E >= 2^-25.2, so within 2^-80.5.
//
// Quotient. D = E + 2 in double-double (2^-105); q.hi = E.hi / D.hi, and
// E - q.hi D is formed with an exact product (E.hi - hi(q.hi D.hi) is exact
// by Sterbenz; four roundings of 2^-106 E follow), q.lo = that / D.hi:
// 2^-103.4 in all. d tanh / tanh = 2/(E+2) dE/E, at most dE/E.
//
// Bound: within 2^-77.8 relative over the fast range, tested with a margin
// of 2^-75. The largest error seen in 10^9 random arguments is 2^-80.8; the
// test fails for about 4 arguments in 10^7, evenly over the range.
constexpr double kTanhMargin = 0x1p-75;
constexpr double kTanhLinear = 0x1.d12ed0af1a28p-27; // below: tanh(x) rounds to x
constexpr double kTanhSaturated = 0x1.30fc1931f09cap+4; // from here: rounds to +-1

// tanh(a) as an unevaluated sum hi + lo, before the rounding test.
template <class V, class U>
inline Pair<V> TanhCore(V a)
{
  const ExpReduced<V, U> r = ExpCore<V, U>(a + a);
  const V scale = PowerOfTwo<V>(r.ePlus2048, 0);
  const V yh = r.y.hi * scale;
  const V yl = r.y.lo * scale;
  const Pair<V> d = TwoSum(yh, V{} - 1.0);
  const Pair<V> e = FastTwoSum(d.hi, d.lo + yl);
  const Pair<V> s = TwoSum(e.hi, V{} + 2.0);
  const Pair<V> den = FastTwoSum(s.hi, s.lo + e.lo);
  const V qh = e.hi / den.hi;
  const Pair<V> pi = TwoProd(qh, den.hi);
  const V rem = (((e.hi - pi.hi) - pi.lo) + e.lo) - qh * den.lo;
  const V ql = rem / den.hi;
  return FastTwoSum(qh, ql);
}

template <class V, class U>
inline Candidate<V> TanhFastPath(V a)
{
  return RoundBounds(TanhCore<V, U>(a), kTanhMargin);
}

} // namespace
} // namespace velmora::math::detail
