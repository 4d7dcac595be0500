#pragma once
// What a plug-in instance may ask of the host that created it. The host
// implements this interface and hands it to the instance when it initialises
// it (AAX_IEffectParameters::Initialize); AAX_VController is the plug-in
// side's view of it. The controller must outlive the instance's use of it
// (until Uninitialize or the last Release).

#include "aax/AAX.h"

class AAX_IAutomationDelegate;

class AAX_IController
{
public:
  virtual ~AAX_IController() = default;

  virtual AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const = 0;
  virtual AAX_Result SetSignalLatency(int32_t numSamples) = 0;
  virtual AAX_Result GetSignalLatency(int32_t* outNumSamples) const = 0;

  // The host's automation interface, or null when the host takes no
  // set-value requests (then a request only updates the host parameter).
  virtual AAX_IAutomationDelegate* GetAutomationDelegate() const { return nullptr; }
};

using AAX_VController = AAX_IController;
