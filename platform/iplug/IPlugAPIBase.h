#pragma once
// IPlugAPIBase: what every plug-in API binding shares: the configuration
// record taken apart, the editor's ways of changing a parameter (store,
// tell the host, run the hook), and the idle timer's drain of host changes
// into an open editor.

#include <atomic>
#include <memory>

#include "iplug/IPlugPluginBase.h"
#include "iplug/IPlugStructs.h"

namespace iplug {

class IPlugAPIBase : public IPluginBase
{
public:
  explicit IPlugAPIBase(const Config& config);
  ~IPlugAPIBase() override;

  // An editor edit: SetParameterValue.
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }

  // Stores the normalised value in the parameter, tells the host and runs
  // the parameter hook. A NaN or an index out of range changes nothing.
  void SetParameterValue(int paramIdx, double normalizedValue);

  // The binding tells the host about a value set by the plug-in or its editor.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  virtual void BeginInformHostOfParamChange(int paramIdx) {}
  virtual void EndInformHostOfParamChange(int paramIdx) {}

  // The idle timer's tick (every IDLE_TIMER_RATE ms on the main run loop,
  // driven by whoever runs that loop): parameters changed by the host since
  // the last tick are sent to an open editor's controls, then OnIdle runs.
  void OnTimer();
  virtual void OnIdle() {}

protected:
  // Marks a parameter changed by the host; lock-free, any thread.
  void MarkParamChangedFromHost(int paramIdx);

private:
  std::unique_ptr<std::atomic<bool>[]> mChangedFromHost;
};

} // namespace iplug
