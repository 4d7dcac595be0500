#pragma once
// The editor side of the AAX binding: the editor object the host creates
// from the effect's slot-1 factory, and the interface through which the
// graphics context reaches the host's view container.

#include <cstdint>

#include "aax/AAX_CEffectGUI.h"
#include "aax/AAX_IViewContainer.h"

namespace iplug {

class IPlugAAX;

// A graphics context's link to the host's view container: set while the
// editor is open in a container, null otherwise.
class IPlugAAXView_Interface
{
public:
  virtual ~IPlugAAXView_Interface() = default;
  void SetViewContainer(AAX_IViewContainer* viewContainer) { mAAXViewContainer = viewContainer; }
  AAX_IViewContainer* GetViewContainer() const { return mAAXViewContainer; }

private:
  AAX_IViewContainer* mAAXViewContainer = nullptr;
};

class AAX_CEffectGUI_IPLUG : public AAX_CEffectGUI
{
public:
  AAX_CEffectGUI_IPLUG() = default;
  ~AAX_CEffectGUI_IPLUG() override;

  // The editor factory of the effect description (slot 1).
  static AAX_IEffectGUI* Create();

  AAX_Result GetViewSize(AAX_Point* outSize) const override;
  // Runs the framework's timers that are due: the idle timer's drain of
  // host changes into the controls, the context's redraw and its window.
  AAX_Result TimerWakeup() override;
  AAX_Result ParameterUpdated(AAX_CParamID parameterID) override;

  // The plug-in object behind the instance, or null.
  IPlugAAX* GetPlug() const { return mPlug; }

protected:
  void CreateViewContents() override;
  // Opens the editor in the container when the container is of a kind this
  // platform can show and the plug-in has an editor.
  void CreateViewContainer() override;
  // Closes an open editor.
  void DeleteViewContainer() override;

private:
  IPlugAAX* mPlug = nullptr;
  bool mOpen = false;
  double mLastIdleMs = -1.0;
};

} // namespace iplug
