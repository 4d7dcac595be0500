#pragma once
// Velmora: a saturating channel preamp for a mono or stereo track.

#include "dsp/PreampState.h"
#include "iplug/IPlugAAX.h"
#include "plugin/VelmoraParams.h"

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
  // The one way in for tests and benchmarks (tests/support/VelmoraTestAccess.h).
  friend class VelmoraTestAccess;

  // The settings, the filter records and their states; OnParamChange writes
  // the settings, ProcessBlock and OnReset own the rest.
  velmora::dsp::PreampState mPreamp;
};
