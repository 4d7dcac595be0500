#pragma once
// Host parameters: what the host sees of a plug-in parameter. A host
// parameter keeps its own normalised value (0..1); its taper delegate maps
// between normalised and real values and its display delegate turns a real
// value into the host's text.

#include <cstdint>

#include "aax/AAX.h"
#include "aax/AAX_CString.h"
#include "aax/AAX_IEffectParameters.h"

class AAX_IAutomationDelegate;

class AAX_IParameter
{
public:
  virtual ~AAX_IParameter() = default;

  virtual AAX_CParamID Identifier() const = 0;
  virtual const AAX_CString& Name() const = 0;
  virtual bool Automatable() const = 0;

  virtual void SetNumberOfSteps(int32_t numSteps) = 0;
  virtual int32_t GetNumberOfSteps() const = 0;
  virtual void SetType(AAX_EParameterType type) = 0;
  virtual AAX_EParameterType GetType() const = 0;

  virtual double GetNormalizedValue() const = 0;
  virtual double GetNormalizedDefaultValue() const = 0;
  // The plug-in's request: stores the value and posts a set-value request to
  // the automation delegate, if there is one.
  virtual void SetNormalizedValue(double normalizedValue) = 0;
  // The host's update: stores the value.
  virtual void UpdateNormalizedValue(double normalizedValue) = 0;

  // Conversions through the taper, in real values as doubles.
  virtual double GetValueFromNormalized(double normalizedValue) const = 0;
  virtual double GetNormalizedFromValue(double value) const = 0;

  // The host display of a normalised value; maxLength > 0 limits the length.
  virtual bool GetStringFromNormalized(double normalizedValue, int32_t maxLength, AAX_CString& outString) const = 0;
  virtual bool GetNormalizedFromString(const AAX_CString& text, double& outNormalizedValue) const = 0;

  virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
};
