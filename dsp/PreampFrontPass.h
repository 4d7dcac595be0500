#pragma once
// The front of the chain over a chunk's frames in one pass, so that the
// recursions overlap: input gain on the input less its denormal offset,
// high-pass and low-pass at twice the rate on the input followed by a zero
// (their output pairs go straight into the decimator's work buffer), the
// decimator's output as soon as its newest input is there, and the
// pre-emphasis shelf on it. One form per instruction set path; both give
// the bits of the per-sample reading.

#include "dsp/HalfBandBlocks.h"
#include "dsp/Lanes.h"
#include "dsp/PreampBlock.h"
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

// The decimator's output for call m of the chunk. With the sums that skip
// the zero taps a zero may carry the other sign than the full sum gives, so
// a zero is done again with every term.
inline void FrontDecimatorOutput(const PreampFrontChunk& f, int m)
{
  if (f.tapsSparse)
  {
    halfband_detail::DecimatorSums<1, 2>(f.dec, m, f.c, f.y);
    if (!NonZero(Ld(f.y + 2 * m)))
      halfband_detail::DecimatorSums<1, 1>(f.dec, m, f.c, f.y);
  }
  else
  {
    halfband_detail::DecimatorSums<1, 1>(f.dec, m, f.c, f.y);
  }
}

// The filters' input at frame i.
inline V FrontInput(const PreampFrontChunk& f, int i)
{
  return _mm_mul_pd(Splat(f.gainIn[i]),
                    _mm_sub_pd(Pair(SanitizeInput(f.in[0][i]), SanitizeInput(f.in[1][i])), Splat(f.d[i])));
}

// Whether the decimator and the shelf must run again with every term: the
// sums skipped the zero taps and the window was not finite after all.
inline bool FrontRedoNeeded(const PreampFrontChunk& f, V nonFinite)
{
  return f.tapsSparse && !(f.historyFinite && _mm_movemask_pd(_mm_cmpeq_pd(nonFinite, _mm_setzero_pd())) == 3);
}

// Runs the pass and writes the filter states back, but for the shelf's when
// the decimator and the shelf must run again; returns whether they must.
inline bool PreampFrontPass(const PreampFrontChunk& f)
{
  SvfLanes hp(f.hpf), lp(f.lpf), pre(f.preShelf);
  const V zero = _mm_setzero_pd();
  V nonFinite = zero; // x - x is zero for a finite x, NaN otherwise
  double* const dst = f.dec + 2 * OSEQ::kHistory;
  for (int i = 0; i < f.frames; ++i)
  {
    const V h0 = hp.Step(FrontInput(f, i));
    const V h1 = hp.Step(zero);
    const V l0 = lp.Step(h0);
    const V l1 = lp.Step(h1);
    St(dst + 4 * i, l0);
    St(dst + 4 * i + 2, l1);
    nonFinite = _mm_or_pd(nonFinite, _mm_or_pd(_mm_sub_pd(l0, l0), _mm_sub_pd(l1, l1)));
    FrontDecimatorOutput(f, i);
    St(f.y + 2 * i, pre.Step(Ld(f.y + 2 * i)));
  }
  hp.Store(f.hpf);
  lp.Store(f.lpf);
  if (FrontRedoNeeded(f, nonFinite))
    return true;
  pre.Store(f.preShelf);
  return false;
}

// The same with AVX2 (callable only on a CPU that has it): the high-pass
// and the low-pass share one register, the low-pass a frame behind, so one
// instruction steps both.
bool PreampFrontPassAvx2(const PreampFrontChunk& f);

} // namespace velmora::dsp
