#pragma once
// The framework's plug-in base for the AAX binding.
//
// NOTE: skeleton. It holds only what the signal path needs (sample rate,
// latency reporting, the processing entry); the full class with its bases
// (IPlugAPIBase, AAX_CIPlugParameters, ...) replaces it.

#include "aax/AAX_IController.h"
#include "iplug/IPlugProcessor.h"
#include "iplug/IPlugStructs.h"

namespace iplug {

class IPlugAAX : public IPlugProcessor
{
public:
  IPlugAAX(const InstanceInfo& info, const Config& config);
  ~IPlugAAX() override;

  // Tells the host, then stores the value and resizes the bypass delay line.
  void SetLatency(int samples) override;

protected:
  AAX_IController* mController = nullptr;
};

} // namespace iplug
