// Lane forms of Exp and Tanh over a lane type L (L::V doubles, L::U the
// matching unsigned 64-bit integers, L::kCount lanes). All lanes take the
// fast path together; a lane outside its fast range, or whose rounding test
// fails, is then finished alone by the scalar form or the accurate step.
#pragma once

#include <bit>
#include <cstdint>

#include "dsp/math/AccurateStep.h"
#include "dsp/math/FastPath.h"
#include "dsp/math/VelmoraMath.h"

namespace velmora::math::detail {
namespace {

template <class L, class M>
inline bool AllLanes(M mask)
{
  return LaneBits(mask) == (1 << L::kCount) - 1;
}

template <class L>
inline typename L::V ExpLanes(typename L::V x)
{
  using V = typename L::V;
  using U = typename L::U;
  const V ax = std::bit_cast<V>(std::bit_cast<U>(x) & ~(uint64_t{1} << 63));
  const auto inRange = (ax > kExpTiny) & (x >= kExpFastMin) & (x <= kExpMaxFinite);
  const ExpFast<V, U> f = ExpFastPath<V, U>(x);
  const auto ok = (f.c.up == f.c.down) & inRange;
  V result = f.c.up * f.halfScale * 2.0;
  if (AllLanes<L>(ok))
    return result;
  for (int lane = 0; lane < L::kCount; ++lane)
    if (ok[lane] == 0)
      result[lane] = inRange[lane] != 0 ? ExpAccurate(x[lane]) : velmora::math::Exp(x[lane]);
  return result;
}

template <class L>
inline typename L::V TanhLanes(typename L::V x)
{
  using V = typename L::V;
  using U = typename L::U;
  const U sign = std::bit_cast<U>(x) & (uint64_t{1} << 63);
  const V a = std::bit_cast<V>(std::bit_cast<U>(x) & ~(uint64_t{1} << 63));
  const auto inRange = (a >= kTanhLinear) & (a < kTanhSaturated);
  const Candidate<V> c = TanhFastPath<V, U>(a);
  const auto ok = (c.up == c.down) & inRange;
  V result = std::bit_cast<V>(std::bit_cast<U>(c.up) | sign);
  if (AllLanes<L>(ok))
    return result;
  for (int lane = 0; lane < L::kCount; ++lane)
    if (ok[lane] == 0)
      result[lane] = inRange[lane] != 0
                       ? std::bit_cast<double>(sign[lane] | std::bit_cast<uint64_t>(TanhAccurate(a[lane])))
                       : velmora::math::Tanh(x[lane]);
  return result;
}

struct Lanes2
{
  using V = __v2df;
  using U = __v2du;
  static constexpr int kCount = 2;
};

} // namespace
} // namespace velmora::math::detail
