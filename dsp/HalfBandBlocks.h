#pragma once
// The half-band filters of both channels (one per lane) stepped many calls
// at once: the same results and filter states as calling process() on each
// filter in turn. A work buffer holds a filter pair's history in time order,
// oldest first, then the new values, interleaved (left, right).

#include "dsp/HalfBandFilters.h"
#include "dsp/Lanes.h"

namespace velmora::dsp {

// Loads the taps of both lanes; returns whether every tap at an even
// distance from the centre (even k before the centre) is zero. Two taps of
// each lane at a time: k (even) and k + 1.
template <class Filter>
bool LoadCoefficients(Filter* const f[2], V* c)
{
  static_assert(Filter::kTaps % 2 == 1);
  constexpr int last = Filter::kTaps - 1; // the centre
  V evenNonZero = _mm_setzero_pd();       // all bits clear while every even tap compares equal to zero
  for (int k = 0; k < last; k += 2)
  {
    const V left = Ld(f[0]->mCoeffs + k);
    const V right = Ld(f[1]->mCoeffs + k);
    c[k] = _mm_unpacklo_pd(left, right);
    c[k + 1] = _mm_unpackhi_pd(left, right);
    evenNonZero = _mm_or_pd(evenNonZero, _mm_cmpneq_pd(c[k], _mm_setzero_pd()));
  }
  c[last] = Pair(f[0]->mCoeffs[last], f[1]->mCoeffs[last]);
  return _mm_movemask_pd(evenNonZero) == 0;
}

// History (newest first) -> work buffer (oldest first). Two values of each
// lane at a time: frames t and t + 1 are history entries n - 1 - t and
// n - 2 - t, the high and low halves of one load.
template <class Filter>
void LoadHistory(Filter* const f[2], double* w)
{
  constexpr int n = Filter::kHistory;
  int t = 0;
  for (; t + 2 <= n; t += 2)
  {
    const V left = Ld(f[0]->mHistory + n - 2 - t);
    const V right = Ld(f[1]->mHistory + n - 2 - t);
    St(w + 2 * t, _mm_unpackhi_pd(left, right));
    St(w + 2 * t + 2, _mm_unpacklo_pd(left, right));
  }
  if (t < n)
    St(w + 2 * t, Pair(f[0]->mHistory[n - 1 - t], f[1]->mHistory[n - 1 - t]));
}

// Work buffer -> history, after `values` new values were appended. History
// entries k and k + 1 are frames newest - k and newest - k - 1.
template <class Filter>
void StoreHistory(Filter* const f[2], const double* w, int values)
{
  constexpr int n = Filter::kHistory;
  const int newest = n - 1 + values;
  int k = 0;
  for (; k + 2 <= n; k += 2)
  {
    const V a = Ld(w + 2 * (newest - k));
    const V b = Ld(w + 2 * (newest - k - 1));
    St(f[0]->mHistory + k, _mm_unpacklo_pd(a, b));
    St(f[1]->mHistory + k, _mm_unpackhi_pd(a, b));
  }
  if (k < n)
  {
    const V a = Ld(w + 2 * (newest - k));
    f[0]->mHistory[k] = Left(a);
    f[1]->mHistory[k] = Right(a);
  }
}

namespace halfband_detail {

constexpr int kAAHist = OSAA::kHistory; // 129
constexpr int kEQHist = OSEQ::kHistory; // 65
constexpr int kAACentre = 64;
constexpr int kEQCentre = 32;

// Every tap at an even distance from the centre is zero. For a finite window
// those terms only add a zero to the running sum, which leaves a non-zero sum
// as it is and can at most change the sign of a zero one; so with Step 2 the
// sums below skip them (odd k only; the even k are the zero taps). The caller
// uses Step 1, every term, whenever the window holds a non-finite value, and
// wherever a zero's sign could reach the result.

// OSEQ, one call m: the output from the sum of the other terms (centre
// term first, then doubled).
inline V DecimatorOutputFromSum(const double* w, int m, const V* c, V acc)
{
  const V r = _mm_add_pd(_mm_mul_pd(c[kEQCentre], Ld(w + 2 * (kEQCentre + 1 + 2 * m))), acc);
  return _mm_add_pd(r, r);
}

// OSEQ: the sums for calls m0 .. m0+G-1 of a chunk. Call m sees a_m at
// w[65 + 2m]; its window runs back 64 values from there.
template <int G, int Step>
inline void DecimatorSums(const double* w, int m0, const V* c, double* y)
{
  constexpr int k0 = Step == 1 ? 0 : 1;
  const double* newer[G];
  const double* older[G];
  V acc[G];
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g)
  {
    const int m = m0 + g;
    newer[g] = w + 2 * (kEQHist + 2 * m);
    older[g] = w + 2 * (1 + 2 * m);
    acc[g] = _mm_mul_pd(c[k0], _mm_add_pd(Ld(newer[g] - 2 * k0), Ld(older[g] + 2 * k0)));
  }
  for (int k = k0 + Step; k < kEQCentre; k += Step)
  {
    const V ck = c[k];
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
      acc[g] = _mm_add_pd(acc[g], _mm_mul_pd(ck, _mm_add_pd(Ld(newer[g] - 2 * k), Ld(older[g] + 2 * k))));
  }
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g)
    St(y + 2 * (m0 + g), DecimatorOutputFromSum(w, m0 + g, c, acc[g]));
}

// OSEQ, one call m, the sums that skip the zero taps taken a run of terms
// at a time, so that the runs of several calls can be in flight at once:
// the terms k = K0, K0 + 2, .. below K1 (odd k) added to acc in the order
// DecimatorSums<1, 2> adds them; K0 = 1 starts the sum (acc is ignored).
template <int K0, int K1>
inline V DecimatorOddTerms(const double* w, int m, const V* c, V acc)
{
  static_assert(K0 % 2 == 1 && K1 <= kEQCentre + 1);
  const double* newer = w + 2 * (kEQHist + 2 * m);
  const double* older = w + 2 * (1 + 2 * m);
  int k = K0;
  if constexpr (K0 == 1)
  {
    acc = _mm_mul_pd(c[1], _mm_add_pd(Ld(newer - 2), Ld(older + 2)));
    k = 3;
  }
#pragma GCC unroll 16
  for (; k < K1; k += 2)
    acc = _mm_add_pd(acc, _mm_mul_pd(c[k], _mm_add_pd(Ld(newer - 2 * k), Ld(older + 2 * k))));
  return acc;
}

// OSAA: the sums (before the offset comes off) for the calls pos[0..G-1] of
// a chunk. Call m stores its value at w[129 + m]; its window is the 129
// values ending there. The result always has a non-zero offset taken off,
// so a zero's sign never reaches it.
template <int G, int Step>
inline void ResamplerSums(const double* w, const int* pos, const V* c, V* r)
{
  constexpr int k0 = Step == 1 ? 0 : 1;
  const double* newer[G];
  const double* older[G];
  V acc[G];
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g)
  {
    newer[g] = w + 2 * (kAAHist + pos[g]);
    older[g] = w + 2 * (1 + pos[g]);
    acc[g] = _mm_mul_pd(c[k0], _mm_add_pd(Ld(newer[g] - 2 * k0), Ld(older[g] + 2 * k0)));
  }
  for (int k = k0 + Step; k < kAACentre; k += Step)
  {
    const V ck = c[k];
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
      acc[g] = _mm_add_pd(acc[g], _mm_mul_pd(ck, _mm_add_pd(Ld(newer[g] - 2 * k), Ld(older[g] + 2 * k))));
  }
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g)
    r[g] = _mm_add_pd(acc[g], _mm_mul_pd(c[kAACentre], Ld(w + 2 * (kAACentre + 1 + pos[g]))));
}

} // namespace halfband_detail

namespace halfband_detail {

// After sums that skipped the zero taps: a zero result may carry the other
// sign than the full sum gives, so it is done again with every term.
inline void RedoZeroDecimatorOutputs(const double* w, int n, const V* c, double* y)
{
  for (int m = 0; m < n; ++m)
  {
    const V r = Ld(y + 2 * m);
    if (_mm_movemask_pd(_mm_cmpeq_pd(r, _mm_setzero_pd())) != 0)
      DecimatorSums<1, 1>(w, m, c, y);
  }
}

} // namespace halfband_detail

// OSEQ: the outputs of n calls into y, (left, right) per call. w holds the
// 65 old values, then the pair (a, b) of each call. `sparse` may be true only
// when the taps at even distances from the centre are zero and the buffer
// holds no NaN or infinity (AllFinite); the sums then skip the zero taps.
inline void DecimatorOutputs(const double* w, int n, const V* c, bool sparse, double* y)
{
  int m = 0;
  if (!sparse)
  {
    for (; m + 4 <= n; m += 4)
      halfband_detail::DecimatorSums<4, 1>(w, m, c, y);
    for (; m < n; ++m)
      halfband_detail::DecimatorSums<1, 1>(w, m, c, y);
    return;
  }
  for (; m + 4 <= n; m += 4)
    halfband_detail::DecimatorSums<4, 2>(w, m, c, y);
  for (; m < n; ++m)
    halfband_detail::DecimatorSums<1, 2>(w, m, c, y);
  halfband_detail::RedoZeroDecimatorOutputs(w, n, c, y);
}

namespace halfband_detail {

// Resampler outputs y - offset at the calls pos[0..count-1], stored to
// dst + 2 * slot[j] (slot = pos when null).
template <int Step>
void ResamplerOutputsStep(const double* w, const int* pos, int count, const V* c, const double* offsets, double* dst,
                          const int* slot)
{
  int j = 0;
  for (; j + 4 <= count; j += 4)
  {
    V r[4];
    ResamplerSums<4, Step>(w, pos + j, c, r);
    for (int g = 0; g < 4; ++g)
    {
      const int m = pos[j + g];
      St(dst + 2 * (slot ? slot[j + g] : m), _mm_sub_pd(r[g], Ld(offsets + 2 * m)));
    }
  }
  for (; j < count; ++j)
  {
    V r[1];
    ResamplerSums<1, Step>(w, pos + j, c, r);
    const int m = pos[j];
    St(dst + 2 * (slot ? slot[j] : m), _mm_sub_pd(r[0], Ld(offsets + 2 * m)));
  }
}

// OSAA, a call whose window holds the same value k at every position an odd
// tap reads (ConstantWindowOutputs): the sum of those taps' terms, in the
// sums' order, and the call's result from it, the centre tap's term added
// and the call's offset taken off.
inline V ConstantWindowFixedPart(const V* c, V k)
{
  V fixed = _mm_mul_pd(c[1], _mm_add_pd(k, k));
  for (int t = 3; t < kAACentre; t += 2)
    fixed = _mm_add_pd(fixed, _mm_mul_pd(c[t], _mm_add_pd(k, k)));
  return fixed;
}

inline V ConstantWindowOutput(const double* w, int m, const V* c, V fixed, V offset)
{
  return _mm_sub_pd(_mm_add_pd(fixed, _mm_mul_pd(c[kAACentre], Ld(w + 2 * (kAACentre + 1 + m)))), offset);
}

} // namespace halfband_detail

// OSAA: y - offset at the calls pos[0..count-1], stored to dst + 2 * slot[j]
// (slot = pos when null). w holds the 129 old values, then the value each
// call stored (input plus its offset); offsets holds the offset of each call.
// `sparse` as above, and only with a non-zero offset.
inline void ResamplerOutputs(const double* w, const int* pos, int count, const V* c, bool sparse, const double* offsets,
                             double* dst, const int* slot)
{
  if (sparse)
    halfband_detail::ResamplerOutputsStep<2>(w, pos, count, c, offsets, dst, slot);
  else
    halfband_detail::ResamplerOutputsStep<1>(w, pos, count, c, offsets, dst, slot);
}

// OSAA with the sums that skip the zero taps: every call whose window holds
// one and the same non-zero value at each position an odd tap reads. With
// two sub-samples per sample those are the positions of the stuffed zeros
// of the calls that take a sample, and each holds the zero plus the same
// offset, so the sum over them is one fixed part, and the call's result is
// that part plus the centre tap's term, minus the call's offset. The
// condition is checked on the values themselves, position by position, so it
// holds whatever put them there: an odd factor anywhere in the window, a
// history cleared to zero or any other value breaks it and the call gets its
// full sum. The fixed part is accumulated in the sums' own order, and with a
// non-zero value, equal compares mean equal bits.
//
// Writes those calls' results (y - offset, to dst + 2 * m for call m) and
// the other calls, in order, to rest; returns how many those are. `sparse` as
// for ResamplerOutputs must hold.
inline int ConstantWindowOutputs(const double* w, int calls, const V* c, const double* offsets, double* dst, int* rest)
{
  constexpr int kNewest = OSAA::kHistory - 1; // call m's nearest odd position is frame kNewest + m
  // The value the first call's nearest odd position holds.
  const V k = Ld(w + 2 * kNewest);
  if (!NonZero(k))
  {
    for (int m = 0; m < calls; ++m)
      rest[m] = m;
    return calls;
  }
  const V fixed = halfband_detail::ConstantWindowFixedPart(c, k);
  // Call m's odd positions are the frames f = kNewest + m, f - 2, ..,
  // f - 126 = m + 2; they all hold k when the latest frame of f's parity up
  // to f that does not (bad[f % 2], -1 while there is none) lies below them.
  const auto differs = [&](int f) { return _mm_movemask_pd(_mm_cmpeq_pd(Ld(w + 2 * f), k)) != 3; };
  int bad[2] = {-1, -1};
  for (int f = 0; f < kNewest; ++f)
    if (differs(f))
      bad[f & 1] = f;
  int left = 0;
  for (int m = 0; m < calls; ++m)
  {
    const int f = kNewest + m;
    if (differs(f))
      bad[f & 1] = f;
    if (bad[f & 1] >= m + 2)
    {
      rest[left++] = m;
      continue;
    }
    St(dst + 2 * m, halfband_detail::ConstantWindowOutput(w, m, c, fixed, Ld(offsets + 2 * m)));
  }
  return left;
}

// True when no value among the first `frames` frames of a work buffer is
// NaN or infinite: x - x is +0 (all bits clear) for every finite x and NaN
// otherwise, so or-ing those together leaves zero only if all are finite.
inline bool AllFinite(const double* w, int frames)
{
  V acc0 = _mm_setzero_pd();
  V acc1 = _mm_setzero_pd();
  int t = 0;
  for (; t + 2 <= frames; t += 2)
  {
    const V x0 = Ld(w + 2 * t);
    const V x1 = Ld(w + 2 * t + 2);
    acc0 = _mm_or_pd(acc0, _mm_sub_pd(x0, x0));
    acc1 = _mm_or_pd(acc1, _mm_sub_pd(x1, x1));
  }
  if (t < frames)
  {
    const V x = Ld(w + 2 * t);
    acc0 = _mm_or_pd(acc0, _mm_sub_pd(x, x));
  }
  const V acc = _mm_or_pd(acc0, acc1);
  return _mm_movemask_pd(_mm_cmpeq_pd(acc, _mm_setzero_pd())) == 3;
}

} // namespace velmora::dsp
