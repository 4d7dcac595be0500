#pragma once
// The processing state of one preamp instance: the settings, the filter
// records and the other audio-thread states, embedded by value.
//
// The settings are written by the mapping (PreampMapping.h), possibly while a
// block runs on the audio thread, so each is an atomic of its type: written
// and read whole, relaxed, with no ordering between them. The initial values
// are the ones the parameters' defaults imply. Everything else belongs to the
// signal path (PreampBlock.h).

#include <atomic>
#include <cstdint>

#include "dsp/HalfBandFilters.h"
#include "dsp/PreampScratch.h"
#include "dsp/SVF.h"

namespace velmora::dsp {

struct PreampState
{
  std::atomic<double> mDrive{0.031622776601685956}; // exp(-30 dB)
  std::atomic<double> mOutputGain{1.0};
  std::atomic<double> mPhase{1.0};
  std::atomic<double> mPad{1.0};
  std::atomic<int32_t> mHpfFreq{6};
  std::atomic<int32_t> mLpfFreq{22000};
  std::atomic<int32_t> mEngaged{1};
  std::atomic<int32_t> mOversampleFactor{0};
  std::atomic<int32_t> mLatencySamples{16};
  std::atomic<double> mHpfQ{0.407};
  std::atomic<double> mLpfQ{0.807};

  // Audio-thread state from here on, except for the mode settings below.
  double mDenormalOffset = 1e-15;
  std::atomic<double> mModeGain{1.0};

  SVF mHpfL, mHpfR;
  SVF mLpfL, mLpfR;
  SVF mPreShelfL, mPreShelfR;
  SVF mDeShelfL, mDeShelfR;
  OSEQ mDecimatorL, mDecimatorR;

  std::atomic<double> mShelfGainDb{18.0};
  std::atomic<double> mShelfFreq{40.0};
  std::atomic<double> mShelfQ{0.9};

  double mDcX1L = 0.0, mDcX1R = 0.0;
  double mDcY1L = 0.0, mDcY1R = 0.0;

  OSAA mUpsamplerL, mDownsamplerL, mUpsamplerR, mDownsamplerR;

  // The block kernel's working memory, valid only while a block runs.
  PreampScratch mScratch;
};

} // namespace velmora::dsp
