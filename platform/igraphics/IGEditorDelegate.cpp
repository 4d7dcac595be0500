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

// The window side (creating, opening, closing and resizing the editor) is in
// IGEditorDelegateWindow.cpp.

} // namespace igraphics
} // namespace iplug
