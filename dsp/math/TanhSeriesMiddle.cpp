// The middle step of Tanh in the series range (see TanhSeriesMiddle.h).
//
// tanh(a) = a + a^3 S(z), z = a^2, S(z) = c_0 + c_1 z + ... + c_5 z^5 +
// (c_6 z^6 + ...), with c_0 = -1/3, c_1 = 2/15, c_2 = -17/315, c_3 = 62/2835,
// c_4 = -1382/155925, c_5 = 21844/6081075, c_6 = -929569/638512875 (the Taylor
// coefficients of tanh; MathConstants.h holds c_0..c_2 as a rounded head and
// a rounded remainder, c_3..c_5 rounded). Here 2^-26.2 < a < 2^-7, so
// 2^-52.4 < z < 2^-14. Every step is one IEEE operation rounded to nearest,
// u = 2^-53; errors are relative to a (tanh(a) >= a (1 - 2^-15.58)).
//
// Evaluation.
//   z = zh + zl exactly (TwoProd, Dekker's splitting).
//   t = c_3 + zh (c_4 + zh c_5) in doubles.
//   u = c_2 + z t, v = c_1 + z u, S = c_0 + z v in double-double, each by
//     HornerStep below.
//   w = z S, c = a w in double-double (an exact product for the heads, the
//     cross terms rounded).
//   tanh(a) = a + c: FastTwoSum(a, ch) (a > |ch|) and the low part e + cl.
// The result's error is, to first order (products of two errors are below
// 2^-200), the sum of each step's own error weighted by the factor that
// carries it to the result: z^4 for t, z^3 for u, z^2 for v, z for S, and
// |w| <= 2^-15.58 for w and c.
//
// Bound, term by term:
//   truncation: the series of S alternates with shrinking terms, so the
//     terms from c_6 z^6 on weigh at most |c_6| z^7 < 2^-9.42 2^-98 = 2^-107.42;
//   t: c_3's rounding and the last sum, half an ulp each in [2^-6, 2^-5)
//     (2^-59 twice), the inner roundings, c_4's and zl's share (below 2^-73.8
//     each): |dt| < 2^-57.99, weighted by z^4: 2^-113.99;
//   each Horner step Y = C + z X on its own: C's remainder rounding
//     (u^2 |C|), the roundings of the low part's last two sums (u^2 |C| and
//     2 u^2 |Y|), the rest below 2^-118 |Y|: < 2^-103.99 |Y|; weighted,
//     z |S| 2^-103.99 < 2^-119.57 for S, and below 2^-134.9 for u and v;
//   w = z S: the dropped zl Sl, zh Sl and zl Sh rounded, two sums:
//     < 2^-102.8 |w|, weighted: 2^-118.3;
//   c = a w: a wl rounded and one sum: < 2^-103.7 |c|, weighted: 2^-119.3;
//   the last sum e + cl: |e| <= u a, |cl| <= 2^-66.5 a: 2^-106 (1 + 2^-13.5);
//   the coefficients' representation is within the steps' terms above.
// In all 2^-106 (1 + 2^-13.5) + 2^-107.42 + 2^-113.99 + 2^-118.3 + 2^-119.3 +
// 2^-119.57 + 2^-134.9 < 2^-105.537 a, and over tanh(a) still < 2^-105.5.
//
// Rounding test: RoundBounds with margin 2^-104 >= 2 2^-105.5. Its argument
// holds here with these figures: |lo| < 2^-52.99 |hi|, |hi| 2^-104 is exact
// (hi > 2^-27), and fl(lo +- |hi| 2^-104) is off by at most
// 2^-53 (2^-52.99 + 2^-104) |hi| < 2^-105.98 |hi|, less than the gap
// (2^-104 - 2^-105.5) |hi| > 2^-104.63 |hi|; so down <= RN(tanh(a)) <= up, and
// when the two are equal both are RN(tanh(a)).
//
// Flush-to-zero and denormals-are-zero change nothing: a > 2^-27 is a
// multiple of 2^-79, so zl is one of 2^-158, and the coefficients' remainders
// are multiples of 2^-111. An exact error term or a rounded product is a
// multiple of the product of its factors' granularities, a sum (exact or
// rounded) of the finer of its terms'; following the steps, the finest is
// 2^-610 (the low part of c). Every intermediate is therefore zero or at
// least 2^-610 in magnitude, never subnormal.
//
// Real time: straight-line arithmetic, no table, no branch on the data but
// the test's own comparison; nothing is allocated, errno and the
// floating-point environment are left alone.

#include "dsp/math/TanhSeriesMiddle.h"

#include "dsp/math/AccurateStep.h"
#include "dsp/math/FastPath.h"
#include "dsp/math/MathConstants.h"

namespace velmora::math::detail {
namespace {

// Y = C + z X in double-double, for the coefficient C = ch + cl and the inner
// value X = x.hi + x.lo, with |z X| < 2^-14 |C| and z X of the other sign
// than C: zh xh exactly (TwoProd), ch + its head exactly (FastTwoSum: |ch| is
// the larger), the low parts and the cross terms zh xl + zl xh rounded, zl xl
// dropped (below 2^-118 |Y|). The low part is within 2^-51.99 |Y.hi|.
Pair<double> HornerStep(double ch, double cl, Pair<double> z, Pair<double> x)
{
  const Pair<double> p = TwoProd(z.hi, x.hi);
  const Pair<double> y = FastTwoSum(ch, p.hi);
  return {y.hi, y.lo + (cl + (p.lo + (z.hi * x.lo + z.lo * x.hi)))};
}

} // namespace

DoubleDouble TanhSeriesDoubleDouble(double a)
{
  const double* c = kTanhSeriesPairs;
  const Pair<double> z = TwoProd(a, a);
  const double t = kTanhSeriesTail[0] + z.hi * (kTanhSeriesTail[1] + z.hi * kTanhSeriesTail[2]);
  const Pair<double> u = HornerStep(c[4], c[5], z, {t, 0.0});
  const Pair<double> v = HornerStep(c[2], c[3], z, u);
  const Pair<double> s = HornerStep(c[0], c[1], z, v);
  const Pair<double> wh = TwoProd(z.hi, s.hi);
  const double wl = wh.lo + (z.hi * s.lo + z.lo * s.hi);
  const Pair<double> ch = TwoProd(a, wh.hi);
  const double cl = ch.lo + a * wl;
  const Pair<double> r = FastTwoSum(a, ch.hi);
  return {r.hi, r.lo + cl};
}

MiddleStep TanhSeriesMiddle(double a)
{
  const DoubleDouble t = TanhSeriesDoubleDouble(a);
  const Candidate<double> c = RoundBounds(Pair<double>{t.hi, t.lo}, kTanhMiddleMargin);
  return {c.up, c.up == c.down};
}

double TanhMiddleOrAccurate(double a)
{
  if (a < kTanhSeriesEnd)
  {
    const MiddleStep m = TanhSeriesMiddle(a);
    if (m.decided)
      return m.value;
  }
  return TanhAccurate(a);
}

} // namespace velmora::math::detail
