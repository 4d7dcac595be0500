#pragma once
// The front of the chain over a chunk's frames in one pass, so that the
// recursions overlap: input gain on the input less its denormal offset,
// high-pass and low-pass at twice the rate on the input followed by a zero
// (their output pairs go straight into the decimator's work buffer), the
// decimator's output as soon as its newest input is there, and the
// pre-emphasis shelf on it. One form per instruction set path; both give
// the bits of the per-sample reading.

#include <limits>

#include "dsp/HalfBandBlocks.h"
#include "dsp/Lanes.h"
#include "dsp/PreampScratch.h"
#include "dsp/SvfLanes.h"

namespace velmora::dsp {

struct PreampFrontChunk
{
  const double* in[2];  // the chunk's input, left and right
  const double* gainIn; // mode gain of each frame
  const double* d;      // denormal offset of each frame
  int frames;
  SVF* hpf[2];
  SVF* lpf[2];
  SVF* preShelf[2];
  double* dec;        // decimator work buffer, its history loaded
  const V* c;         // decimator taps
  bool tapsSparse;    // the sums may skip the zero taps (LoadCoefficients)
  bool historyFinite; // the history in dec holds no NaN or infinity
  double* y;          // out: the pre-shelf output of each frame
};

// The decimator and the pre-emphasis shelf behind the high- and low-pass,
// software pipelined. A decimator sum is a chain of sixteen dependent adds;
// started and finished in one frame it would hold up the frames behind it,
// so each call's sum that skips the zero taps (the odd k and the centre)
// runs in four runs of four terms over four frames, and the shelf takes
// its output a frame after that. Frame m carries on the sums of calls m,
// m - 1, m - 2 and m - 3 and steps the shelf at m - 4; none of them waits
// on the filters' newest values: call m's newest term is the second value
// of call m - 1. A zero output may carry the other sign than the full sum
// gives, so it is done again with every term. Without the zero taps to skip
// each call takes its full sum and the shelf at once.
class FrontTail
{
public:
  static constexpr int kDepth = 4; // frames from a call's first run to its shelf step

  explicit FrontTail(const PreampFrontChunk& f) : f_(f), pre_(f.preShelf) {}

  // Frame m, from 0 to frames + kDepth - 1; from `frames` on only the
  // pipeline drains. Call m's input pair must be in the work buffer by
  // frame m (the sums that skip the zero taps read it only from m + 1).
  // Steady: the sums skip the zero taps and kDepth <= m < frames, so that no
  // step needs checking.
  template <bool Steady = false>
  [[gnu::always_inline]] void Advance(int m)
  {
    using namespace halfband_detail;
    const int n = f_.frames;
    if (!Steady && !f_.tapsSparse)
    {
      if (m < n)
      {
        DecimatorSums<1, 1>(f_.dec, m, f_.c, f_.y);
        St(f_.y + 2 * m, pre_.Step(Ld(f_.y + 2 * m)));
      }
      return;
    }
    if (Steady || (m >= 4 && m - 4 < n))
      St(f_.y + 2 * (m - 4), pre_.Step(ready_));
    if (Steady || (m >= 3 && m - 3 < n))
    {
      const int call = m - 3;
      ready_ = DecimatorOutputFromSum(f_.dec, call, f_.c, DecimatorOddTerms<25, 33>(f_.dec, call, f_.c, run2_));
      if (!NonZero(ready_))
      {
        DecimatorSums<1, 1>(f_.dec, call, f_.c, f_.y);
        ready_ = Ld(f_.y + 2 * call);
      }
    }
    if (Steady || (m >= 2 && m - 2 < n))
      run2_ = DecimatorOddTerms<17, 25>(f_.dec, m - 2, f_.c, run1_);
    if (Steady || (m >= 1 && m - 1 < n))
      run1_ = DecimatorOddTerms<9, 17>(f_.dec, m - 1, f_.c, run0_);
    if (Steady || m < n)
      run0_ = DecimatorOddTerms<1, 9>(f_.dec, m, f_.c, run0_);
  }

  // After the last frame: the rest of the pipeline.
  [[gnu::always_inline]] void Drain()
  {
    for (int m = f_.frames; m < f_.frames + kDepth; ++m)
      Advance(m);
  }

  void StoreShelf() const { pre_.Store(f_.preShelf); }

private:
  const PreampFrontChunk& f_;
  SvfLanes pre_;
  V run0_ = _mm_setzero_pd();  // call m's sum after its first run
  V run1_ = _mm_setzero_pd();  // call m - 1's after its second
  V run2_ = _mm_setzero_pd();  // call m - 2's after its third
  V ready_ = _mm_setzero_pd(); // call m - 3's output, for the shelf
};

// SanitizeInput (PreampBlock.h) on both channels' samples at frame i: a
// value whose magnitude is at most the largest double (false for NaN) is
// kept bit for bit, any other becomes +0.
inline V SanitizedInputs(const double* const in[2], int i)
{
  const V x = _mm_loadh_pd(_mm_load_sd(in[0] + i), in[1] + i);
  const V magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  return _mm_and_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(std::numeric_limits<double>::max())), x);
}

// The filters' input at frame i.
inline V FrontInput(const PreampFrontChunk& f, int i)
{
  return _mm_mul_pd(Splat(f.gainIn[i]), _mm_sub_pd(SanitizedInputs(f.in, i), Splat(f.d[i])));
}

// The filters' inputs of all the chunk's frames, ahead of the filters' loop
// so that it carries none of that work: kPreampChunkFrames frames' worth.
// The AVX2 pass takes them four frames at a time (FrontInputsAvx2).
inline void FrontInputs(const PreampFrontChunk& f, double* x)
{
  for (int i = 0; i < f.frames; ++i)
    St(x + 2 * i, FrontInput(f, i));
}

// Whether the decimator and the shelf must run again with every term: the
// sums skipped the zero taps and the window was not finite after all (the
// history, or the chunk's new values in the work buffer).
inline bool FrontRedoNeeded(const PreampFrontChunk& f)
{
  return f.tapsSparse && !(f.historyFinite && AllFinite(f.dec + 2 * OSEQ::kHistory, 2 * f.frames));
}

// Runs the pass and writes the filter states back, but for the shelf's when
// the decimator and the shelf must run again; returns whether they must.
inline bool PreampFrontPass(const PreampFrontChunk& f)
{
  SvfLanes hp(f.hpf), lp(f.lpf);
  FrontTail tail(f);
  const V zero = _mm_setzero_pd();
  double* const dst = f.dec + 2 * OSEQ::kHistory;
  double x[2 * kPreampChunkFrames];
  FrontInputs(f, x);
  const auto frame = [&](int i) __attribute__((always_inline))
  {
    const V h0 = hp.Step(Ld(x + 2 * i));
    const V h1 = hp.Step(zero);
    const V l0 = lp.Step(h0);
    const V l1 = lp.Step(h1);
    St(dst + 4 * i, l0);
    St(dst + 4 * i + 2, l1);
  };
  // The frames before the tail is steady, then the steady ones.
  const int steadyFrom = f.tapsSparse ? FrontTail::kDepth : f.frames;
  int i = 0;
  for (; i < f.frames && i < steadyFrom; ++i)
  {
    frame(i);
    tail.Advance(i);
  }
  for (; i < f.frames; ++i)
  {
    frame(i);
    tail.Advance<true>(i);
  }
  tail.Drain();
  hp.Store(f.hpf);
  lp.Store(f.lpf);
  if (FrontRedoNeeded(f))
    return true;
  tail.StoreShelf();
  return false;
}

// The same with AVX2 (callable only on a CPU that has it): the high-pass
// and the low-pass share one register, the low-pass a frame behind, so one
// instruction steps both.
bool PreampFrontPassAvx2(const PreampFrontChunk& f);

} // namespace velmora::dsp
