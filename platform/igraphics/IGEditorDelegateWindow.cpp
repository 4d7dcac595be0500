// The window side of the editor delegate: making the graphics context,
// opening and closing the editor, and following values into its controls.

#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphics.h"

namespace iplug {
namespace igraphics {

IGEditorDelegate::~IGEditorDelegate()
{
  if (IGraphics* graphics = mGraphics.exchange(nullptr))
  {
    graphics->CloseWindow();
    delete graphics;
  }
}

IGraphics* IGEditorDelegate::CreateGraphics()
{
  return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr;
}

void IGEditorDelegate::LayoutUI(IGraphics* pGraphics)
{
  if (mLayoutFunc)
    mLayoutFunc(pGraphics);
}

void* IGEditorDelegate::OpenWindow(void* pParent)
{
  IGraphics* graphics = GetUI();
  if (!graphics)
  {
    graphics = CreateGraphics();
    if (!graphics)
      return nullptr;
    mGraphics.store(graphics, std::memory_order_release);
  }
  const int width = GetLastWidth();
  const int height = GetLastHeight();
  const float scale = GetLastScale();
  if (width != 0 && height != 0 && scale != 0.f)
    graphics->Resize(width, height, scale, false);

  // The context lays out the panel and pushes the values once its surface exists.
  void* view = graphics->OpenWindow(pParent);
  if (!view)
  {
    // No surface: nothing of this context can be shown; it goes again.
    mGraphics.store(nullptr, std::memory_order_release);
    delete graphics;
  }
  return view;
}

void IGEditorDelegate::CloseWindow()
{
  IGraphics* graphics = GetUI();
  if (!graphics)
    return;
  SetLastSize(graphics->Width(), graphics->Height(), graphics->GetDrawScale());
  graphics->CloseWindow();
  mGraphics.store(nullptr, std::memory_order_release);
  OnUIClose();
  delete graphics;
}

void IGEditorDelegate::GetUISize(int& width, int& height, float& scale) const
{
  if (IGraphics* graphics = GetUI())
  {
    width = graphics->Width();
    height = graphics->Height();
    scale = graphics->GetDrawScale();
    return;
  }
  width = GetLastWidth();
  height = GetLastHeight();
  scale = GetLastScale();
}

void IGEditorDelegate::ResizeUIFromState(int width, int height, float scale)
{
  if (IGraphics* graphics = GetUI())
    graphics->Resize(width, height, scale, true);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  if (IGraphics* graphics = GetUI())
  {
    double n = value;
    if (!normalized)
    {
      const IParam* param = GetParam(paramIdx);
      n = param ? param->ToNormalized(value) : value;
    }
    graphics->SetControlValueFromDelegate(paramIdx, n);
  }
  IEditorDelegate::SendParameterValueFromDelegate(paramIdx, value, normalized);
}

} // namespace igraphics
} // namespace iplug
