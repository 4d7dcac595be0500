#include "iplug/IPlugAAX_View.h"

#include <cstdint>

#include "igraphics/IGraphicsLinux.h"
#include "igraphics/IGraphicsOffscreen.h"
#include "iplug/IPlugAAX.h"

namespace iplug {

AAX_IEffectGUI* AAX_CEffectGUI_IPLUG::Create()
{
  return new AAX_CEffectGUI_IPLUG;
}

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
  DeleteViewContainer();
}

void AAX_CEffectGUI_IPLUG::CreateViewContents()
{
  mPlug = dynamic_cast<IPlugAAX*>(GetEffectParameters());
}

void AAX_CEffectGUI_IPLUG::CreateViewContainer()
{
  AAX_IViewContainer* container = GetViewContainer();
  if (!mPlug || !container || !mPlug->HasUI() || mOpen)
    return;

  igraphics::ILinuxParent parent;
  switch (container->GetType())
  {
    case AAX_eViewContainer_Type_XWindow:
      parent.kind = igraphics::ILinuxParent::kX11;
      parent.xWindow = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(container->GetPtr()));
      break;
    case AAX_eViewContainer_Type_Offscreen:
      parent.kind = igraphics::ILinuxParent::kOffscreen;
      parent.offscreen = static_cast<igraphics::IOffscreenParent*>(container->GetPtr());
      break;
    default: return; // a kind of view this platform cannot show
  }

  // Opened and linked to the container in one go, so that a restore on
  // another thread finds the editor either closed or complete.
  mPlug->WithUI([&](igraphics::IGraphics*) {
    if (!mPlug->OpenWindow(&parent))
      return;
    mOpen = true;
    if (igraphics::IGraphics* graphics = mPlug->GetUI())
    {
      graphics->SetViewContainer(container);
      AAX_Point size = graphics->GetViewSizeForHost();
      container->SetViewSize(size);
    }
  });
}

void AAX_CEffectGUI_IPLUG::DeleteViewContainer()
{
  if (!mOpen || !mPlug)
    return;
  mPlug->WithUI([&](igraphics::IGraphics* graphics) {
    if (graphics)
      graphics->SetViewContainer(nullptr);
    mPlug->CloseWindow();
  });
  mOpen = false;
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* outSize) const
{
  if (!outSize)
    return AAX_ERROR_NULL_OBJECT;
  *outSize = AAX_Point(0.f, 0.f);
  if (mPlug && mOpen)
    mPlug->WithUI([&](igraphics::IGraphics* graphics) {
      if (graphics)
        *outSize = graphics->GetViewSizeForHost();
    });
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup()
{
  if (!mPlug)
    return AAX_SUCCESS;
  // A restore busy with the editor on another thread: this tick is left out.
  mPlug->TryWithUI([&](igraphics::IGraphics* graphics) {
    const double now = graphics ? graphics->GetTimeMs() : 0.0;
    // The framework's idle timer: host changes go to the controls.
    if (graphics && (mLastIdleMs < 0.0 || now - mLastIdleMs >= IDLE_TIMER_RATE))
    {
      mLastIdleMs = now;
      mPlug->OnTimer();
    }
    if (auto* context = dynamic_cast<igraphics::IGraphicsLinux*>(mPlug->GetUI()))
      context->RunTimers();
  });
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::ParameterUpdated(AAX_CParamID)
{
  // The idle timer brings host changes into the controls.
  return AAX_SUCCESS;
}

} // namespace iplug
