// Velmora's audio hooks: the block processing and the reset.

#include "dsp/PreampBlock.h"
#include "plugin/Velmora.h"

void Velmora::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const int32_t latency = velmora::dsp::ProcessPreampBlock(mPreamp, GetSampleRate(), inputs, outputs, nFrames);
  // Only a change of the bypass or oversampling switch changes the latency;
  // telling the host is left to the framework.
  if (latency != GetLatency())
    SetLatency(latency);
}

void Velmora::OnReset()
{
  // The resampling filters start again from silence. The SVF states, the DC
  // blocker, the denormal offset and the settings carry on.
  velmora::dsp::ClearResamplingFilters(mPreamp);
}
