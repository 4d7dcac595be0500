#pragma once
// The host's side of parameter automation, as a plug-in instance sees it.
// A plug-in that wants a host parameter changed posts a set-value request;
// the host answers, if it does, by calling the instance's
// UpdateParameterNormalizedValue. Touch and release bracket a user's edit.

#include "aax/AAX.h"

class AAX_IAutomationDelegate
{
public:
  virtual ~AAX_IAutomationDelegate() = default;

  virtual AAX_Result PostSetValueRequest(AAX_CParamID parameterID, double normalizedValue) = 0;
  virtual AAX_Result PostTouchRequest(AAX_CParamID parameterID) = 0;
  virtual AAX_Result PostReleaseRequest(AAX_CParamID parameterID) = 0;
};
