#pragma once
// The processing state of one preamp instance, seen through pointers: the
// settings (atomics written by the parameter hook on other threads, read
// relaxed), the filter records and the other audio-thread states. The plug-in
// class builds one over its members for each block; the scalar reference
// model builds one over its own copy of the same members.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/HalfBandFilters.h"
#include "dsp/SVF.h"

namespace velmora::dsp {

struct PreampView
{
  // Settings, read at the points the signal path fixes.
  std::atomic<double>* drive;
  std::atomic<double>* outputGain;
  std::atomic<double>* phase;
  std::atomic<double>* pad;
  std::atomic<int32_t>* hpfFreq;
  std::atomic<int32_t>* lpfFreq;
  std::atomic<int32_t>* engaged;
  std::atomic<int32_t>* oversampleFactor;
  std::atomic<int32_t>* latencySamples;
  std::atomic<double>* hpfQ;
  std::atomic<double>* lpfQ;
  std::atomic<double>* modeGain;
  std::atomic<double>* shelfGainDb;
  std::atomic<double>* shelfFreq;
  std::atomic<double>* shelfQ;

  // Audio-thread state; index 0 is the left channel, 1 the right.
  double* denormalOffset;
  SVF* hpf[2];
  SVF* lpf[2];
  SVF* preShelf[2];
  SVF* deShelf[2];
  OSEQ* decimator[2];
  OSAA* upsampler[2];
  OSAA* downsampler[2];
  double* dcX1[2];
  double* dcY1[2];
};

// Builds the view over any object that holds the preamp members under their
// usual names. Called from code that may see those members.
#define VELMORA_PREAMP_VIEW(obj)                                                        \
  ::velmora::dsp::PreampView                                                            \
  {                                                                                     \
    &(obj).mDrive, &(obj).mOutputGain, &(obj).mPhase, &(obj).mPad, &(obj).mHpfFreq,     \
      &(obj).mLpfFreq, &(obj).mEngaged, &(obj).mOversampleFactor,                       \
      &(obj).mLatencySamples, &(obj).mHpfQ, &(obj).mLpfQ, &(obj).mModeGain,             \
      &(obj).mShelfGainDb, &(obj).mShelfFreq, &(obj).mShelfQ, &(obj).mDenormalOffset,   \
      {&(obj).mHpfL, &(obj).mHpfR}, {&(obj).mLpfL, &(obj).mLpfR},                       \
      {&(obj).mPreShelfL, &(obj).mPreShelfR}, {&(obj).mDeShelfL, &(obj).mDeShelfR},     \
      {&(obj).mDecimatorL, &(obj).mDecimatorR},                                         \
      {&(obj).mUpsamplerL, &(obj).mUpsamplerR},                                         \
      {&(obj).mDownsamplerL, &(obj).mDownsamplerR}, {&(obj).mDcX1L, &(obj).mDcX1R},     \
      {&(obj).mDcY1L, &(obj).mDcY1R},                                                   \
  }

// The per-block coefficient set-up of all eight filter records for the
// sample rate fs. The settings are read once for both channels.
void SetUpPreampFilters(const PreampView& p, double fs);

// One block through the whole chain (fast path). inputs/outputs hold the left
// and right channel pointers; a channel's input and output may be the same
// buffer. Returns the latency the settings imply after the last sample
// (mEngaged x mLatencySamples); reporting it is the caller's job.
int32_t ProcessPreampBlock(const PreampView& p, double fs, double** inputs, double** outputs,
                           int nFrames);

// Clears the two decimators and the four oversampling filters.
void ClearResamplingFilters(const PreampView& p);

// A non-finite input sample is taken as silence, so that one bad value from
// upstream cannot leave the filter states non-finite for good.
inline double SanitizeInput(double x)
{
  return std::isfinite(x) ? x : 0.0;
}

// The latency product, wrapping like a 32-bit integer multiply.
inline int32_t LatencyProduct(int32_t engaged, int32_t latencySamples)
{
  return static_cast<int32_t>(static_cast<uint32_t>(engaged) * static_cast<uint32_t>(latencySamples));
}

} // namespace velmora::dsp
