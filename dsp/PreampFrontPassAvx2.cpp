// The front pass with AVX2: one 256-bit register holds the high-pass records
// (low half: left, right) and the low-pass records (high half), and each
// step of it steps both filters. The low-pass runs a frame behind: at frame
// i the register takes the high-pass input of frame i and the low-pass
// input of frame i - 1, the high-pass output of frame i - 1, which is ready
// by then; so the two recursions stay as independent as they are apart.
// Every lane does the operations of SVF::process in its order. Only the
// function marked AVX2 uses AVX2 instructions; what it inlines from the
// headers is compiled with it.

#include <immintrin.h>

#include "dsp/PreampFrontPass.h"

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace velmora::dsp {
namespace {

using W = __m256d; // high-pass (left, right), low-pass (left, right)

VELMORA_AVX2 inline W Quad(double hpL, double hpR, double lpL, double lpR)
{
  return _mm256_set_pd(lpR, lpL, hpR, hpL);
}

// Low half from a, high half from b.
VELMORA_AVX2 inline W Halves(V a, V b)
{
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(a), b, 1);
}

VELMORA_AVX2 inline V Low(W w)
{
  return _mm256_castpd256_pd128(w);
}
VELMORA_AVX2 inline V High(W w)
{
  return _mm256_extractf128_pd(w, 1);
}

struct TwoFilters
{
  W a1, a2, a3, m0, m1, m2;
  W ic1eq, ic2eq, band, low, diff;

#define VELMORA_FIELD(x) Quad(hp[0]->x, hp[1]->x, lp[0]->x, lp[1]->x)
  VELMORA_AVX2 TwoFilters(SVF* const hp[2], SVF* const lp[2])
    : a1(VELMORA_FIELD(a1)), a2(VELMORA_FIELD(a2)), a3(VELMORA_FIELD(a3)), m0(VELMORA_FIELD(m0)), m1(VELMORA_FIELD(m1)),
      m2(VELMORA_FIELD(m2)), ic1eq(VELMORA_FIELD(ic1eq)), ic2eq(VELMORA_FIELD(ic2eq)), band(VELMORA_FIELD(band)),
      low(VELMORA_FIELD(low)), diff(VELMORA_FIELD(diff))
  {
  }
#undef VELMORA_FIELD

  VELMORA_AVX2 W Step(W x)
  {
    W y;
    SvfStepInto(*this, x, y);
    return y;
  }

  // The states of one half (0: high-pass, 1: low-pass) back to those of `from`.
  template <int Half>
  VELMORA_AVX2 void KeepHalf(const TwoFilters& from)
  {
    constexpr int mask = Half == 0 ? 0x3 : 0xC;
    ic1eq = _mm256_blend_pd(ic1eq, from.ic1eq, mask);
    ic2eq = _mm256_blend_pd(ic2eq, from.ic2eq, mask);
    band = _mm256_blend_pd(band, from.band, mask);
    low = _mm256_blend_pd(low, from.low, mask);
    diff = _mm256_blend_pd(diff, from.diff, mask);
  }

  VELMORA_AVX2 void Store(SVF* const hp[2], SVF* const lp[2]) const
  {
    alignas(32) double v[5][4];
    _mm256_store_pd(v[0], ic1eq);
    _mm256_store_pd(v[1], ic2eq);
    _mm256_store_pd(v[2], band);
    _mm256_store_pd(v[3], low);
    _mm256_store_pd(v[4], diff);
    SVF* const f[4] = {hp[0], hp[1], lp[0], lp[1]};
    for (int k = 0; k < 4; ++k)
    {
      f[k]->ic1eq = v[0][k];
      f[k]->ic2eq = v[1][k];
      f[k]->band = v[2][k];
      f[k]->low = v[3][k];
      f[k]->diff = v[4][k];
    }
  }
};

// FrontInputs (PreampFrontPass.h) four frames at a time: each channel's four
// samples sanitized as SanitizedInputs does, less the offsets, times the
// gains, x = gain * (input - d) as FrontInput takes it, then interleaved
// into frames. The frames past the last multiple of four go one at a time.
VELMORA_AVX2 inline void FrontInputsAvx2(const PreampFrontChunk& f, double* x)
{
  const W sign = _mm256_set1_pd(-0.0);
  const W largest = _mm256_set1_pd(std::numeric_limits<double>::max());
  const auto channel = [&](const double* in, W d, W gain) __attribute__((target("avx2"), always_inline))
  {
    const W v = _mm256_loadu_pd(in);
    const W kept = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, v), largest, _CMP_LE_OS), v);
    return _mm256_mul_pd(gain, _mm256_sub_pd(kept, d));
  };
  int i = 0;
  for (; i + 4 <= f.frames; i += 4)
  {
    const W d = _mm256_loadu_pd(f.d + i);
    const W gain = _mm256_loadu_pd(f.gainIn + i);
    const W l = channel(f.in[0] + i, d, gain); // frames i .. i + 3, left
    const W r = channel(f.in[1] + i, d, gain);
    const W even = _mm256_unpacklo_pd(l, r); // frames i and i + 2
    const W odd = _mm256_unpackhi_pd(l, r);  // frames i + 1 and i + 3
    _mm256_storeu_pd(x + 2 * i, _mm256_permute2f128_pd(even, odd, 0x20));
    _mm256_storeu_pd(x + 2 * i + 4, _mm256_permute2f128_pd(even, odd, 0x31));
  }
  for (; i < f.frames; ++i)
    St(x + 2 * i, FrontInput(f, i));
}

// The decimator and the shelf behind the filters, as FrontTail runs them
// (PreampFrontPass.h) but with two calls' sums in one register. The sums
// that skip the zero taps read only the second value of each input pair
// (the low-pass output at the stuffed zero), so those are copied into a
// buffer of their own, frame after frame, where the values two neighbouring
// calls read at a tap lie side by side. Calls pair up as (m - 1, m) for odd
// m; a pair starts at frame m, when its newest term (the second value of
// call m - 1) has been there a frame, runs its sixteen terms four at a time
// over four frames and hands its outputs to the shelf, which steps call
// m - 5 at frame m. Each lane adds the terms of DecimatorSums in its order.
class PairedFrontTail
{
public:
  static constexpr int kDepth = 5;  // frames after the last call until its shelf step
  static constexpr int kOlder = 32; // second values before call 0 that the sums read

  static constexpr int kSecondValues = 2 * (kOlder + kPreampChunkFrames + 1);

  // second: scratch memory for kSecondValues doubles; taps: for the taps of
  // both calls of a pair, OSEQ::kTaps registers' worth.
  VELMORA_AVX2 PairedFrontTail(const PreampFrontChunk& f, double* second, W* taps)
    : f_(f), second_(second), taps_(taps), pre_(f.preShelf)
  {
    for (int k = 0; k < OSEQ::kTaps; ++k)
      taps[k] = _mm256_broadcast_pd(f.c + k);
    // The history's second values: that of call j (j < 0) is at 66 + 2j.
    for (int j = -kOlder; j < 0; ++j)
      St(Second(j), Ld(f.dec + 2 * (OSEQ::kHistory + 1 + 2 * j)));
  }

  // The second value of call j, written as it is made.
  VELMORA_AVX2 double* Second(int j) const { return second_ + 2 * (kOlder + j); }

  // Frame m, from 0 to frames + kDepth - 1, once the second value of call
  // m is in place (Second(m)). Steady: 5 <= m < frames - 1, and odd tells
  // whether m is, so that no step needs checking.
  template <bool Steady = false>
  [[gnu::always_inline]] VELMORA_AVX2 void Advance(int m, bool odd)
  {
    const int n = f_.frames;
    if (Steady || (m >= 5 && m - 5 < n))
      St(f_.y + 2 * (m - 5), pre_.Step(Ld(f_.y + 2 * (m - 5))));
    if (odd)
    {
      if (Steady || (m >= 3 && m - 3 < n))
        older_ = Terms<17, 25>(m - 3, newer_);
      if (Steady || m - 1 < n)
        newer_ = Terms<1, 9>(m - 1, newer_);
    }
    else
    {
      if (Steady || (m >= 4 && m - 4 < n))
        Finish<Steady>(m - 4, Terms<25, 33>(m - 4, older_));
      if (Steady || (m >= 2 && m - 2 < n))
        newer_ = Terms<9, 17>(m - 2, newer_);
    }
  }

  [[gnu::always_inline]] VELMORA_AVX2 void Advance(int m) { Advance(m, m % 2 == 1); }

  [[gnu::always_inline]] VELMORA_AVX2 void Drain()
  {
    for (int m = f_.frames; m < f_.frames + kDepth; ++m)
      Advance(m);
  }

  VELMORA_AVX2 void StoreShelf() const { pre_.Store(f_.preShelf); }

private:
  // The odd taps k = K0, K0 + 2, .. below K1 for calls m0 and m0 + 1; call m
  // reads at tap k the second values of calls m - (k + 1) / 2 and
  // m - (65 - k) / 2. K0 = 1 starts the sums.
  template <int K0, int K1>
  [[gnu::always_inline]] VELMORA_AVX2 W Terms(int m0, W acc)
  {
    int k = K0;
    if constexpr (K0 == 1)
    {
      acc = _mm256_mul_pd(taps_[1], _mm256_add_pd(_mm256_loadu_pd(Second(m0 - 1)), _mm256_loadu_pd(Second(m0 - 32))));
      k = 3;
    }
#pragma GCC unroll 16
    for (; k < K1; k += 2)
      acc = _mm256_add_pd(acc, _mm256_mul_pd(taps_[k], _mm256_add_pd(_mm256_loadu_pd(Second(m0 - (k + 1) / 2)),
                                                                     _mm256_loadu_pd(Second(m0 - (65 - k) / 2)))));
    return acc;
  }

  // The outputs of calls m0 and m0 + 1 (if it is in the chunk) from their
  // sums: centre term first, then doubled, as DecimatorSums ends them. A
  // zero is done again with every term.
  template <bool Steady = false>
  [[gnu::always_inline]] VELMORA_AVX2 void Finish(int m0, W acc)
  {
    constexpr int centre = halfband_detail::kEQCentre;
    const double* mid = f_.dec + 2 * (centre + 1 + 2 * m0);
    const W a = _mm256_insertf128_pd(_mm256_castpd128_pd256(Ld(mid)), Ld(mid + 4), 1);
    const W r = _mm256_add_pd(_mm256_mul_pd(taps_[centre], a), acc);
    const W y = _mm256_add_pd(r, r);
    St(f_.y + 2 * m0, Low(y));
    const bool both = Steady || m0 + 1 < f_.frames;
    if (both)
      St(f_.y + 2 * (m0 + 1), High(y));
    const int zeros = _mm256_movemask_pd(_mm256_cmp_pd(y, _mm256_setzero_pd(), _CMP_EQ_OQ));
    if (zeros != 0)
    {
      if (zeros & 0x3)
        halfband_detail::DecimatorSums<1, 1>(f_.dec, m0, f_.c, f_.y);
      if ((zeros & 0xC) && both)
        halfband_detail::DecimatorSums<1, 1>(f_.dec, m0 + 1, f_.c, f_.y);
    }
  }

  const PreampFrontChunk& f_;
  double* const second_;
  const W* const taps_;
  SvfLanes pre_;
  W newer_ = _mm256_setzero_pd(); // the pair started last, after its first or second run
  W older_ = _mm256_setzero_pd(); // the pair before it, after its third run
};

} // namespace

VELMORA_AVX2 bool PreampFrontPassAvx2(const PreampFrontChunk& f)
{
  const int n = f.frames;
  if (n == 0 || !f.tapsSparse)
    return PreampFrontPass(f);
  TwoFilters both(f.hpf, f.lpf);
  alignas(32) double second[PairedFrontTail::kSecondValues];
  W taps[OSEQ::kTaps];
  PairedFrontTail tail(f, second, taps);
  const V zero = _mm_setzero_pd();
  double* const dst = f.dec + 2 * OSEQ::kHistory;
  alignas(32) double x[2 * kPreampChunkFrames];
  FrontInputsAvx2(f, x);

  // Frame 0: the high-pass only.
  V h0, h1;
  {
    const TwoFilters before = both;
    h0 = Low(both.Step(Halves(Ld(x), zero)));
    h1 = Low(both.Step(Halves(zero, zero)));
    both.KeepHalf<1>(before);
  }
  // Frame i of the high-pass, frame i - 1 of the low-pass and the rest of
  // the chain at frame i - 1: first up to the tail's steady frames, then two
  // frames at a time while both are steady, then the rest but the last.
  const auto frame = [&](int i, bool last) __attribute__((target("avx2"), always_inline))
  {
    const TwoFilters before = both;
    const W a = both.Step(Halves(last ? zero : Ld(x + 2 * i), h0));
    const W b = both.Step(Halves(zero, h1));
    if (last)
      both.KeepHalf<0>(before);
    const V l0 = High(a);
    const V l1 = High(b);
    h0 = Low(a);
    h1 = Low(b);
    const int m = i - 1;
    St(dst + 4 * m, l0);
    St(dst + 4 * m + 2, l1);
    St(tail.Second(m), l1);
  };
  int i = 1;
  for (; i < n && i <= 6; ++i)
  {
    frame(i, false);
    tail.Advance(i - 1);
  }
  // Here i - 1 = 6 (even) unless the chunk is that short.
  for (; i + 1 < n; i += 2)
  {
    frame(i, false);
    tail.Advance<true>(i - 1, false);
    frame(i + 1, false);
    tail.Advance<true>(i, true);
  }
  for (; i < n; ++i)
  {
    frame(i, false);
    tail.Advance(i - 1);
  }
  frame(n, true);
  tail.Advance(n - 1);
  tail.Drain();
  both.Store(f.hpf, f.lpf);
  if (FrontRedoNeeded(f))
    return true;
  tail.StoreShelf();
  return false;
}

} // namespace velmora::dsp
