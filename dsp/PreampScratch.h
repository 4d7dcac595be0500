#pragma once
// The block kernel's working memory (PreampBlock.cpp).

#include <cstdint>

#include "dsp/HalfBandFilters.h"

namespace velmora::dsp {

// The kernel works through a block in chunks of up to this many frames and
// this many saturator evaluations (sub-samples).
inline constexpr int kPreampChunkFrames = 256;
inline constexpr int kPreampChunkEvals = 2 * kPreampChunkFrames;

// Working memory of the block kernel for one chunk. It is part of the
// preamp's state, so that the audio thread's stack stays small; nothing in it
// carries over from one block to the next. Signal buffers hold both channels
// interleaved (left, right) so one aligned load fetches a frame.
//
// A chunk holds up to kFrames frames and kEvals saturator evaluations. A
// sample whose sub-samples do not all fit stays open at the end of the
// chunk: its further sub-samples run in rounds of up to kEvals before its
// closing settings are read and the chunk's last stages run.
struct PreampScratch
{
  static constexpr int kFrames = kPreampChunkFrames;
  static constexpr int kEvals = kPreampChunkEvals;

  // What one saturator evaluation is: at the base rate, or the first or a
  // further sub-sample of an oversampled sample.
  enum EvalKind : uint8_t
  {
    kBaseRate,
    kFirstSubSample,
    kFurtherSubSample
  };

  int frames = 0;    // samples begun in this chunk
  int evals = 0;     // evaluations read for the current round
  int subEvals = 0;  // ... of which oversampled sub-samples
  int nextSub = 0;   // index of the open sample's next sub-sample
  bool open = false; // the last sample still has sub-samples or settings to read

  // Settings of each sample, read in the chain's order.
  double d[kFrames];       // the denormal offset of the sample, before its flip
  double gainIn[kFrames];  // mode gain at the input
  double gainOut[kFrames]; // mode gain at the division
  double outputGain[kFrames];
  double phase[kFrames];
  int32_t engaged[kFrames];
  double pad[kEvals]; // per saturator evaluation
  double drive[kEvals];
  int evalFrame[kEvals]; // the sample an evaluation belongs to, where a round needs it
  EvalKind evalKind[kEvals];

  // Filter work buffers: the old history in time order, then the round's
  // new values.
  alignas(16) double dec[2 * (OSEQ::kHistory + 2 * kFrames)];
  alignas(16) double up[2 * (OSAA::kHistory + kEvals)];
  alignas(16) double down[2 * (OSAA::kHistory + kEvals)];
  alignas(16) double upOffset[2 * kEvals]; // the offset each call added
  alignas(16) double downOffset[2 * kEvals];

  alignas(16) double y[2 * kFrames];    // decimator output; then the pre-shelf output
  alignas(16) double t[2 * kEvals];     // up-sampler output
  alignas(16) double s[2 * kFrames];    // saturator stage output
  alignas(16) double curve[2 * kEvals]; // saturator arguments, then the curve's values

  int callIndex[kEvals];   // up-sampler calls that need their full sums
  int downCall[kFrames];   // down-sampler call whose output a sample keeps
  int downSample[kFrames]; // ... and that sample
};

} // namespace velmora::dsp
