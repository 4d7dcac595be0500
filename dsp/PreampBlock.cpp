// The block kernel of the preamp chain.
//
// The chain per sample and channel: input gain, high- and low-pass at twice
// the rate on the zero-stuffed input, 2:1 decimation, pre-emphasis shelf,
// saturator (optionally between an up- and a down-sampling filter at twice
// the rate), de-emphasis shelf, gains and phase, processed/dry choice, DC
// blocker. The result must match the plain per-sample reading of that chain
// bit for bit, so every sum keeps its order of accumulation; the stages that
// recur per sample are written once, in PreampStages.h and SVF.h.
//
// What makes it fast:
// - Both channels share one SSE2 register: lane 0 left, lane 1 right.
// - The recursive filters (the SVFs and the DC blocker) still run sample by
//   sample, but in as few loops as possible, so that their chains of
//   dependent operations overlap: high-pass, low-pass, decimator and
//   pre-shelf share one loop (PreampFrontPass.h), de-shelf and DC blocker
//   another. On the AVX2 path the high-pass and the low-pass of both
//   channels share one 256-bit register, the low-pass a frame behind.
// - Those loops are bound by the filters' latency, so they carry as little
//   else as they can: the filters' inputs are computed before the front
//   loop and its finiteness check runs after it; the decimator's sums run a
//   few terms per frame over several frames (two calls per register with
//   AVX2), so none holds up the frames behind it; the next chunk's settings
//   are read inside the last loop.
// - The saturator's exp and tanh values do not depend on each other: a
//   round's arguments are computed first, then the curve runs over all of
//   them one function at a time in vector lanes (SaturatorPasses.h), then
//   the compensation. At the base rate the gains too run as passes, from
//   the pre-shelf output straight into the stage output.
//   Oversampled, a round of sub-samples alone (the usual one) runs its
//   arguments and compensation as passes too, and where every sample of it
//   has the same number of sub-samples, its up-sampler inputs and kept
//   calls follow from the evaluation's index (OversampledRoundPasses.h).
// - The FIR resampling filters do not feed back into their own history, so
//   a chunk's worth of their outputs is computed after their inputs are
//   known, several outputs at once with one accumulator each, on the
//   instruction set chosen at load (SimdDispatch.h).
// - The down-sampler's outputs at the dropped sub-samples are not computed;
//   their inputs still enter its history.
// - Half the taps of the resampling filters are zero. Over a finite window
//   their terms cannot change a non-zero sum, so the batched sums skip them
//   and take every term only where that could show (HalfBandBlocks.h).
// - With two sub-samples per sample the up-sampler's first sub-sample sees
//   the same stuffed value at every tap but the centre: a fixed part plus
//   one term, wherever the values confirm it (ConstantWindowOutputs).
// So the chain runs in stages over a chunk of frames:
// settings -> high/low-pass, decimator, pre-shelf -> up-sampler ->
// saturator -> down-sampler -> de-shelf, gains, bypass and DC blocker
// (with the next chunk's settings).
//
// The settings are read per sample (and per saturator evaluation) ahead of
// the chunk's stages, in the order the chain reads them: the first chunk's
// in a pass of its own, each further chunk's inside the last pass of the one
// before, once every reading of that one is done; both channels of a sample
// use the same readings. A chunk is sized by frames
// and by saturator evaluations; a sample with more sub-samples than a chunk
// holds runs the rest of them in further rounds of the saturator stage.
// Each filter object is loaded into scratch memory at the start of a chunk
// and written back at its end, so between chunks (and between blocks) the objects hold exactly the
// state the per-sample reading leaves in them.

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "dsp/HalfBandBlocks.h"
#include "dsp/Lanes.h"
#include "dsp/OversampledRoundPasses.h"
#include "dsp/PreampBlock.h"
#include "dsp/PreampFrontPass.h"
#include "dsp/PreampStages.h"
#include "dsp/SaturatorPasses.h"
#include "dsp/SimdDispatch.h"
#include "dsp/SvfLanes.h"

namespace velmora::dsp {
namespace {

constexpr auto rlx = std::memory_order_relaxed;

constexpr int kChunk = kPreampChunkFrames;
constexpr int kMaxEvals = kPreampChunkEvals;
constexpr int kAAHist = OSAA::kHistory; // 129
constexpr int kEQHist = OSEQ::kHistory; // 65

using Scratch = PreampScratch;
using EvalKind = PreampScratch::EvalKind;
using enum PreampScratch::EvalKind;

// The settings are read in the order the per-sample chain reads them: at the
// start of a sample the mode gain and the oversampling factor, then pad and
// drive for each evaluation with the factor read again before each further
// sub-sample, then the settings of the sample's end.
//
// The counts of a reading live in a local record while it runs and go to the
// scratch when it stops: a relaxed atomic load is still one the compiler
// will not move memory accesses across, so counts kept in the scratch would
// make a store and a reload per setting.
//
// Which sample an evaluation belongs to follows from the kinds, where a
// round needs it (EvaluationSamples).
struct ReadCounts
{
  int frames = 0;
  int evals = 0;
  int subEvals = 0;
  int nextSub = 0;

  void StoreRound(Scratch& s) const
  {
    s.evals = evals;
    s.subEvals = subEvals;
    s.nextSub = nextSub;
  }
};

[[gnu::always_inline]] inline void AddEval(PreampState& p, Scratch& s, ReadCounts& c, EvalKind kind)
{
  const int e = c.evals++;
  s.pad[e] = p.mPad.load(rlx);
  s.drive[e] = p.mDrive.load(rlx);
  s.evalKind[e] = kind;
  c.subEvals += kind != kBaseRate;
}

// Reads further sub-samples of the sample being read until the factor says
// stop (true) or the round is full (false).
[[gnu::always_inline]] inline bool ReadFurtherSubSamples(PreampState& p, Scratch& s, ReadCounts& c)
{
  for (;;)
  {
    if (c.evals == kMaxEvals)
      return false;
    if (!(c.nextSub < p.mOversampleFactor.load(rlx)))
      return true;
    AddEval(p, s, c, kFurtherSubSample);
    ++c.nextSub;
  }
}

[[gnu::always_inline]] inline void ReadSampleEnd(PreampState& p, Scratch& s, int i)
{
  s.gainOut[i] = p.mModeGain.load(rlx);
  s.outputGain[i] = p.mOutputGain.load(rlx);
  s.phase[i] = p.mPhase.load(rlx);
  s.engaged[i] = p.mEngaged.load(rlx);
}

// Reads a chunk of up to n samples one sample at a time, so that the reading
// can run inside the previous chunk's last pass, which reads no setting:
// Begin, Next while it returns true, then End, which stores the counts and
// commits the denormal offset's flips.
class ChunkSettingsReader
{
public:
  [[gnu::always_inline]] void Begin(PreampState& p, Scratch& s, int n)
  {
    mOffset = p.mDenormalOffset;
    mFrames = n;
    mCounts = ReadCounts{};
    s.open = false;
  }

  // One more sample, if the chunk has room for it; returns whether there
  // may be another.
  [[gnu::always_inline]] bool Next(PreampState& p, Scratch& s)
  {
    ReadCounts& c = mCounts;
    if (!(c.frames < mFrames && c.evals < kMaxEvals))
      return false;
    const int i = c.frames++;
    s.gainIn[i] = p.mModeGain.load(rlx);
    s.d[i] = mOffset;
    mOffset = -mOffset;
    if (p.mOversampleFactor.load(rlx) > 0)
    {
      AddEval(p, s, c, kFirstSubSample);
      c.nextSub = 1;
      if (!ReadFurtherSubSamples(p, s, c))
      {
        s.open = true;
        return false;
      }
    }
    else
    {
      AddEval(p, s, c, kBaseRate);
    }
    ReadSampleEnd(p, s, i);
    return true;
  }

  void End(PreampState& p, Scratch& s) const
  {
    s.frames = mCounts.frames;
    mCounts.StoreRound(s);
    p.mDenormalOffset = mOffset;
  }

private:
  double mOffset = 0.0;
  int mFrames = 0;
  ReadCounts mCounts;
};

void ReadChunkSettings(PreampState& p, Scratch& s, int n)
{
  ChunkSettingsReader reader;
  reader.Begin(p, s, n);
  while (reader.Next(p, s))
  {
  }
  reader.End(p, s);
}

// The round's evaluations: at the base rate straight into the stage output;
// oversampled on each up-sampler output (doubled to make up for the stuffed
// zeros) into the down-sampler's history, whose output is kept only at a
// sample's first sub-sample. u holds the pre-shelf output of the chunk.
void RunEvaluations(OSAA* const up[2], OSAA* const down[2], Scratch& s, const double* u)
{
  // A round at the base rate alone: evaluation e is sample e, from the
  // pre-shelf output straight into the stage output.
  if (s.subEvals == 0)
  {
    CompensatedSaturateAll(u, s.s, s.pad, s.drive, s.evals);
    return;
  }

  // A round of sub-samples alone runs its arguments and compensation as
  // passes; a uniform one its up-sampler inputs and kept calls too.
  const bool subSamplesOnly = s.subEvals == s.evals;
  const int factor = subSamplesOnly ? UniformFactor(s.evalKind, s.evals) : 0;

  // Up-sampler inputs: the sample at its first sub-sample, a zero at each
  // further one, each plus the offset of its call.
  int calls = 0;
  bool newUpFinite = true; // a uniform round's own up-sampler values
  V upOffset = Pair(up[0]->mOffset, up[1]->mOffset);
  V downOffset = Pair(down[0]->mOffset, down[1]->mOffset);
  if (factor > 0)
  {
    LoadHistory(up, s.up);
    calls = s.evals;
    newUpFinite = UniformUpsamplerInputs(u, calls / factor, factor, upOffset, s.up + 2 * kAAHist, s.upOffset);
  }
  else
  {
    EvaluationSamples(s.evalKind, s.evals, s.frames - 1, s.evalFrame);
    for (int e = 0; e < s.evals; ++e)
    {
      if (s.evalKind[e] == kBaseRate)
        continue;
      upOffset = Negate(upOffset);
      const V v = s.evalKind[e] == kFirstSubSample ? Ld(u + 2 * s.evalFrame[e]) : _mm_setzero_pd();
      if (calls == 0)
        LoadHistory(up, s.up);
      St(s.up + 2 * (kAAHist + calls), _mm_add_pd(v, upOffset));
      St(s.upOffset + 2 * calls, upOffset);
      ++calls;
    }
  }

  V cUp[OSAA::kTaps];
  V cDown[OSAA::kTaps];
  bool downTapsSparse = false;
  if (calls > 0)
  {
    // The offset taken off each result is what keeps a zero's sign out of
    // it; a filter whose offset were zero would get every term.
    const bool upTapsSparse = LoadCoefficients(up, cUp) && NonZero(upOffset);
    downTapsSparse = LoadCoefficients(down, cDown) && NonZero(downOffset);
    LoadHistory(down, s.down);
    const bool upSparse = upTapsSparse && newUpFinite && AllFinite(s.up, factor > 0 ? kAAHist : kAAHist + calls);
    CallList full{nullptr, 0};
    if (upSparse && factor == 2)
      full = TwoPerSampleWindowOutputs(s.up, calls, cUp, Ld(s.upOffset), Ld(s.up + 2 * (kAAHist + 1)), s.t);
    if (full.call == nullptr)
    {
      full = {s.callIndex, calls};
      if (upSparse)
        full.count = ConstantWindowOutputs(s.up, calls, cUp, s.upOffset, s.t, s.callIndex);
      else
        for (int m = 0; m < calls; ++m)
          s.callIndex[m] = m;
    }
    ActiveHalfBandKernels().resamplerOutputs(s.up, full.call, full.count, cUp, upSparse, s.upOffset, s.t, nullptr);
  }

  // The saturator's arguments (pad and drive applied) for every evaluation,
  // then the curve over all of them, then the compensation.
  if (subSamplesOnly)
    DoubledSaturatorArguments(s.t, s.pad, s.drive, s.evals, s.curve);
  else
  {
    int m = 0;
    for (int e = 0; e < s.evals; ++e)
    {
      V x;
      if (s.evalKind[e] == kBaseRate)
        x = Ld(u + 2 * s.evalFrame[e]);
      else
      {
        const V t = Ld(s.t + 2 * m++);
        x = _mm_add_pd(t, t);
      }
      St(s.curve + 2 * e, _mm_mul_pd(_mm_mul_pd(x, Splat(s.pad[e])), Splat(s.drive[e])));
    }
  }
  SaturateAll(s.curve, 2 * s.evals);

  int kept = 0;
  bool newDownFinite = true; // a round of sub-samples alone: its own down-sampler values
  KeptCalls keptCalls{s.downCall, s.downSample};
  if (subSamplesOnly)
  {
    newDownFinite = DownsamplerInputs(s.curve, s.pad, s.drive, s.evals, downOffset, s.down + 2 * kAAHist, s.downOffset);
    if (factor > 0)
    {
      kept = s.evals / factor;
      keptCalls = UniformKeptCalls(factor, kept, s.downCall, s.downSample);
    }
    else
      for (int e = 0; e < s.evals; ++e)
        if (s.evalKind[e] == kFirstSubSample)
        {
          s.downCall[kept] = e;
          s.downSample[kept] = s.evalFrame[e];
          ++kept;
        }
  }
  else
  {
    int m = 0;
    for (int e = 0; e < s.evals; ++e)
    {
      const int i = s.evalFrame[e];
      const V z = _mm_div_pd(_mm_div_pd(Ld(s.curve + 2 * e), Splat(s.drive[e])), Splat(s.pad[e]));
      if (s.evalKind[e] == kBaseRate)
      {
        St(s.s + 2 * i, z);
        continue;
      }
      downOffset = Negate(downOffset);
      St(s.down + 2 * (kAAHist + m), _mm_add_pd(z, downOffset));
      St(s.downOffset + 2 * m, downOffset);
      if (s.evalKind[e] == kFirstSubSample)
      {
        s.downCall[kept] = m;
        s.downSample[kept] = i;
        ++kept;
      }
      ++m;
    }
  }

  if (calls > 0)
  {
    // Down-sampler outputs, only at the kept sub-samples.
    const bool downSparse =
      downTapsSparse && newDownFinite && AllFinite(s.down, subSamplesOnly ? kAAHist : kAAHist + calls);
    ActiveHalfBandKernels().resamplerOutputs(s.down, keptCalls.call, kept, cDown, downSparse, s.downOffset, s.s,
                                             keptCalls.sample);
    StoreHistory(up, s.up, calls);
    StoreHistory(down, s.down, calls);
    up[0]->mOffset = Left(upOffset);
    up[1]->mOffset = Right(upOffset);
    down[0]->mOffset = Left(downOffset);
    down[1]->mOffset = Right(downOffset);
  }
}

// One chunk, whose settings are in s; its last pass reads the settings of
// the next chunk, of up to `next` samples, into s. Returns the chunk's
// number of samples.
int ProcessChunk(PreampState& p, Scratch& s, double* const in[2], double* const out[2], int next)
{
  const int n = s.frames;
  SVF* const hpf[2] = {&p.mHpfL, &p.mHpfR};
  SVF* const lpf[2] = {&p.mLpfL, &p.mLpfR};
  OSEQ* const decimator[2] = {&p.mDecimatorL, &p.mDecimatorR};
  SVF* const preShelf[2] = {&p.mPreShelfL, &p.mPreShelfR};
  OSAA* const upsampler[2] = {&p.mUpsamplerL, &p.mUpsamplerR};
  OSAA* const downsampler[2] = {&p.mDownsamplerL, &p.mDownsamplerR};
  SVF* const deShelf[2] = {&p.mDeShelfL, &p.mDeShelfR};

  // High-pass, low-pass, decimator and pre-shelf in one pass. The decimator
  // takes the sums that skip the zero taps on the chance that the window is
  // finite; if it was not, its outputs and the shelf are done again with
  // every term.
  LoadHistory(decimator, s.dec);
  V c[OSEQ::kTaps];
  const PreampFrontChunk front{{in[0], in[1]},
                               s.gainIn,
                               s.d,
                               n,
                               {hpf[0], hpf[1]},
                               {lpf[0], lpf[1]},
                               {preShelf[0], preShelf[1]},
                               s.dec,
                               c,
                               LoadCoefficients(decimator, c),
                               AllFinite(s.dec, kEQHist),
                               s.y};
  const bool redo = ActiveSimdPath() == SimdPath::kAvx2 ? PreampFrontPassAvx2(front) : PreampFrontPass(front);
  if (redo)
  {
    ActiveHalfBandKernels().decimatorOutputs(s.dec, n, c, false, s.y);
    SvfLanes again(preShelf);
    for (int i = 0; i < n; ++i)
      St(s.y + 2 * i, again.Step(Ld(s.y + 2 * i)));
    again.Store(preShelf);
  }
  StoreHistory(decimator, s.dec, 2 * n);
  const double* u = s.y;

  // Saturator; an open last sample runs its further sub-samples in rounds.
  for (;;)
  {
    RunEvaluations(upsampler, downsampler, s, u);
    if (!s.open)
      break;
    const int last = s.frames - 1;
    ReadCounts c{s.frames, 0, 0, s.nextSub};
    if (ReadFurtherSubSamples(p, s, c))
    {
      ReadSampleEnd(p, s, last);
      s.open = false;
    }
    c.StoreRound(s);
  }

  // De-emphasis shelf, gains and phase, processed or dry, DC blocker; the
  // pass is bound by the recursions' latency, so the next chunk's settings
  // are read in the same loop, a sample per frame, and the rest after it.
  // Frame i reads the next chunk's sample i into the places it has just
  // used itself.
  {
    ChunkSettingsReader reader;
    bool reading = next > 0;
    if (reading)
      reader.Begin(p, s, next);
    SvfLanes de(deShelf);
    V x1 = Pair(p.mDcX1L, p.mDcX1R);
    V y1 = Pair(p.mDcY1L, p.mDcY1R);
    const auto frame = [&](int i) __attribute__((always_inline))
    {
      const V w = de.Step(Ld(s.s + 2 * i));
      const V wet =
        _mm_mul_pd(_mm_mul_pd(_mm_div_pd(w, Splat(s.gainOut[i])), Splat(s.outputGain[i])), Splat(s.phase[i]));
      const V selected = s.engaged[i] != 0 ? wet : SanitizedInputs(in, i);
      const V v = _mm_sub_pd(selected, Splat(-s.d[i]));
      const V o = DcBlockerStep(x1, y1, v);
      out[0][i] = Left(o);
      out[1][i] = Right(o);
    };
    // The frames that read a sample each, then those after the reading
    // stopped.
    int i = 0;
    for (; i < n && reading; ++i)
    {
      frame(i);
      reading = reader.Next(p, s);
    }
    for (; i < n; ++i)
      frame(i);
    while (reading)
      reading = reader.Next(p, s);
    if (next > 0)
      reader.End(p, s);
    de.Store(deShelf);
    p.mDcX1L = Left(x1);
    p.mDcX1R = Right(x1);
    p.mDcY1L = Left(y1);
    p.mDcY1R = Right(y1);
  }
  return n;
}

} // namespace

void SetUpPreampFilters(PreampState& p, double fs)
{
  const double hpfFreq = static_cast<double>(p.mHpfFreq.load(rlx));
  const double hpfQ = p.mHpfQ.load(rlx);
  const double lpfFreq = static_cast<double>(p.mLpfFreq.load(rlx));
  const double lpfQ = p.mLpfQ.load(rlx);
  const double shelfGainDb = p.mShelfGainDb.load(rlx);
  const double shelfFreq = p.mShelfFreq.load(rlx);
  const double shelfQ = p.mShelfQ.load(rlx);
  const double doubledRate = 2.0 * fs;
  // Both channels take the same set-ups: each is computed once, for the
  // left record, and copied to the right one.
  p.mHpfL.SetHighPass(hpfFreq, hpfQ, doubledRate);
  p.mLpfL.SetLowPass(lpfFreq, lpfQ, doubledRate);
  p.mPreShelfL.SetLowShelf(shelfFreq, shelfQ, shelfGainDb, fs);
  p.mDeShelfL.SetInverseLowShelf(shelfFreq, shelfQ, shelfGainDb, fs);
  p.mHpfR.CopyCoefficients(p.mHpfL);
  p.mLpfR.CopyCoefficients(p.mLpfL);
  p.mPreShelfR.CopyCoefficients(p.mPreShelfL);
  p.mDeShelfR.CopyCoefficients(p.mDeShelfL);
}

int32_t ProcessPreampBlock(PreampState& p, double fs, double** inputs, double** outputs, int nFrames)
{
  SetUpPreampFilters(p, fs);
  if (nFrames > 0)
  {
    double* const in[2] = {inputs[0], inputs[1]};
    double* const out[2] = {outputs[0], outputs[1]};
    Scratch& s = p.mScratch;
    ReadChunkSettings(p, s, std::min(kChunk, nFrames));
    int done = 0;
    while (done < nFrames)
    {
      double* const chunkIn[2] = {in[0] + done, in[1] + done};
      double* const chunkOut[2] = {out[0] + done, out[1] + done};
      const int rest = nFrames - done - s.frames;
      done += ProcessChunk(p, s, chunkIn, chunkOut, std::min(kChunk, rest));
    }
  }
  return LatencyProduct(p.mEngaged.load(rlx), p.mLatencySamples.load(rlx));
}

void ClearResamplingFilters(PreampState& p)
{
  p.mDecimatorL.clear();
  p.mDecimatorR.clear();
  for (OSAA* f : {&p.mUpsamplerL, &p.mUpsamplerR, &p.mDownsamplerL, &p.mDownsamplerR})
    f->clear();
}

} // namespace velmora::dsp
