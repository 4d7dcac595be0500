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
//   sample, but the FIR resampling filters do not feed back into their own
//   history, so a chunk's worth of their outputs is computed after their
//   inputs are known, several outputs at once with one accumulator each.
// - The down-sampler's outputs at the dropped sub-samples are not computed;
//   their inputs still enter its history.
// - Half the taps of the resampling filters are zero. Over a finite window
//   their terms cannot change a non-zero sum, so the batched sums skip them
//   and take every term only where that could show (see DecimatorSums).
// So the chain runs in stages over a chunk of frames, each stage one loop:
// settings -> high/low-pass -> decimator -> pre-shelf -> up-sampler ->
// saturator -> down-sampler -> de-shelf, gains, bypass and DC blocker.
//
// The settings are read per sample (and per saturator evaluation) in a pass
// of their own at the start of each chunk, in the order the chain reads them;
// both channels of a sample use the same readings. A chunk is sized by frames
// and by saturator evaluations; a sample with more sub-samples than a chunk
// holds runs the rest of them in further rounds of the saturator stage. Each filter object is
// loaded into scratch memory at the start of a chunk and written back at its
// end, so between chunks (and between blocks) the objects hold exactly the
// state the per-sample reading leaves in them.

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "dsp/PreampBlock.h"
#include "dsp/PreampStages.h"
#include "dsp/ResamplerBlocks.h"

namespace velmora::dsp {
namespace {

constexpr auto rlx = std::memory_order_relaxed;

constexpr int kChunk = 64;              // frames per chunk
constexpr int kMaxEvals = 2 * kChunk;   // saturator evaluations (= sub-samples) per chunk
constexpr int kAAHist = OSAA::kHistory; // 129
constexpr int kEQHist = OSEQ::kHistory; // 65
constexpr int kAACentre = 64;
constexpr int kEQCentre = 32;

using V = __m128d;

inline V Pair(double left, double right) { return _mm_set_pd(right, left); }
inline V Splat(double x) { return _mm_set1_pd(x); }
inline V Ld(const double* p) { return _mm_loadu_pd(p); }
inline void St(double* p, V v) { _mm_storeu_pd(p, v); }
inline double Left(V v) { return _mm_cvtsd_f64(v); }
inline double Right(V v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
inline V Negate(V v) { return _mm_xor_pd(v, _mm_set1_pd(-0.0)); }

// One SVF per lane, states kept in registers for the length of a loop.
struct SvfLanes
{
  V a1, a2, a3, m0, m1, m2;
  V ic1eq, ic2eq, band, low, diff;

  explicit SvfLanes(SVF* const f[2])
    : a1(Pair(f[0]->a1, f[1]->a1)), a2(Pair(f[0]->a2, f[1]->a2)), a3(Pair(f[0]->a3, f[1]->a3)),
      m0(Pair(f[0]->m0, f[1]->m0)), m1(Pair(f[0]->m1, f[1]->m1)), m2(Pair(f[0]->m2, f[1]->m2)),
      ic1eq(Pair(f[0]->ic1eq, f[1]->ic1eq)), ic2eq(Pair(f[0]->ic2eq, f[1]->ic2eq)),
      band(Pair(f[0]->band, f[1]->band)), low(Pair(f[0]->low, f[1]->low)),
      diff(Pair(f[0]->diff, f[1]->diff))
  {
  }

  void Store(SVF* const f[2]) const
  {
    f[0]->ic1eq = Left(ic1eq);  f[1]->ic1eq = Right(ic1eq);
    f[0]->ic2eq = Left(ic2eq);  f[1]->ic2eq = Right(ic2eq);
    f[0]->band = Left(band);  f[1]->band = Right(band);
    f[0]->low = Left(low);    f[1]->low = Right(low);
    f[0]->diff = Left(diff);  f[1]->diff = Right(diff);
  }

  V Step(V x) { return SvfStep(*this, x); }
};

// What one saturator evaluation is: at the base rate, or the first or a
// further sub-sample of an oversampled sample.
enum EvalKind : uint8_t
{
  kBaseRate,
  kFirstSubSample,
  kFurtherSubSample
};

// Scratch memory for one chunk; lives on the audio thread's stack. Signal
// buffers hold both channels interleaved (left, right) so one aligned load
// fetches a frame.
//
// A chunk holds up to kChunk frames and kMaxEvals saturator evaluations. A
// sample whose sub-samples do not all fit stays open at the end of the
// chunk: its further sub-samples run in rounds of up to kMaxEvals before its
// closing settings are read and the chunk's last stages run.
struct Scratch
{
  int frames = 0;     // samples begun in this chunk
  int evals = 0;      // evaluations read for the current round
  int nextSub = 0;    // index of the open sample's next sub-sample
  bool open = false;  // the last sample still has sub-samples or settings to read

  // Settings of each sample, read in the chain's order.
  double d[kChunk];            // the denormal offset of the sample, before its flip
  double gainIn[kChunk];       // mode gain at the input
  double gainOut[kChunk];      // mode gain at the division
  double outputGain[kChunk];
  double phase[kChunk];
  int32_t engaged[kChunk];
  double pad[kMaxEvals];       // per saturator evaluation
  double drive[kMaxEvals];
  int evalFrame[kMaxEvals];    // the sample an evaluation belongs to
  EvalKind evalKind[kMaxEvals];

  // Filter work buffers: the old history in time order, then the round's
  // new values.
  alignas(16) double dec[2 * (kEQHist + 2 * kChunk)];
  alignas(16) double up[2 * (kAAHist + kMaxEvals)];
  alignas(16) double down[2 * (kAAHist + kMaxEvals)];
  alignas(16) double upOffset[2 * kMaxEvals];   // the offset each call added
  alignas(16) double downOffset[2 * kMaxEvals];

  alignas(16) double y[2 * kChunk];   // decimator output; then the pre-shelf output
  alignas(16) double t[2 * kMaxEvals]; // up-sampler output
  alignas(16) double s[2 * kChunk];   // saturator stage output

  int callIndex[kMaxEvals]; // 0, 1, 2, ...
  int downCall[kChunk];   // down-sampler call whose output a sample keeps
  int downSample[kChunk]; // ... and that sample
};

// The settings are read in the order the per-sample chain reads them: at the
// start of a sample the mode gain and the oversampling factor, then pad and
// drive for each evaluation with the factor read again before each further
// sub-sample, then the settings of the sample's end.

void AddEval(PreampState& p, Scratch& s, int frame, EvalKind kind)
{
  s.pad[s.evals] = p.mPad.load(rlx);
  s.drive[s.evals] = p.mDrive.load(rlx);
  s.evalFrame[s.evals] = frame;
  s.evalKind[s.evals] = kind;
  ++s.evals;
}

// Reads further sub-samples of sample `frame` until the factor says stop
// (true) or the round is full (false).
bool ReadFurtherSubSamples(PreampState& p, Scratch& s, int frame)
{
  for (;;)
  {
    if (s.evals == kMaxEvals)
      return false;
    if (!(s.nextSub < p.mOversampleFactor.load(rlx)))
      return true;
    AddEval(p, s, frame, kFurtherSubSample);
    ++s.nextSub;
  }
}

void ReadSampleEnd(PreampState& p, Scratch& s, int i)
{
  s.gainOut[i] = p.mModeGain.load(rlx);
  s.outputGain[i] = p.mOutputGain.load(rlx);
  s.phase[i] = p.mPhase.load(rlx);
  s.engaged[i] = p.mEngaged.load(rlx);
}

// Begins a chunk of up to n samples and commits the denormal offset's flips.
void ReadChunkSettings(PreampState& p, Scratch& s, int n)
{
  double offset = p.mDenormalOffset;
  s.frames = 0;
  s.evals = 0;
  s.open = false;
  while (s.frames < n && s.evals < kMaxEvals)
  {
    const int i = s.frames++;
    s.gainIn[i] = p.mModeGain.load(rlx);
    s.d[i] = offset;
    offset = -offset;
    if (p.mOversampleFactor.load(rlx) > 0)
    {
      AddEval(p, s, i, kFirstSubSample);
      s.nextSub = 1;
      if (!ReadFurtherSubSamples(p, s, i))
      {
        s.open = true;
        break;
      }
    }
    else
    {
      AddEval(p, s, i, kBaseRate);
    }
    ReadSampleEnd(p, s, i);
  }
  p.mDenormalOffset = offset;
}

// Every tap at an even distance from the centre is zero. For a finite window
// those terms only add a zero to the running sum, which leaves a non-zero sum
// as it is and can at most change the sign of a zero one; so with Step 2 the
// sums below skip them (odd k only; the even k are the zero taps). The caller
// uses Step 1, every term, whenever the window holds a non-finite value, and
// wherever a zero's sign could reach the result.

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
  {
    const int m = m0 + g;
    const V r = _mm_add_pd(_mm_mul_pd(c[kEQCentre], Ld(w + 2 * (kEQCentre + 1 + 2 * m))), acc[g]);
    St(y + 2 * m, _mm_add_pd(r, r));
  }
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

// The decimator's outputs for a chunk of n frames.
void DecimatorOutputs(const double* w, int n, const V* c, bool sparse, double* y)
{
  int m = 0;
  if (!sparse)
  {
    for (; m + 4 <= n; m += 4)
      DecimatorSums<4, 1>(w, m, c, y);
    for (; m < n; ++m)
      DecimatorSums<1, 1>(w, m, c, y);
    return;
  }
  for (; m + 4 <= n; m += 4)
    DecimatorSums<4, 2>(w, m, c, y);
  for (; m < n; ++m)
    DecimatorSums<1, 2>(w, m, c, y);
  // A zero result may carry the other sign than the full sum gives: redo it.
  for (m = 0; m < n; ++m)
  {
    const V r = Ld(y + 2 * m);
    if (_mm_movemask_pd(_mm_cmpeq_pd(r, _mm_setzero_pd())) != 0)
      DecimatorSums<1, 1>(w, m, c, y);
  }
}

// Resampler outputs y - offset at the calls pos[0..count-1], stored to
// dst + 2 * slot[j] (slot = pos when null).
template <int Step>
void ResamplerOutputsStep(const double* w, const int* pos, int count, const V* c, const double* offsets,
                          double* dst, const int* slot)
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

void ResamplerOutputs(const double* w, const int* pos, int count, const V* c, bool sparse,
                      const double* offsets, double* dst, const int* slot)
{
  if (sparse)
    ResamplerOutputsStep<2>(w, pos, count, c, offsets, dst, slot);
  else
    ResamplerOutputsStep<1>(w, pos, count, c, offsets, dst, slot);
}

// True when no value among the first `frames` frames of a work buffer is
// NaN or infinite: x - x is +0 (all bits clear) for every finite x and NaN
// otherwise, so or-ing those together leaves zero only if all are finite.
bool AllFinite(const double* w, int frames)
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

inline bool NonZero(V v) { return _mm_movemask_pd(_mm_cmpeq_pd(v, _mm_setzero_pd())) == 0; }

// Loads the taps of both lanes; returns whether every tap at an even
// distance from the centre (even k before the centre) is zero.
template <class Filter>
bool LoadCoefficients(Filter* const f[2], V* c)
{
  bool evenZero = true;
  for (int k = 0; k < Filter::kTaps; ++k)
  {
    c[k] = Pair(f[0]->mCoeffs[k], f[1]->mCoeffs[k]);
    if (k % 2 == 0 && k != Filter::kTaps - 1)
      evenZero = evenZero && f[0]->mCoeffs[k] == 0.0 && f[1]->mCoeffs[k] == 0.0;
  }
  return evenZero;
}

// History (newest first) -> work buffer (oldest first).
template <class Filter>
void LoadHistory(Filter* const f[2], double* w)
{
  constexpr int n = Filter::kHistory;
  for (int t = 0; t < n; ++t)
  {
    w[2 * t] = f[0]->mHistory[n - 1 - t];
    w[2 * t + 1] = f[1]->mHistory[n - 1 - t];
  }
}

// Work buffer -> history, after `values` new values were appended.
template <class Filter>
void StoreHistory(Filter* const f[2], const double* w, int values)
{
  constexpr int n = Filter::kHistory;
  const int newest = n - 1 + values;
  for (int k = 0; k < n; ++k)
  {
    f[0]->mHistory[k] = w[2 * (newest - k)];
    f[1]->mHistory[k] = w[2 * (newest - k) + 1];
  }
}

// Both channels' saturator with its compensation, lane by lane.
inline V SaturateLanes(V x, double pad, double drive)
{
  return Pair(CompensatedSaturation(Left(x), pad, drive), CompensatedSaturation(Right(x), pad, drive));
}

// The round's evaluations: at the base rate straight into the stage output;
// oversampled on each up-sampler output (doubled to make up for the stuffed
// zeros) into the down-sampler's history, whose output is kept only at a
// sample's first sub-sample. u holds the pre-shelf output of the chunk.
void RunEvaluations(OSAA* const up[2], OSAA* const down[2], Scratch& s, const double* u)
{
  // Up-sampler inputs: the sample at its first sub-sample, a zero at each
  // further one, each plus the offset of its call.
  int calls = 0;
  V upOffset = Pair(up[0]->mOffset, up[1]->mOffset);
  V downOffset = Pair(down[0]->mOffset, down[1]->mOffset);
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
    for (int m = 0; m < calls; ++m)
      s.callIndex[m] = m;
    ResamplerOutputs(s.up, s.callIndex, calls, cUp, upTapsSparse && AllFinite(s.up, kAAHist + calls),
                     s.upOffset, s.t, nullptr);
  }

  int kept = 0;
  int m = 0;
  for (int e = 0; e < s.evals; ++e)
  {
    const int i = s.evalFrame[e];
    if (s.evalKind[e] == kBaseRate)
    {
      St(s.s + 2 * i, SaturateLanes(Ld(u + 2 * i), s.pad[e], s.drive[e]));
      continue;
    }
    const V t = Ld(s.t + 2 * m);
    const V z = SaturateLanes(_mm_add_pd(t, t), s.pad[e], s.drive[e]);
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

  if (calls > 0)
  {
    // Down-sampler outputs, only at the kept sub-samples.
    ResamplerOutputs(s.down, s.downCall, kept, cDown, downTapsSparse && AllFinite(s.down, kAAHist + calls),
                     s.downOffset, s.s, s.downSample);
    StoreHistory(up, s.up, calls);
    StoreHistory(down, s.down, calls);
    up[0]->mOffset = Left(upOffset);
    up[1]->mOffset = Right(upOffset);
    down[0]->mOffset = Left(downOffset);
    down[1]->mOffset = Right(downOffset);
  }
}

void ProcessChunk(PreampState& p, Scratch& s, double* const in[2], double* const out[2])
{
  const int n = s.frames;
  SVF* const hpf[2] = {&p.mHpfL, &p.mHpfR};
  SVF* const lpf[2] = {&p.mLpfL, &p.mLpfR};
  OSEQ* const decimator[2] = {&p.mDecimatorL, &p.mDecimatorR};
  SVF* const preShelf[2] = {&p.mPreShelfL, &p.mPreShelfR};
  OSAA* const upsampler[2] = {&p.mUpsamplerL, &p.mUpsamplerR};
  OSAA* const downsampler[2] = {&p.mDownsamplerL, &p.mDownsamplerR};
  SVF* const deShelf[2] = {&p.mDeShelfL, &p.mDeShelfR};

  // High-pass and low-pass at twice the rate, on the input followed by a
  // zero; their output pairs go straight into the decimator's work buffer.
  LoadHistory(decimator, s.dec);
  {
    SvfLanes hp(hpf), lp(lpf);
    const V zero = _mm_setzero_pd();
    double* dst = s.dec + 2 * kEQHist;
    for (int i = 0; i < n; ++i)
    {
      const V x = _mm_mul_pd(Splat(s.gainIn[i]),
                             _mm_sub_pd(Pair(SanitizeInput(in[0][i]), SanitizeInput(in[1][i])), Splat(s.d[i])));
      const V h0 = hp.Step(x);
      const V h1 = hp.Step(zero);
      St(dst + 4 * i, lp.Step(h0));
      St(dst + 4 * i + 2, lp.Step(h1));
    }
    hp.Store(hpf);
    lp.Store(lpf);
  }

  // Decimator.
  {
    V c[OSEQ::kTaps];
    const bool sparse = LoadCoefficients(decimator, c) && AllFinite(s.dec, kEQHist + 2 * n);
    DecimatorOutputs(s.dec, n, c, sparse, s.y);
  }
  StoreHistory(decimator, s.dec, 2 * n);

  // Pre-emphasis shelf, in place.
  {
    SvfLanes pre(preShelf);
    for (int i = 0; i < n; ++i)
      St(s.y + 2 * i, pre.Step(Ld(s.y + 2 * i)));
    pre.Store(preShelf);
  }
  const double* u = s.y;

  // Saturator; an open last sample runs its further sub-samples in rounds.
  RunEvaluations(upsampler, downsampler, s, u);
  while (s.open)
  {
    const int last = s.frames - 1;
    s.evals = 0;
    if (ReadFurtherSubSamples(p, s, last))
    {
      ReadSampleEnd(p, s, last);
      s.open = false;
    }
    RunEvaluations(upsampler, downsampler, s, u);
  }

  // De-emphasis shelf, gains and phase, processed or dry, DC blocker.
  {
    SvfLanes de(deShelf);
    V x1 = Pair(p.mDcX1L, p.mDcX1R);
    V y1 = Pair(p.mDcY1L, p.mDcY1R);
    for (int i = 0; i < n; ++i)
    {
      const V w = de.Step(Ld(s.s + 2 * i));
      const V wet = _mm_mul_pd(_mm_mul_pd(_mm_div_pd(w, Splat(s.gainOut[i])), Splat(s.outputGain[i])),
                               Splat(s.phase[i]));
      const V selected =
        s.engaged[i] != 0 ? wet : Pair(SanitizeInput(in[0][i]), SanitizeInput(in[1][i]));
      const V v = _mm_sub_pd(selected, Splat(-s.d[i]));
      const V o = DcBlockerStep(x1, y1, v);
      out[0][i] = Left(o);
      out[1][i] = Right(o);
    }
    de.Store(deShelf);
    p.mDcX1L = Left(x1);
    p.mDcX1R = Right(x1);
    p.mDcY1L = Left(y1);
    p.mDcY1R = Right(y1);
  }
}

} // namespace

void DecimateBlock(OSEQ* const f[2], const double* pairs, int n, double* y)
{
  alignas(16) double w[2 * (kEQHist + 2 * kChunk)];
  alignas(16) double out[2 * kChunk];
  V c[OSEQ::kTaps];
  const bool tapsSparse = LoadCoefficients(f, c);
  for (int done = 0; done < n;)
  {
    const int len = std::min(kChunk, n - done);
    LoadHistory(f, w);
    std::copy(pairs + 4 * done, pairs + 4 * (done + len), w + 2 * kEQHist);
    DecimatorOutputs(w, len, c, tapsSparse && AllFinite(w, kEQHist + 2 * len), out);
    StoreHistory(f, w, 2 * len);
    std::copy(out, out + 2 * len, y + 2 * done);
    done += len;
  }
}

void ResampleBlock(OSAA* const f[2], const double* v, int n, double* y)
{
  alignas(16) double w[2 * (kAAHist + kMaxEvals)];
  alignas(16) double offsets[2 * kMaxEvals];
  int calls[kMaxEvals];
  V c[OSAA::kTaps];
  const bool tapsSparse = LoadCoefficients(f, c);
  V offset = Pair(f[0]->mOffset, f[1]->mOffset);
  for (int done = 0; done < n;)
  {
    const int len = std::min(kMaxEvals, n - done);
    LoadHistory(f, w);
    for (int m = 0; m < len; ++m)
    {
      offset = Negate(offset);
      St(w + 2 * (kAAHist + m), _mm_add_pd(Ld(v + 2 * (done + m)), offset));
      St(offsets + 2 * m, offset);
      calls[m] = m;
    }
    ResamplerOutputs(w, calls, len, c, tapsSparse && NonZero(offset) && AllFinite(w, kAAHist + len), offsets,
                     y + 2 * done, nullptr);
    StoreHistory(f, w, len);
    done += len;
  }
  f[0]->mOffset = Left(offset);
  f[1]->mOffset = Right(offset);
}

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
  for (SVF* f : {&p.mHpfL, &p.mHpfR})
    f->SetHighPass(hpfFreq, hpfQ, doubledRate);
  for (SVF* f : {&p.mLpfL, &p.mLpfR})
    f->SetLowPass(lpfFreq, lpfQ, doubledRate);
  for (SVF* f : {&p.mPreShelfL, &p.mPreShelfR})
    f->SetLowShelf(shelfFreq, shelfQ, shelfGainDb, fs);
  for (SVF* f : {&p.mDeShelfL, &p.mDeShelfR})
    f->SetInverseLowShelf(shelfFreq, shelfQ, shelfGainDb, fs);
}

int32_t ProcessPreampBlock(PreampState& p, double fs, double** inputs, double** outputs, int nFrames)
{
  SetUpPreampFilters(p, fs);
  if (nFrames > 0)
  {
    double* const in[2] = {inputs[0], inputs[1]};
    double* const out[2] = {outputs[0], outputs[1]};
    Scratch s;
    int done = 0;
    while (done < nFrames)
    {
      ReadChunkSettings(p, s, std::min(kChunk, nFrames - done));
      double* const chunkIn[2] = {in[0] + done, in[1] + done};
      double* const chunkOut[2] = {out[0] + done, out[1] + done};
      ProcessChunk(p, s, chunkIn, chunkOut);
      done += s.frames;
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
