/*
 * Enforces the editor's life cycle: Initialize must supply the effect parameters before a
 * container is accepted, and a held container goes through DeleteViewContainer before it is
 * replaced or dropped.
 */
#include "aax/AAX_CEffectGUI.h"

#include "aax/AAX_IViewContainer.h"

AAX_Result AAX_CEffectGUI::Initialize(AAX_IEffectParameters* effectParameters)
{
  if (!effectParameters)
    return AAX_ERROR_NULL_OBJECT;
  mEffectParameters = effectParameters;
  CreateViewContents();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
  // Detaching comes first so that DeleteViewContainer can still reach the effect parameters.
  if (mViewContainer)
    SetViewContainer(nullptr);
  mEffectParameters = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* viewContainer)
{
  if (mViewContainer)
  {
    // The pointer is cleared after the hook, which can therefore still call GetViewContainer.
    DeleteViewContainer();
    mViewContainer = nullptr;
  }
  if (viewContainer)
  {
    if (!mEffectParameters)
      return AAX_ERROR_NOT_INITIALIZED;
    mViewContainer = viewContainer;
    CreateViewContainer();
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* outSize) const
{
  if (!outSize)
    return AAX_ERROR_NULL_OBJECT;
  *outSize = AAX_Point(0.0f, 0.0f);
  return AAX_SUCCESS;
}
