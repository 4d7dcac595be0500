#pragma once
// AAX_CIPlugParameters: the framework's effect-parameters layer over the
// SDK's AAX_CEffectParameters: the static procedures that the effect
// description registers (describe, render) and the taper that maps a host
// parameter through its plug-in parameter.

#include "aax/AAX_CEffectParameters.h"
#include "aax/AAX_CParameter.h"
#include "iplug/IPlugAAX_RenderInfo.h"
#include "iplug/IPlugParameter.h"

class AAX_IEffectDescriptor;

namespace iplug {

struct AAX_SIPlugSetupInfo;

class AAX_CIPlugParameters : public AAX_CEffectParameters
{
public:
  AAX_CIPlugParameters();
  ~AAX_CIPlugParameters() override;

  // Adds one component for one channel configuration (registration side).
  static AAX_Result StaticDescribe(AAX_IEffectDescriptor* effectDescriptor, const AAX_SIPlugSetupInfo& setupInfo);

  // The native render procedure: renders every record's instance in turn.
  static void StaticRenderAudio(AAX_SIPlugRenderInfo* const inInstancesBegin[], const void* inInstancesEnd);

  // One render call of this instance, on the audio thread.
  virtual void RenderAudio(AAX_SIPlugRenderInfo* renderInfo) = 0;
};

// Maps a host parameter through the plug-in parameter's own shape, with its
// step rounding and limits. The parameter must outlive the taper.
template <typename T>
class AAX_CIPlugTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
  explicit AAX_CIPlugTaperDelegate(const IParam& param) : mParam(param) {}

  AAX_CIPlugTaperDelegate* Clone() const override { return new AAX_CIPlugTaperDelegate(*this); }
  T GetMinimumValue() const override { return static_cast<T>(mParam.GetMin()); }
  T GetMaximumValue() const override { return static_cast<T>(mParam.GetMax()); }
  T ConstrainRealValue(T value) const override { return static_cast<T>(mParam.Constrain(static_cast<double>(value))); }
  T NormalizedToReal(double normalizedValue) const override
  {
    return static_cast<T>(mParam.FromNormalized(normalizedValue));
  }
  double RealToNormalized(T realValue) const override { return mParam.ToNormalized(static_cast<double>(realValue)); }

private:
  const IParam& mParam;
};

} // namespace iplug
