#pragma once
// One plug-in instance driven the way a host drives it: created through the
// effect's slot-0 factory, initialised with the host's controller at a sample
// rate, its parameters set through their host parameters, rendered through
// the component's render procedure, its state saved and restored as chunks,
// and released.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HostBundle.h"
#include "aax/AAX_IController.h"
#include "aax/AAX_IEffectParameters.h"

namespace vhost {

// A host parameter of the plug-in (the master bypass is not among them).
struct HostParameter
{
  std::string id;   // "1" to "9"
  std::string name; // "BOOST", ...
  double minValue;  // in the parameter's units, through the taper
  double maxValue;
  double defaultNormalized;
};

class HostController final : public AAX_IController
{
public:
  explicit HostController(double sampleRate) : mSampleRate(static_cast<AAX_CSampleRate>(sampleRate)) {}
  AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const override;
  AAX_Result SetSignalLatency(int32_t numSamples) override;
  AAX_Result GetSignalLatency(int32_t* outNumSamples) const override;

  int32_t Latency() const { return mLatency.load(); }
  int32_t LatencyReports() const { return mReports.load(); }

private:
  AAX_CSampleRate mSampleRate;
  std::atomic<int32_t> mLatency{0};
  std::atomic<int32_t> mReports{0};
};

class HostInstance
{
public:
  // Creates and initialises an instance for audio of 1 or 2 channels.
  HostInstance(std::shared_ptr<HostBundle> bundle, int channels, double sampleRate);
  ~HostInstance();
  HostInstance(const HostInstance&) = delete;
  HostInstance& operator=(const HostInstance&) = delete;

  AAX_IEffectParameters* Interface() const { return mInstance; }
  HostBundle& Bundle() const { return *mBundle; }
  int Channels() const { return mChannels; }
  double SampleRate() const { return mSampleRate; }
  const HostController& Controller() const { return mController; }

  const std::vector<HostParameter>& Parameters() const { return mParameters; }
  // The same as vhost::FindParameter(*this, name) (HostParams.h), which
  // resolves names for every command.
  const HostParameter* FindParameter(const std::string& name) const;

  // Sets a host parameter as the host's own controls do.
  void SetNormalized(const HostParameter& parameter, double normalized);
  double Normalized(const HostParameter& parameter) const;
  double Value(const HostParameter& parameter) const;
  std::string HostDisplay(const HostParameter& parameter) const;

  // The host's bypass of the effect ("MasterBypass").
  void SetHostBypass(bool on);

  // Renders nFrames (any count) from the input buffers into the output
  // buffers, one per channel; they may be the same buffers.
  void Render(float* const* inputs, float* const* outputs, int nFrames);

  // The chunk's data bytes, and a restore of them.
  std::vector<uint8_t> SaveState() const;
  void LoadState(const std::vector<uint8_t>& data);

private:
  void Check(AAX_Result result, const std::string& what) const;

  std::shared_ptr<HostBundle> mBundle;
  int mChannels;
  double mSampleRate;
  HostController mController;
  AAX_IEffectParameters* mInstance = nullptr;
  iplug::AAX_CIPlugRenderProc mRender = nullptr;
  std::vector<HostParameter> mParameters;
};

} // namespace vhost
