#pragma once
// AAX_CEffectGUI: the SDK's base for an effect's editor. It keeps the
// instance and the view container and turns the host's calls into three
// hooks: CreateViewContents (once, at initialisation), CreateViewContainer
// (a container arrived) and DeleteViewContainer (it goes away).

#include "aax/AAX_IEffectGUI.h"

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
  AAX_CEffectGUI() = default;
  ~AAX_CEffectGUI() override = default;

  AAX_Result Initialize(AAX_IEffectParameters* effectParameters) override;
  AAX_Result Uninitialize() override;
  AAX_Result SetViewContainer(AAX_IViewContainer* viewContainer) override;
  AAX_Result GetViewSize(AAX_Point* outSize) const override;
  AAX_Result TimerWakeup() override { return AAX_SUCCESS; }
  AAX_Result ParameterUpdated(AAX_CParamID) override { return AAX_SUCCESS; }

  AAX_IEffectParameters* GetEffectParameters() const { return mEffectParameters; }
  AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }

protected:
  virtual void CreateViewContents() {}
  virtual void CreateViewContainer() = 0;
  virtual void DeleteViewContainer() = 0;

private:
  AAX_IEffectParameters* mEffectParameters = nullptr;
  AAX_IViewContainer* mViewContainer = nullptr;
};
