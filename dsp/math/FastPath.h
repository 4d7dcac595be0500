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
// stand in for the baseline one at link time. They are always inlined: left
// to itself GCC keeps some of them out of line, and then returns their pairs
// of vectors through memory.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <type_traits>

#include "dsp/math/MathConstants.h"

namespace velmora::math::detail {
namespace {

// --- Error-free transformations (Dekker, Knuth) -----------------------------

template <class V>
struct Pair
{
  V hi, lo;
};

// hi + lo == a + b exactly, for any a and b.
template <class V>
[[gnu::always_inline]] inline Pair<V> TwoSum(V a, V b)
{
  const V s = a + b;
  const V bv = s - a;
  const V av = s - bv;
  return {s, (a - av) + (b - bv)};
}

// hi + lo == a + b exactly, when a == 0 or |a| >= |b|.
template <class V>
[[gnu::always_inline]] inline Pair<V> FastTwoSum(V a, V b)
{
  const V s = a + b;
  return {s, b - (s - a)};
}

// hi + lo == a * b exactly (no overflow, no underflow). Dekker's splitting
// everywhere, except in the four-lane form, which is built for FMA too: there
// the error term is one fused multiply-subtract, a * b - p computed exactly.
// Both give the exact error, which is a double, hence the same pair.
template <class V>
[[gnu::always_inline]] inline Pair<V> TwoProd(V a, V b)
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
[[gnu::always_inline]] inline V Gather(const double* table, U index)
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

// table[index] and table[index + 1] in each lane: one 16-byte load a lane,
// then a transpose.
template <class V, class U>
[[gnu::always_inline]] inline Pair<V> GatherPair(const double* table, U index)
{
  if constexpr (std::is_same_v<V, double>)
    return {table[index], table[index + 1]};
  else if constexpr (sizeof(V) == 16)
  {
    const __m128d p0 = _mm_loadu_pd(table + index[0]);
    const __m128d p1 = _mm_loadu_pd(table + index[1]);
    return {V(_mm_unpacklo_pd(p0, p1)), V(_mm_unpackhi_pd(p0, p1))};
  }
#ifdef __AVX__
  else if constexpr (sizeof(V) == 32)
  {
    const __m256d x =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(table + index[0])), _mm_loadu_pd(table + index[2]), 1);
    const __m256d y =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(table + index[1])), _mm_loadu_pd(table + index[3]), 1);
    return {V(_mm256_unpacklo_pd(x, y)), V(_mm256_unpackhi_pd(x, y))};
  }
#endif
  else
    return {Gather<V>(table, index), Gather<V>(table, index + 1)};
}

// One bit a lane, set where the mask (a comparison's result) is true.
template <class M>
[[gnu::always_inline]] inline int LaneBits(M mask)
{
  if constexpr (std::is_same_v<M, bool> || std::is_integral_v<M>)
    return mask ? 1 : 0;
  else if constexpr (sizeof(M) == 16)
    return _mm_movemask_pd(reinterpret_cast<__m128d>(mask));
#ifdef __AVX__
  else if constexpr (sizeof(M) == 32)
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(mask));
#endif
  else
  {
    int bits = 0;
    for (int lane = 0; lane < static_cast<int>(sizeof(M) / sizeof(double)); ++lane)
      bits |= (mask[lane] != 0 ? 1 : 0) << lane;
    return bits;
  }
}

// --- exp core ----------------------------------------------------------------
//
// x = (512 e + j) ln2/512 + r, and exp(x) = 2^e * 2^(j/512) * exp(r).
//
// Reduction. k = 512 e + j is x * 512/ln2 rounded to an integer by adding and
// subtracting 1.5 * 2^52; |k| < 2^19.1 over exp's fast range (2^15 for
// tanh's), so |r| <= ln2/1024 (1 + 2^-40) < 2^-10.52. ln2/512 is C1 + C2, C1
// with 33 significant bits, so kd*C1 is exact; x - kd*C1 is exact (Sterbenz
// when k != 0, x itself when k == 0). TwoSum keeps the subtraction of
// t = kd*C2 exact, so r = rh + rl up to the rounding of t (|t| < 2^-23:
// 2^-77) and C2's own error (2^-96 |k| <= 2^-77): within 2^-76 (2^-80 for
// tanh). |rl| <= 2^-63.
//
// Polynomial. exp(r) - 1 = r + r^2/2 + r^2 d(r), d(r) = r/6 + r^2/24 + r^3/120
// up to r^6/720 (1.001) < 2^-72.6. In doubles: sq = rh^2 rounds at
// 2^-74.04 (relatively 2^-53 of sq < 2^-21.04), sq/2 is exact;
// q = sq/2 + (sq d + rl rh) rounds at 2^-76 (|q| < 2^-22), the inner terms
// (below 2^-34, with d's own roundings) at 2^-85, the rounded coefficients
// below 2^-87, the terms dropped with rl below 2^-84; w = rl + q rounds at
// 2^-76. So p = rh + w is exp(rh + rl) - 1 within
// 2^-72.6 + 2^-75.04 + 2^-76 + 2^-76 + 2^-84, and exp(r) - 1 within that
// plus the reduction's 2^-76 (1.001).
//
// Table. 2^(j/512) = A + B, A rounded to 26 significant bits (|B| <= 2^-26),
// B rounded (2^-80).
//
// Assembly. y = A (1 + p) + B (1 + p), with only the leading term exact:
// rh is split into rhh (26 bits) and rhl (Dekker), so P = A rhh is exact and
// A + P = s + sl exactly (FastTwoSum: A >= 1 > |P|, |sl| <= 2^-52). The
// rest, rest = A w + ((A rhl + B rh) + B w), is below 2^-21 and rounds at
// 2^-75 twice (A w, and the sum), the small products and their sums at 2^-88
// (four). Then lo = (B + sl) + rest rounds at 2^-74 (the inner sum at
// 2^-79), and y = s + lo with |lo| < 2^-20.9.
//
// Bound. Against Y = exp(x)/2^e = T exp(r) >= T (1 - 2^-10.5), T = 2^(j/512):
//   alpha = (1 + 2^-26) (errors of p with the reduction) < 2^-72.04
//     (relative to T),
//   gamma = 2^-75 + 2^-75 + 2^-74 + 2^-79 + 4 2^-88 + 2^-80 (1.001) < 2^-72.97
//     (absolute, the roundings and the table),
// relative: 1.001 alpha + gamma / (1 - 2^-10.5) < 2^-71.43. The parts are
// kept apart for tanh, which subtracts 1 before the relative error is taken.

constexpr double kRoundShift = 0x1.8p52;

// exp(x) / 2^e = head + p + (tail + pl) + rest: head + p exact in
// FastTwoSum order (see above), the rest small.
template <class V, class U>
struct ExpParts
{
  V head, product, tail, rest;
  U ePlus2048; // e + 2048 (non-negative over the fast ranges)
};

// The reduction and the polynomial: rh + w is exp(r) - 1 (see above), and k
// the integer 512 e + j (as the low bits of U). Tanh's passes over arrays
// store this between their stages; ExpSplit goes on from it.
template <class V, class U>
struct ExpReduction
{
  V rh, w;
  U k;
};

template <class V, class U>
[[gnu::always_inline]] inline ExpReduction<V, U> ExpReduce(V x)
{
  const V shifted = x * k512ByLn2 + kRoundShift;
  const U k = std::bit_cast<U>(shifted) - std::bit_cast<uint64_t>(kRoundShift);
  const V kd = shifted - kRoundShift;
  const V r1 = x - kd * kLn2By512Hi;
  const Pair<V> r = TwoSum(r1, -(kd * kLn2By512Lo));
  const V rh = r.hi;
  const V rl = r.lo;

  const V sq = rh * rh;
  const V d = rh * (1.0 / 6) + sq * (1.0 / 24 + rh * (1.0 / 120));
  const V q = sq * 0.5 + (sq * d + rl * rh);
  const V w = rl + q;
  return {rh, w, k};
}

// The table look-up and the products with A and B.
template <class V, class U>
[[gnu::always_inline]] inline ExpParts<V, U> ExpSplit(ExpReduction<V, U> red)
{
  const V rh = red.rh;
  const V w = red.w;
  const U k = red.k;
  constexpr double kSplitter = 134217729.0; // 2^27 + 1
  const V sp = rh * kSplitter;
  const V rhh = sp - (sp - rh);
  const V rhl = rh - rhh;

  const U j2 = (k & 511) << 1;
  const Pair<V> t = GatherPair<V>(kExp2By512, j2);
  const V head = t.hi;
  const V tail = t.lo;
  const V rest = head * w + ((head * rhl + tail * rh) + tail * w);
  return {head, head * rhh, tail, rest, (k + (uint64_t{1} << 20)) >> 9};
}

template <class V, class U>
[[gnu::always_inline]] inline ExpParts<V, U> ExpSplit(V x)
{
  return ExpSplit<V, U>(ExpReduce<V, U>(x));
}

// exp(x) / 2^e as hi + lo (|lo| < 2^-20.8 hi, not normalised: the rounding
// test does not need it), within 2^-71.4 relatively.
template <class V, class U>
struct ExpReduced
{
  Pair<V> y;
  U ePlus2048;
};

template <class V, class U>
[[gnu::always_inline]] inline ExpReduced<V, U> ExpCore(ExpReduction<V, U> red)
{
  const ExpParts<V, U> e = ExpSplit<V, U>(red);
  const Pair<V> s = FastTwoSum(e.head, e.product);
  return {{s.hi, (e.tail + s.lo) + e.rest}, e.ePlus2048};
}

template <class V, class U>
[[gnu::always_inline]] inline ExpReduced<V, U> ExpCore(V x)
{
  return ExpCore<V, U>(ExpReduce<V, U>(x));
}

// 2^(e + offset) from e + 2048, as a double (the result must be normal).
template <class V, class U>
[[gnu::always_inline]] inline V PowerOfTwo(U ePlus2048, int offset)
{
  return std::bit_cast<V>((ePlus2048 + static_cast<uint64_t>(1023 - 2048 + offset)) << 52);
}

// --- Rounding test -----------------------------------------------------------
//
// The exact value v lies within eps |hi| of hi + lo, with |lo| < 2^-20.8 |hi|
// (exp; 2^-50 for tanh), and each caller's margin 2^-m is a power of two at
// least 2 eps (so |hi| 2^-m is exact). `up` and `down` are rounded sums
// of hi and of lo plus or minus |hi| 2^-m. The rounding of lo +- |hi| 2^-m is
// within 2^-53 (2^-20.8 + 2^-m) |hi| < 2^-73.7 |hi|, less than the gap
// (2^-m - eps) |hi| >= 2^-m-1 |hi| >= 2^-71 |hi| (m <= 70), so
// fl(lo + |hi| 2^-m) >= lo + eps |hi| and fl(lo - |hi| 2^-m) <= lo - eps |hi|.
// Rounding to nearest is monotonic, hence down <= RN(v) <= up; when they are
// equal, both are RN(v). (v is never a midpoint: exp and tanh of a nonzero
// double are transcendental.)

template <class V>
struct Candidate
{
  V up, down;
};

template <class V, class M>
[[gnu::always_inline]] inline Candidate<V> RoundBounds(Pair<V> y, M margin)
{
  const V m = y.hi * margin; // y.hi > 0 in both callers
  return {y.hi + (y.lo + m), y.hi + (y.lo - m)};
}

// Exp: the fast-path bound is 2^-71.4, tested with a margin of 2^-70.
constexpr double kExpMargin = 0x1p-70;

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
[[gnu::always_inline]] inline ExpFast<V, U> ExpFastPath(ExpReduction<V, U> red)
{
  const ExpReduced<V, U> r = ExpCore<V, U>(red);
  return {RoundBounds(r.y, kExpMargin), PowerOfTwo<V>(r.ePlus2048, -1)};
}

template <class V, class U>
[[gnu::always_inline]] inline ExpFast<V, U> ExpFastPath(V x)
{
  return ExpFastPath<V, U>(ExpReduce<V, U>(x));
}

// --- tanh ---------------------------------------------------------------------
//
// Two ways, by a = |x|: a series for small a and a quotient above, with a
// bound and a rounding-test margin for each range. A lane form computes the
// series alone where all its lanes are below 2^-7 (TanhAllSeries), else the
// quotient in every lane and the series too where any lane needs it.
//
// Series, a < 2^-7: tanh(a) = a + a^3 S(a^2) with
// S(z) = -1/3 + 2z/15 - 17z^2/315 + 62z^3/2835 up to 1382 z^4/155925 and
// beyond (a^2 below 2^-14: the series' terms shrink by 2^-15 and more), which
// is below 2^-76.8 a. c = a^3 S carries z, a^3, S (the sum with -1/3 rounds
// at half an ulp of 1/3, the rounded -1/3 as much: 2^-52.4 relative, the rest
// below 2^-66) and the product: within 2^-50.7 |c|, and |c| <= 2^-15.58 a.
// (a, c) is normalised exactly. Bound 2^-66.3 + 2^-76.8 (over tanh(a) >=
// 0.99998 a) < 2^-66.2, margin 2^-65. What this test leaves undecided goes to
// the middle step (TanhSeriesMiddle.h), a double-double form of the series.
//
// Quotient, a >= 2^-7: tanh(a) = E / (E + 2), E = exp(2a) - 1 from the exp
// core at 2a (exact): E = 2^e (A + P + B + rest) - 1. 2^e A - 1 is exact
// by FastTwoSum (2^e A >= 1); adding 2^e P is exact by FastTwoSum too
// (2^e A - 1 >= 2^e A 2^-9.53 > |2^e P| when j != 0 or e != 0; 0 when both
// are). The tail then rounds as in exp, once more with the low part of
// 2^e A - 1 (below 2^-53 2^e A), and E = FastTwoSum over that. Against
// exp(2a) - 1, with alpha = 2^-72.14 the relative errors of p and the
// reduction (2^-80 here) and gamma = 2^-72.97 the absolute roundings (at unit
// scale, the one more with the low part of 2^e A - 1 included):
//   e = 0: |dE| <= T alpha + gamma with T <= (1 + E)(1 + 2^-10.5), so
//     |dE|/E <= (1 + 1/E) 1.001 alpha + gamma / E;
//   e >= 1: 2^e Y - 1 >= 2^e Y / 2, so |dE|/E <= 2 (2 alpha + gamma) 1.001.
// E + 2 = D in double-double (2^-104 relative); the quotient
// qh = RN(E.hi RN(1/D.hi)) is within 2^-51 and corrected by
// (E - qh D) / D with an exact product: 2^-100 in all. dtanh/tanh =
// 2/(E + 2) dE/E, at most dE/E.
//   2^-7 <= a < 0.05: E >= 2a >= 2^-6: 65.1 alpha + 64 gamma < 2^-65.47,
//     margin 2^-64;
//   0.05 <= a < 0.25: E >= 0.1: 11.02 alpha + 10 gamma < 2^-68.07, margin
//     2^-67;
//   a >= 0.25: E >= 0.648 (e = 0): 2.545 alpha + 1.543 gamma < 2^-70.36, and
//     2^-69.77 for e >= 1: margin 2^-68.
// The quotient is left as qh + ql, |ql| <= 2^-50 qh, for the rounding test.
constexpr double kTanhLinear = 0x1.d12ed0af1a28p-27;    // below: tanh(x) rounds to x
constexpr double kTanhSaturated = 0x1.30fc1931f09cap+4; // from here: rounds to +-1
constexpr double kTanhSeriesEnd = 0x1p-7;
constexpr double kTanhCoreStart = 0.05;
constexpr double kTanhFarStart = 0.25;
constexpr double kTanhSeriesMargin = 0x1p-65;
constexpr double kTanhNearMargin = 0x1p-64;
constexpr double kTanhCoreMargin = 0x1p-67;
constexpr double kTanhFarMargin = 0x1p-68;

// a where mask, else b (a bool for doubles, a lane mask for vectors).
template <class V, class M>
[[gnu::always_inline]] inline V Select(M mask, V a, V b)
{
  return mask ? a : b;
}

template <class V>
[[gnu::always_inline]] inline Pair<V> TanhSeries(V a)
{
  const V z = a * a;
  const V s = -1.0 / 3 + z * (2.0 / 15 + z * (-17.0 / 315 + z * (62.0 / 2835)));
  return FastTwoSum(a, z * a * s);
}

// E = exp(2a) - 1 as e.hi + e.lo, from the reduction of 2a.
template <class V, class U>
[[gnu::always_inline]] inline Pair<V> TanhNumerator(ExpReduction<V, U> red)
{
  const ExpParts<V, U> x = ExpSplit<V, U>(red);
  const V scale = PowerOfTwo<V>(x.ePlus2048, 0);
  const Pair<V> h = FastTwoSum(x.head * scale, V{} - 1.0);
  const Pair<V> s = FastTwoSum(h.hi, x.product * scale);
  return FastTwoSum(s.hi, ((x.tail * scale + s.lo) + h.lo) + x.rest * scale);
}

// E / (E + 2) as qh + ql.
template <class V>
[[gnu::always_inline]] inline Pair<V> TanhQuotient(Pair<V> e)
{
  const Pair<V> d0 = TwoSum(e.hi, V{} + 2.0);
  const Pair<V> den = FastTwoSum(d0.hi, d0.lo + e.lo);
  const V inv = 1.0 / den.hi;
  const V qh = e.hi * inv;
  const Pair<V> pi = TwoProd(qh, den.hi);
  const V rem = (((e.hi - pi.hi) - pi.lo) + e.lo) - qh * den.lo;
  return {qh, rem * inv};
}

template <class V, class U>
[[gnu::always_inline]] inline Pair<V> TanhQuotient(V a)
{
  return TanhQuotient(TanhNumerator<V, U>(ExpReduce<V, U>(a + a)));
}

// tanh(a) as an unevaluated sum hi + lo, and the relative margin of its test.
template <class V>
struct TanhApprox
{
  Pair<V> t;
  V margin;
};

// The rounding-test margin of the quotient at a.
template <class V>
[[gnu::always_inline]] inline V TanhQuotientMargin(V a)
{
  return Select(a < kTanhCoreStart, V{} + kTanhNearMargin,
                Select(a < kTanhFarStart, V{} + kTanhCoreMargin, V{} + kTanhFarMargin));
}

// From the quotient for a (a lane form's quotient is computed for every
// lane; the series replaces it in the lanes below 2^-7).
template <class V>
[[gnu::always_inline]] inline TanhApprox<V> TanhChoose(V a, Pair<V> t)
{
  const auto series = a < kTanhSeriesEnd;
  const V margin = TanhQuotientMargin(a);
  if (LaneBits(series) == 0)
    return {t, margin};
  const Pair<V> p = TanhSeries(a);
  return {{Select(series, p.hi, t.hi), Select(series, p.lo, t.lo)}, Select(series, V{} + kTanhSeriesMargin, margin)};
}

// Whether the series serves every lane of a.
template <class V>
[[gnu::always_inline]] inline bool TanhAllSeries(V a)
{
  return LaneBits(a < kTanhSeriesEnd) == (1 << (sizeof(V) / sizeof(double))) - 1;
}

// The series and its margin, for an a whose lanes are all below 2^-7.
template <class V>
[[gnu::always_inline]] inline TanhApprox<V> TanhSeriesApprox(V a)
{
  return {TanhSeries(a), V{} + kTanhSeriesMargin};
}

template <class V, class U>
[[gnu::always_inline]] inline TanhApprox<V> TanhCoreWithMargin(V a)
{
  if constexpr (std::is_same_v<V, double>)
  {
    if (a < kTanhSeriesEnd)
      return {TanhSeries(a), kTanhSeriesMargin};
    return {TanhQuotient<V, U>(a), TanhQuotientMargin(a)};
  }
  else
  {
    if (TanhAllSeries(a))
      return TanhSeriesApprox(a);
    return TanhChoose(a, TanhQuotient<V, U>(a));
  }
}

template <class V, class U>
[[gnu::always_inline]] inline Pair<V> TanhCore(V a)
{
  return TanhCoreWithMargin<V, U>(a).t;
}

template <class V, class U>
[[gnu::always_inline]] inline Candidate<V> TanhFastPath(V a)
{
  const TanhApprox<V> r = TanhCoreWithMargin<V, U>(a);
  return RoundBounds(r.t, r.margin);
}

} // namespace
} // namespace velmora::math::detail
