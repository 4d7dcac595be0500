// Lane forms of Exp and Tanh over a lane type L (L::V doubles, L::U the
// matching unsigned 64-bit integers, L::kCount lanes), for one vector and for
// passes over arrays. All lanes take the fast path together; a lane outside
// its fast range, or whose rounding test fails, is then finished alone by the
// scalar form or the steps after the fast path (tanh's middle step, the
// accurate step), out of line (it is rare, and keeping it out of the hot code
// leaves that code without a stack frame).
#pragma once

#include <bit>
#include <cstdint>

#include "dsp/math/AccurateStep.h"
#include "dsp/math/FastPath.h"
#include "dsp/math/TanhSeriesMiddle.h"
#include "dsp/math/VelmoraMath.h"

namespace velmora::math::detail {
namespace {

// The fast path's result in every lane it decides, and one bit for each lane
// it leaves undecided.
template <class V>
struct LaneResult
{
  V value;
  int undecided;
};

template <class L>
inline int UndecidedBits(int okBits)
{
  return okBits ^ ((1 << L::kCount) - 1);
}

// The lanes the fast path left undecided, each finished alone by One.
template <class L, double (*One)(double)>
[[gnu::noinline, gnu::cold]] typename L::V FinishLanes(typename L::V x, typename L::V result, int undecided)
{
  if constexpr (L::kCount == 1)
    return One(x);
  else
  {
    for (int lane = 0; lane < L::kCount; ++lane)
      if ((undecided >> lane) & 1)
        result[lane] = One(x[lane]);
    return result;
  }
}

// The fast path's result r for x, its undecided lanes finished by One.
template <class L, double (*One)(double)>
[[gnu::always_inline]] inline typename L::V Decided(typename L::V x, LaneResult<typename L::V> r)
{
  if (__builtin_expect(r.undecided != 0, 0))
    return FinishLanes<L, One>(x, r.value, r.undecided);
  return r.value;
}

// Exp's fast path on every lane. The range test is |x| in (2^-54, 706]: the
// lanes it leaves out that Exp's fast range takes, (706, 0x1.62e42fefa39efp+9],
// go to the scalar form with the undecided ones (same result, one compare
// less here).
template <class L>
[[gnu::always_inline]] inline LaneResult<typename L::V> ExpLanesFast(typename L::V x,
                                                                     ExpReduction<typename L::V, typename L::U> red)
{
  using V = typename L::V;
  using U = typename L::U;
  const V ax = std::bit_cast<V>(std::bit_cast<U>(x) & ~(uint64_t{1} << 63));
  const auto inRange = (ax > kExpTiny) & (ax <= -kExpFastMin);
  const ExpFast<V, U> f = ExpFastPath<V, U>(red);
  // The two masks' lane bits are combined as integers: GCC lowers the AND of
  // two SSE2 comparison results through general registers.
  const int ok = LaneBits(f.c.up == f.c.down) & LaneBits(inRange);
  return {f.c.up * f.halfScale * 2.0, UndecidedBits<L>(ok)};
}

template <class L>
[[gnu::always_inline]] inline LaneResult<typename L::V> ExpLanesFast(typename L::V x)
{
  return ExpLanesFast<L>(x, ExpReduce<typename L::V, typename L::U>(x));
}

// exp(x) for a lane the fast path left undecided: the accurate step where
// the lane test passed (so the rounding test failed), else the scalar form.
inline double ExpUndecided(double x)
{
  const double ax = std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63));
  return ax > kExpTiny && ax <= -kExpFastMin ? ExpAccurate(x) : velmora::math::Exp(x);
}

template <class L>
inline typename L::V ExpLanes(typename L::V x)
{
  return Decided<L, ExpUndecided>(x, ExpLanesFast<L>(x));
}

// Tanh's fast path on every lane (the sign is put back on the magnitude).
template <class L>
[[gnu::always_inline]] inline typename L::V TanhMagnitude(typename L::V x)
{
  using U = typename L::U;
  return std::bit_cast<typename L::V>(std::bit_cast<U>(x) & ~(uint64_t{1} << 63));
}

// From the approximation r of tanh(|x|): the rounding test, the sign.
template <class L>
[[gnu::always_inline]] inline LaneResult<typename L::V> TanhLanesRound(typename L::V x, TanhApprox<typename L::V> r)
{
  using V = typename L::V;
  using U = typename L::U;
  const U sign = std::bit_cast<U>(x) & (uint64_t{1} << 63);
  const V a = TanhMagnitude<L>(x);
  const auto inRange = (a >= kTanhLinear) & (a < kTanhSaturated);
  const Candidate<V> c = RoundBounds(r.t, r.margin);
  const int ok = LaneBits(c.up == c.down) & LaneBits(inRange);
  return {std::bit_cast<V>(std::bit_cast<U>(c.up) | sign), UndecidedBits<L>(ok)};
}

// From the quotient E / (E + 2) for |x| (see TanhQuotient).
template <class L>
[[gnu::always_inline]] inline LaneResult<typename L::V> TanhLanesFast(typename L::V x, Pair<typename L::V> quotient)
{
  return TanhLanesRound<L>(x, TanhChoose(TanhMagnitude<L>(x), quotient));
}

// For an x whose lanes are all below 2^-7 in magnitude (TanhAllSeries).
template <class L>
[[gnu::always_inline]] inline LaneResult<typename L::V> TanhLanesSeries(typename L::V x)
{
  return TanhLanesRound<L>(x, TanhSeriesApprox(TanhMagnitude<L>(x)));
}

template <class L>
[[gnu::always_inline]] inline LaneResult<typename L::V> TanhLanesFast(typename L::V x)
{
  const typename L::V a = TanhMagnitude<L>(x);
  if (TanhAllSeries(a))
    return TanhLanesSeries<L>(x);
  return TanhLanesFast<L>(x, TanhQuotient<typename L::V, typename L::U>(a));
}

// tanh(x) for a lane the fast path left undecided.
inline double TanhUndecided(double x)
{
  const uint64_t sign = std::bit_cast<uint64_t>(x) & (uint64_t{1} << 63);
  const double a = std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63));
  if (a >= kTanhLinear && a < kTanhSaturated)
    return std::bit_cast<double>(sign | std::bit_cast<uint64_t>(TanhMiddleOrAccurate(a)));
  return velmora::math::Tanh(x);
}

template <class L>
inline typename L::V TanhLanes(typename L::V x)
{
  return Decided<L, TanhUndecided>(x, TanhLanesFast<L>(x));
}

// One value at a time (the passes over arrays of the scalar form).
struct Lanes1
{
  using V = double;
  using U = uint64_t;
  static constexpr int kCount = 1;
};

struct Lanes2
{
  using V = __v2df;
  using U = __v2du;
  static constexpr int kCount = 2;
};

} // namespace
} // namespace velmora::math::detail
