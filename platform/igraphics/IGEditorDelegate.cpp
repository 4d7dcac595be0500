#include "igraphics/IGEditorDelegate.h"

#include <cmath>

namespace iplug {
namespace igraphics {

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

void IGEditorDelegate::OnRestoreState()
{
  if (!GetUI())
    return;
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  int width = GetLastWidth();
  int height = GetLastHeight();
  float scale = GetLastScale();
  if (GetUI())
    GetUISize(width, height, scale);
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  return true;
}

int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  int width = 0;
  int height = 0;
  float scale = 0.0f;
  // A read at -1 fails and leaves its field at 0, so a missing field also
  // zeroes the ones after it.
  int pos = chunk.Get(&width, startPos);
  pos = chunk.Get(&height, pos);
  pos = chunk.Get(&scale, pos);
  if (std::isnan(scale))
    scale = 0.0f; // a broken chunk must not reach the editor's drawing

  if (GetUI())
  {
    if (width != 0 && height != 0 && scale != 0.0f)
      ResizeUIFromState(width, height, scale);
  }
  else
    SetLastSize(width, height, scale);
  return pos;
}

void IGEditorDelegate::SetLastSize(int width, int height, float scale)
{
  mLastWidth.store(width, std::memory_order_relaxed);
  mLastHeight.store(height, std::memory_order_relaxed);
  mLastScale.store(scale, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// WINDOW SIDE, PLACEHOLDER. The editor side replaces everything from here to
// the end of the file with its own file (the real graphics context): delete
// this block in the same change that adds the definitions elsewhere.
// Until then no context can exist, so every editor open fails quietly.
// ---------------------------------------------------------------------------

IGEditorDelegate::~IGEditorDelegate() = default;

IGraphics* IGEditorDelegate::CreateGraphics()
{
  return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr;
}

void IGEditorDelegate::LayoutUI(IGraphics* pGraphics)
{
  if (mLayoutFunc)
    mLayoutFunc(pGraphics);
}

void* IGEditorDelegate::OpenWindow(void*)
{
  return nullptr;
}

void IGEditorDelegate::CloseWindow() {}

void IGEditorDelegate::GetUISize(int& width, int& height, float& scale) const
{
  width = GetLastWidth();
  height = GetLastHeight();
  scale = GetLastScale();
}

void IGEditorDelegate::ResizeUIFromState(int, int, float) {}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  IEditorDelegate::SendParameterValueFromDelegate(paramIdx, value, normalized);
}

} // namespace igraphics
} // namespace iplug
