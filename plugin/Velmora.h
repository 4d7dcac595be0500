#pragma once
// Velmora: a saturating channel preamp for a mono or stereo track.

#include <atomic>
#include <cstdint>

#include "dsp/HalfBandFilters.h"
#include "dsp/SVF.h"
#include "iplug/IPlugAAX.h"

enum EParams
{
  kBoost = 0,
  kOutput,
  kMode,
  kBypass,
  kHPF,
  kLPF,
  kPad,
  kPhaseInvert,
  kOversampling,
  kNumParams
};

enum EPreampMode
{
  kModeMic = 0,
  kModeLine,
  kModeDI,
  kModeToneShaper
};

class Velmora : public iplug::IPlugAAX
{
public:
  explicit Velmora(const iplug::InstanceInfo& info);
  ~Velmora() override = default;

  // The framework's three-argument hook stays reachable on a Velmora.
  using iplug::IPlugAAX::OnParamChange;
  // Turns the current value of one parameter into processing settings.
  void OnParamChange(int paramIdx) override;
  // The editor part, then every parameter's value.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void OnReset() override;

private:
  friend class VelmoraTestAccess;

  // Settings. OnParamChange writes them, possibly while a block runs on the
  // audio thread, so each is an atomic of its type: written and read whole,
  // relaxed, with no ordering between them. The initial values are the ones
  // the parameters' defaults imply.
  std::atomic<double> mDrive{0.031622776601685956};   // exp(-30 dB)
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
};
