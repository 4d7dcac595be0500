#pragma once
// AAX_IViewContainer: the host's side of an editor window. The host gives
// one to the effect's editor when it opens it; the editor asks it for the
// native parent view, for the modifier keys, to resize the host's window and
// whether the host wants a mouse press on a parameter's control for itself.

#include "aax/AAX.h"
#include "aax/AAX_GUITypes.h"

class AAX_IViewContainer
{
public:
  virtual ~AAX_IViewContainer() = default;

  // AAX_EViewContainer_Type of GetPtr().
  virtual int32_t GetType() = 0;
  virtual void* GetPtr() = 0;
  virtual AAX_Result GetModifiers(uint32_t* outModifiers) = 0;
  // The editor's view changed size (screen points; X11 pixels for an XWindow).
  virtual AAX_Result SetViewSize(AAX_Point& inSize) = 0;

  // A press, drag or release on the control of a host parameter. AAX_SUCCESS
  // means the host handled the event and the editor must not; any other
  // result leaves it to the editor.
  virtual AAX_Result HandleParameterMouseDown(AAX_CParamID parameterID, uint32_t modifiers) = 0;
  virtual AAX_Result HandleParameterMouseDrag(AAX_CParamID parameterID, uint32_t modifiers) = 0;
  virtual AAX_Result HandleParameterMouseUp(AAX_CParamID parameterID, uint32_t modifiers) = 0;
};
