// Only the functions marked AVX2 below use AVX2 instructions; whatever else
// this file compiles (the baseline sums it falls back on for a lone call, and
// everything inline it includes) stays baseline code.

#include "dsp/HalfBandBlocksAvx2.h"

#include <immintrin.h>

#include "dsp/HalfBandBlocks.h"
#include "dsp/PreampScratch.h"

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace velmora::dsp {
namespace {

using halfband_detail::kAACentre;
using halfband_detail::kAAHist;
using halfband_detail::kEQCentre;
using halfband_detail::kEQHist;

using W = __m256d; // (left, right) of one call, then of another

VELMORA_AVX2 inline W Join(const double* first, const double* second)
{
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(first)), _mm_loadu_pd(second), 1);
}

VELMORA_AVX2 inline W Both(const V& pair)
{
  return _mm256_broadcast_pd(&pair);
}

VELMORA_AVX2 inline W Add(W a, W b)
{
  return _mm256_add_pd(a, b);
}
VELMORA_AVX2 inline W Mul(W a, W b)
{
  return _mm256_mul_pd(a, b);
}

// OSEQ: the sums for calls m0 .. m0+2P-1; register p holds calls m0+2p and
// m0+2p+1. The terms and their order are those of DecimatorSums.
template <int P, int Step>
VELMORA_AVX2 inline void DecimatorSums(const double* w, int m0, const V* c, double* y)
{
  constexpr int k0 = Step == 1 ? 0 : 1;
  const double* newer[P];
  const double* older[P];
  W acc[P];
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p)
  {
    const int m = m0 + 2 * p;
    newer[p] = w + 2 * (kEQHist + 2 * m);
    older[p] = w + 2 * (1 + 2 * m);
    acc[p] = Mul(Both(c[k0]),
                 Add(Join(newer[p] - 2 * k0, newer[p] + 4 - 2 * k0), Join(older[p] + 2 * k0, older[p] + 4 + 2 * k0)));
  }
  for (int k = k0 + Step; k < kEQCentre; k += Step)
  {
    const W ck = Both(c[k]);
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p)
      acc[p] =
        Add(acc[p],
            Mul(ck, Add(Join(newer[p] - 2 * k, newer[p] + 4 - 2 * k), Join(older[p] + 2 * k, older[p] + 4 + 2 * k))));
  }
  const W centre = Both(c[kEQCentre]);
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p)
  {
    const int m = m0 + 2 * p;
    const double* mid = w + 2 * (kEQCentre + 1 + 2 * m);
    const W r = Add(Mul(centre, Join(mid, mid + 4)), acc[p]);
    _mm256_storeu_pd(y + 2 * m, Add(r, r));
  }
}

template <int Step>
VELMORA_AVX2 void DecimatorOutputsStep(const double* w, int n, const V* c, double* y)
{
  int m = 0;
  for (; m + 8 <= n; m += 8)
    DecimatorSums<4, Step>(w, m, c, y);
  for (; m + 2 <= n; m += 2)
    DecimatorSums<1, Step>(w, m, c, y);
  for (; m < n; ++m)
    halfband_detail::DecimatorSums<1, Step>(w, m, c, y);
}

// OSAA: the sums (before the offset comes off) for calls pos[0..2P-1];
// register p holds pos[2p] and pos[2p+1]. Terms and order as ResamplerSums.
template <int P, int Step>
VELMORA_AVX2 inline void ResamplerSums(const double* w, const int* pos, const V* c, W* r)
{
  constexpr int k0 = Step == 1 ? 0 : 1;
  const double* newer[2 * P];
  const double* older[2 * P];
  W acc[P];
#pragma GCC unroll 16
  for (int g = 0; g < 2 * P; ++g)
  {
    newer[g] = w + 2 * (kAAHist + pos[g]);
    older[g] = w + 2 * (1 + pos[g]);
  }
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p)
    acc[p] = Mul(Both(c[k0]), Add(Join(newer[2 * p] - 2 * k0, newer[2 * p + 1] - 2 * k0),
                                  Join(older[2 * p] + 2 * k0, older[2 * p + 1] + 2 * k0)));
  for (int k = k0 + Step; k < kAACentre; k += Step)
  {
    const W ck = Both(c[k]);
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p)
      acc[p] = Add(acc[p], Mul(ck, Add(Join(newer[2 * p] - 2 * k, newer[2 * p + 1] - 2 * k),
                                       Join(older[2 * p] + 2 * k, older[2 * p + 1] + 2 * k))));
  }
  const W centre = Both(c[kAACentre]);
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p)
    r[p] =
      Add(acc[p], Mul(centre, Join(w + 2 * (kAACentre + 1 + pos[2 * p]), w + 2 * (kAACentre + 1 + pos[2 * p + 1]))));
}

template <int P, int Step>
VELMORA_AVX2 inline void ResamplerGroup(const double* w, const int* pos, const int* slot, const V* c,
                                        const double* offsets, double* dst)
{
  W r[P];
  ResamplerSums<P, Step>(w, pos, c, r);
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p)
  {
    const int a = pos[2 * p];
    const int b = pos[2 * p + 1];
    const W out = _mm256_sub_pd(r[p], Join(offsets + 2 * a, offsets + 2 * b));
    _mm_storeu_pd(dst + 2 * (slot ? slot[2 * p] : a), _mm256_castpd256_pd128(out));
    _mm_storeu_pd(dst + 2 * (slot ? slot[2 * p + 1] : b), _mm256_extractf128_pd(out, 1));
  }
}

template <int Step>
VELMORA_AVX2 void ResamplerOutputsStep(const double* w, const int* pos, int count, const V* c, const double* offsets,
                                       double* dst, const int* slot)
{
  int j = 0;
  for (; j + 8 <= count; j += 8)
    ResamplerGroup<4, Step>(w, pos + j, slot ? slot + j : nullptr, c, offsets, dst);
  for (; j + 2 <= count; j += 2)
    ResamplerGroup<1, Step>(w, pos + j, slot ? slot + j : nullptr, c, offsets, dst);
  if (j < count)
    halfband_detail::ResamplerOutputsStep<Step>(w, pos + j, count - j, c, offsets, dst, slot ? slot + j : nullptr);
}

// The sums that skip the zero taps read, for a call, only the values at odd
// distances from its newest one: every other frame. Split by frame parity,
// the values two calls read that are two frames apart lie next to each
// other, so one load fetches a term for both. cls[p] holds frames 2q + p.
constexpr int kMaxFrames = kAAHist + kPreampChunkEvals;
constexpr int kClassFrames = kMaxFrames / 2 + 1;

// The sums for the call pairs (a[i], a[i] + 2), i < P; register i holds
// both. Terms and order as ResamplerSums with Step 2. Call m's values are
// in the class of its own parity p: for odd k = 2h + 1 the frames
// kAAHist + m - k and 1 + m + k, at class index (128 + m - p) / 2 - h and
// (2 + m - p) / 2 + h; its centre, frame kAACentre + 1 + m, is in the other
// class at index (64 + m + p) / 2.
template <int P>
VELMORA_AVX2 inline void PairedSums(const double* const cls[2], const int* a, const V* c, W* r)
{
  const double* newer[P];
  const double* older[P];
  const double* mid[P];
#pragma GCC unroll 8
  for (int i = 0; i < P; ++i)
  {
    const int m = a[i];
    const int p = m & 1;
    newer[i] = cls[p] + 2 * ((128 + m - p) / 2);
    older[i] = cls[p] + 2 * ((2 + m - p) / 2);
    mid[i] = cls[1 - p] + 2 * ((64 + m + p) / 2);
  }
  W acc[P];
#pragma GCC unroll 8
  for (int i = 0; i < P; ++i)
    acc[i] = Mul(Both(c[1]), Add(_mm256_loadu_pd(newer[i]), _mm256_loadu_pd(older[i])));
  for (int h = 1; 2 * h + 1 < kAACentre; ++h)
  {
    const W ck = Both(c[2 * h + 1]);
#pragma GCC unroll 8
    for (int i = 0; i < P; ++i)
      acc[i] = Add(acc[i], Mul(ck, Add(_mm256_loadu_pd(newer[i] - 2 * h), _mm256_loadu_pd(older[i] + 2 * h))));
  }
  const W centre = Both(c[kAACentre]);
#pragma GCC unroll 8
  for (int i = 0; i < P; ++i)
    r[i] = Add(acc[i], Mul(centre, _mm256_loadu_pd(mid[i])));
}

// PairedSums for the P pairs (m0 + 4i, m0 + 4i + 2): the calls m0, m0 + 2,
// .., m0 + 4P - 2 of one parity, as the calls of one sub-sample position
// come with two per sample. Pair i reads its newer values at class index
// N + 2i - h, so pair i + 1 reads at tap h + 2 the vector pair i read at
// tap h: the newer vectors are loaded once and passed on, a window per
// parity of h (win[q][i] holds pair i's vector of the last tap h with
// h % 2 == q). Terms and order as PairedSums.
template <int P>
VELMORA_AVX2 inline void RegularPairedSums(const double* const cls[2], int m0, const V* c, W* r)
{
  const int p = m0 & 1;
  const double* newer = cls[p] + 2 * ((128 + m0 - p) / 2);  // pair i, tap h: newer + 4i - 2h
  const double* older = cls[p] + 2 * ((2 + m0 - p) / 2);    // pair i, tap h: older + 4i + 2h
  const double* mid = cls[1 - p] + 2 * ((64 + m0 + p) / 2); // pair i: mid + 4i
  W win[2][P];
  W acc[P];
  {
    const W c1 = Both(c[1]);
    const W c3 = Both(c[3]);
#pragma GCC unroll 8
    for (int i = 0; i < P; ++i)
    {
      win[0][i] = _mm256_loadu_pd(newer + 4 * i);
      win[1][i] = _mm256_loadu_pd(newer + 4 * i - 2);
      acc[i] = Mul(c1, Add(win[0][i], _mm256_loadu_pd(older + 4 * i)));
      acc[i] = Add(acc[i], Mul(c3, Add(win[1][i], _mm256_loadu_pd(older + 4 * i + 2))));
    }
  }
  for (int h = 2; 2 * h + 1 < kAACentre; h += 2)
  {
#pragma GCC unroll 2
    for (int q = 0; q < 2; ++q)
    {
      const int t = h + q;
#pragma GCC unroll 8
      for (int i = P - 1; i > 0; --i)
        win[q][i] = win[q][i - 1];
      win[q][0] = _mm256_loadu_pd(newer - 2 * t);
      const W ck = Both(c[2 * t + 1]);
#pragma GCC unroll 8
      for (int i = 0; i < P; ++i)
        acc[i] = Add(acc[i], Mul(ck, Add(win[q][i], _mm256_loadu_pd(older + 4 * i + 2 * t))));
    }
  }
  const W centre = Both(c[kAACentre]);
#pragma GCC unroll 8
  for (int i = 0; i < P; ++i)
    r[i] = Add(acc[i], Mul(centre, _mm256_loadu_pd(mid + 4 * i)));
}

template <int P>
VELMORA_AVX2 inline void PairedGroup(const double* const cls[2], const int* a, const int* aSlot, const int* bSlot,
                                     const V* c, const double* offsets, double* dst)
{
  W r[P];
  PairedSums<P>(cls, a, c, r);
#pragma GCC unroll 8
  for (int i = 0; i < P; ++i)
  {
    const int m = a[i];
    const W out = _mm256_sub_pd(r[i], Join(offsets + 2 * m, offsets + 2 * (m + 2)));
    _mm_storeu_pd(dst + 2 * aSlot[i], _mm256_castpd256_pd128(out));
    _mm_storeu_pd(dst + 2 * bSlot[i], _mm256_extractf128_pd(out, 1));
  }
}

// The calls pos[0] + 2j, j < kRegularCalls: four pairs of RegularPairedSums.
constexpr int kRegularCalls = 8;

inline bool Regular(const int* pos)
{
  bool regular = true;
  for (int j = 1; j < kRegularCalls; ++j)
    regular &= pos[j] == pos[0] + 2 * j;
  return regular;
}

// Those calls' results, call pos[0] + 2j to dst + 2 * at[j].
VELMORA_AVX2 inline void RegularGroup(const double* const cls[2], int m0, const int* at, const V* c,
                                      const double* offsets, double* dst)
{
  constexpr int P = kRegularCalls / 2;
  W r[P];
  RegularPairedSums<P>(cls, m0, c, r);
#pragma GCC unroll 8
  for (int i = 0; i < P; ++i)
  {
    const int m = m0 + 4 * i;
    const W out = _mm256_sub_pd(r[i], Join(offsets + 2 * m, offsets + 2 * (m + 2)));
    _mm_storeu_pd(dst + 2 * at[2 * i], _mm256_castpd256_pd128(out));
    _mm_storeu_pd(dst + 2 * at[2 * i + 1], _mm256_extractf128_pd(out, 1));
  }
}

// ResamplerOutputs with Step 2 for calls that come two frames apart (the
// calls of one sub-sample position with two per sample); any other call
// gets the sums of ResamplerOutputsStep.
VELMORA_AVX2 void SparseResamplerOutputs(const double* w, const int* pos, int count, const V* c, const double* offsets,
                                         double* dst, const int* slot)
{
  if (count == 0)
    return;
  double split[2][2 * kClassFrames]; // the second row starts 16 bytes off a 32-byte line
  const int frames = kAAHist + pos[count - 1] + 1;
  // Four frames at a time: frames f, f + 2 to class 0 and f + 1, f + 3 to
  // class 1, at index f / 2.
  int f = 0;
  for (; f + 4 <= frames; f += 4)
  {
    const W a = _mm256_loadu_pd(w + 2 * f);
    const W b = _mm256_loadu_pd(w + 2 * f + 4);
    _mm256_storeu_pd(split[0] + f, _mm256_permute2f128_pd(a, b, 0x20));
    _mm256_storeu_pd(split[1] + f, _mm256_permute2f128_pd(a, b, 0x31));
  }
  for (; f < frames; ++f)
    _mm_storeu_pd(split[f & 1] + 2 * (f >> 1), _mm_loadu_pd(w + 2 * f));
  const double* const cls[2] = {split[0], split[1]};

  int a[kPreampChunkEvals / 2], aSlot[kPreampChunkEvals / 2], bSlot[kPreampChunkEvals / 2];
  int single[kPreampChunkEvals], singleSlot[kPreampChunkEvals];
  int pairs = 0, singles = 0;
  for (int j = 0; j < count;)
  {
    const int m = pos[j];
    if (j + kRegularCalls <= count && Regular(pos + j))
    {
      RegularGroup(cls, m, slot ? slot + j : pos + j, c, offsets, dst);
      j += kRegularCalls;
      continue;
    }
    if (j + 1 < count && pos[j + 1] == m + 2)
    {
      a[pairs] = m;
      aSlot[pairs] = slot ? slot[j] : m;
      bSlot[pairs] = slot ? slot[j + 1] : m + 2;
      ++pairs;
      j += 2;
    }
    else
    {
      single[singles] = m;
      singleSlot[singles] = slot ? slot[j] : m;
      ++singles;
      ++j;
    }
  }
  int i = 0;
  for (; i + 4 <= pairs; i += 4)
    PairedGroup<4>(cls, a + i, aSlot + i, bSlot + i, c, offsets, dst);
  for (; i < pairs; ++i)
    PairedGroup<1>(cls, a + i, aSlot + i, bSlot + i, c, offsets, dst);
  halfband_detail::ResamplerOutputsStep<2>(w, single, singles, c, offsets, dst, singleSlot);
}

} // namespace

VELMORA_AVX2 void DecimatorOutputsAvx2(const double* w, int n, const V* c, bool sparse, double* y)
{
  if (!sparse)
  {
    DecimatorOutputsStep<1>(w, n, c, y);
    return;
  }
  DecimatorOutputsStep<2>(w, n, c, y);
  halfband_detail::RedoZeroDecimatorOutputs(w, n, c, y);
}

VELMORA_AVX2 void ResamplerOutputsAvx2(const double* w, const int* pos, int count, const V* c, bool sparse,
                                       const double* offsets, double* dst, const int* slot)
{
  if (sparse)
    SparseResamplerOutputs(w, pos, count, c, offsets, dst, slot);
  else
    ResamplerOutputsStep<1>(w, pos, count, c, offsets, dst, slot);
}

} // namespace velmora::dsp
