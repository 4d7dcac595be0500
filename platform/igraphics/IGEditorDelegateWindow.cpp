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
  std::lock_guard<std::recursive_mutex> lock(mUIMutex);
  IGraphics* graphics = GetUI();
  if (!graphics)
  {
    graphics = CreateGraphics();
    if (!graphics)
      return nullptr;
  }
  const int width = GetLastWidth();
  const int height = GetLastHeight();
  const float scale = GetLastScale();
  if (IsApplicableSize(width, height, scale))
    graphics->Resize(width, height, scale, false);
  mGraphics.store(graphics, std::memory_order_release);
  MirrorUISize(graphics);

  // The context lays out the panel and pushes the values once its surface exists.
  void* view = graphics->OpenWindow(pParent);
  if (!view)
  {
    // No surface: nothing of this context can be shown; it goes again.
    mGraphics.store(nullptr, std::memory_order_release);
    MirrorUISize(nullptr);
    delete graphics;
  }
  return view;
}

void IGEditorDelegate::CloseWindow()
{
  IGraphics* graphics = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(mUIMutex);
    graphics = GetUI();
    if (!graphics)
      return;
    // Remembered first, then the mirror withdrawn: a save finds one or the other.
    SetLastSize(graphics->Width(), graphics->Height(), graphics->GetDrawScale());
    mGraphics.store(nullptr, std::memory_order_release);
    MirrorUISize(nullptr);
  }
  // No other thread can reach the context now.
  graphics->CloseWindow();
  OnUIClose();
  delete graphics;
}

bool IGEditorDelegate::GetUISize(int& width, int& height, float& scale) const
{
  const UISizeMirror::Size ui = mUISize.Load();
  if (!ui.open)
    return false;
  width = ui.width;
  height = ui.height;
  scale = ui.scale;
  return true;
}

void IGEditorDelegate::OnUIResized(const IGraphics& graphics)
{
  if (&graphics == GetUI())
    MirrorUISize(&graphics);
}

void IGEditorDelegate::MirrorUISize(const IGraphics* graphics)
{
  UISizeMirror::Size size;
  if (graphics)
  {
    size.open = true;
    size.width = graphics->Width();
    size.height = graphics->Height();
    size.scale = graphics->GetDrawScale();
  }
  mUISize.Store(size);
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
