#pragma once
// What a plug-in instance may ask of the host that created it. The host
// implements this interface and hands it to the instance when it initialises
// it; AAX_VController is the plug-in side's view of it.

#include "aax/AAX.h"

class AAX_IController
{
public:
  virtual ~AAX_IController() = default;

  virtual AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const = 0;
  virtual AAX_Result SetSignalLatency(int32_t numSamples) = 0;
  virtual AAX_Result GetSignalLatency(int32_t* outNumSamples) const = 0;
};

using AAX_VController = AAX_IController;
