#include "iplug/IPlugAAX.h"

namespace iplug {

IPlugAAX::IPlugAAX(const InstanceInfo&, const Config& config)
  : IPlugProcessor(config)
{
}

IPlugAAX::~IPlugAAX() = default;

void IPlugAAX::SetLatency(int samples)
{
  if (mController)
    mController->SetSignalLatency(samples);
  IPlugProcessor::SetLatency(samples);
}

} // namespace iplug
