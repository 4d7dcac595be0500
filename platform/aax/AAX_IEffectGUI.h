#pragma once
// AAX_IEffectGUI: an effect's editor as the host sees it. The effect's
// slot-1 factory (AAX_CreateEffectGUIProc) makes one; the host takes a
// reference with AddRef, initialises it with the instance whose editor it is,
// hands it a view container to open the editor in (null closes it), wakes
// it periodically on its main thread and releases it at the end.

#include "aax/AAX.h"
#include "aax/AAX_GUITypes.h"
#include "aax/CACFUnknown.h"

class AAX_IEffectParameters;
class AAX_IViewContainer;

class AAX_IEffectGUI : public CACFUnknown
{
public:
  // The instance this editor belongs to; it must outlive the editor's use of it.
  virtual AAX_Result Initialize(AAX_IEffectParameters* effectParameters) = 0;
  virtual AAX_Result Uninitialize() = 0;

  // Opens the editor in the container, or closes it when the container is
  // null. The container must stay valid until it is replaced or cleared.
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* viewContainer) = 0;
  // The open editor's size in screen points, X11 pixels for an XWindow (0, 0 when closed).
  virtual AAX_Result GetViewSize(AAX_Point* outSize) const = 0;

  // The host's main-loop tick: the editor's timers run from here. A host
  // calls it often (every few milliseconds) while an editor exists.
  virtual AAX_Result TimerWakeup() = 0;
  // A host parameter changed; the editor may want to show it.
  virtual AAX_Result ParameterUpdated(AAX_CParamID parameterID) = 0;
};

// The editor factory registered in slot 1 of an effect description.
typedef AAX_IEffectGUI* (*AAX_CreateEffectGUIProc)();
