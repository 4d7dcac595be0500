// Passes of Exp and Tanh over arrays, in place, over a lane type L (see
// LaneForms.h): v[i] = f(v[i] - minus), or f(v[i]) without minus.
//
// Exp's pass is a loop over the vectors: with the lane form inlined, its
// constants stay in registers and the processor overlaps the vectors' work.
// Tanh's work on one vector is a chain of dependent operations too long for
// that (the exp core, E, then the quotient with its division), so its pass
// runs in stages over chunks of kChunk values. Each stage does one part of
// the chain for every vector of the chunk and keeps what the next stage needs
// in a small array on the stack; within a stage the vectors are independent
// and their chains short, so the processor overlaps many of them:
//   1. the reduction of 2|x| (ExpReduce),
//   2. E = exp(2|x|) - 1 (TanhNumerator),
//   3. E / (E + 2) (TanhQuotient), the series where it is needed, the
//      rounding test and the sign.
// A vector whose lanes are all below 2^-7 needs only the series: stages 1
// and 2 pass it by and stage 3 takes the series alone.
// Every stage performs the lane form's own operations on the same values (a
// double stored and loaded back is the same double), so each result keeps the
// bits of the lane form, which are the scalar form's. The last n mod kCount
// values take the scalar form.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dsp/math/FastPath.h"
#include "dsp/math/LaneForms.h"
#include "dsp/math/VelmoraMath.h"

namespace velmora::math::detail {
namespace {

constexpr int kChunk = 64;

enum class Function
{
  kExp,
  kTanh
};

template <class V, class T>
[[gnu::always_inline]] inline V LoadLanes(const T* p)
{
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T, class V>
[[gnu::always_inline]] inline void StoreLanes(T* p, V v)
{
  std::memcpy(p, &v, sizeof v);
}

template <class L, bool kMinus>
[[gnu::always_inline]] inline typename L::V Argument(const double* p, double minus)
{
  const typename L::V x = LoadLanes<typename L::V>(p);
  if constexpr (kMinus)
    return x - minus;
  else
    return x;
}

// The reduction's parts of one chunk, between the stages: for the vector at
// value j, rh, w and k side by side (at 3j, 3j + kCount and 3j + 2 kCount).
// quotient[j / kCount]: whether the vector at value j needs the quotient,
// which stages 1 and 2 compute only for those.
struct ChunkScratch
{
  alignas(64) double part[3 * kChunk];
  bool quotient[kChunk];
};

template <class L>
struct Slot
{
  double* p;
  double* rh() const { return p; }
  double* w() const { return p + L::kCount; }
  double* k() const { return p + 2 * L::kCount; }
};

template <class L, bool kMinus>
inline void ExpChunk(double* v, int m, double minus)
{
  using V = typename L::V;
  for (int j = 0; j < m; j += L::kCount)
  {
    const V x = Argument<L, kMinus>(v + j, minus);
    StoreLanes(v + j, Decided<L, ExpUndecided>(x, ExpLanesFast<L>(x)));
  }
}

template <class L, bool kMinus>
inline void TanhChunk(double* v, int m, double minus, ChunkScratch& s)
{
  using V = typename L::V;
  using U = typename L::U;
  for (int j = 0; j < m; j += L::kCount)
  {
    const Slot<L> slot{s.part + 3 * j};
    const V a = TanhMagnitude<L>(Argument<L, kMinus>(v + j, minus));
    s.quotient[j / L::kCount] = !TanhAllSeries(a);
    if (!s.quotient[j / L::kCount])
      continue;
    const ExpReduction<V, U> r = ExpReduce<V, U>(a + a);
    StoreLanes(slot.rh(), r.rh);
    StoreLanes(slot.w(), r.w);
    StoreLanes(slot.k(), r.k);
  }
  // E's two parts replace the reduction's rh and w.
  for (int j = 0; j < m; j += L::kCount)
  {
    if (!s.quotient[j / L::kCount])
      continue;
    const Slot<L> slot{s.part + 3 * j};
    const ExpReduction<V, U> r{LoadLanes<V>(slot.rh()), LoadLanes<V>(slot.w()), LoadLanes<U>(slot.k())};
    const Pair<V> e = TanhNumerator<V, U>(r);
    StoreLanes(slot.rh(), e.hi);
    StoreLanes(slot.w(), e.lo);
  }
  for (int j = 0; j < m; j += L::kCount)
  {
    const Slot<L> slot{s.part + 3 * j};
    const V x = Argument<L, kMinus>(v + j, minus);
    LaneResult<V> res;
    if (s.quotient[j / L::kCount])
      res = TanhLanesFast<L>(x, TanhQuotient(Pair<V>{LoadLanes<V>(slot.rh()), LoadLanes<V>(slot.w())}));
    else
      res = TanhLanesSeries<L>(x);
    StoreLanes(v + j, Decided<L, TanhUndecided>(x, res));
  }
}

template <Function F, class L, bool kMinus>
[[gnu::always_inline]] inline void ArrayPass(double* v, int n, double minus)
{
  const int whole = n > 0 ? n - n % L::kCount : 0;
  if constexpr (F == Function::kExp)
    ExpChunk<L, kMinus>(v, whole, minus);
  else
  {
    ChunkScratch scratch;
    for (int i = 0; i < whole; i += kChunk)
      TanhChunk<L, kMinus>(v + i, std::min(kChunk, whole - i), minus, scratch);
  }
  for (int i = whole; i < n; ++i)
  {
    const double x = kMinus ? v[i] - minus : v[i];
    v[i] = F == Function::kExp ? velmora::math::Exp(x) : velmora::math::Tanh(x);
  }
}

} // namespace
} // namespace velmora::math::detail
