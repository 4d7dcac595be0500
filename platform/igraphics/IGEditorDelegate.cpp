#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphics.h"

#include <cmath>

namespace iplug {
namespace igraphics {

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

void IGEditorDelegate::OnRestoreState()
{
  std::lock_guard<std::recursive_mutex> keepOpen(mUIMutex);
  if (!GetUI())
    return;
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  int width = 0;
  int height = 0;
  float scale = 0.0f;
  // The mirror first: once it says closed, the remembered values are those
  // of that close or newer.
  if (!GetUISize(width, height, scale))
  {
    width = GetLastWidth();
    height = GetLastHeight();
    scale = GetLastScale();
  }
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

  std::lock_guard<std::recursive_mutex> keepOpen(mUIMutex);
  if (IGraphics* graphics = GetUI())
  {
    if (IsApplicableSize(width, height, scale))
      graphics->Resize(width, height, scale, true);
  }
  else
    SetLastSize(width, height, scale);
  return pos;
}

bool IGEditorDelegate::IsApplicableSize(int width, int height, float scale)
{
  // A NaN scale is ignored as 0 is: it would pass every limit and reach the
  // drawing. An infinite one is brought to the nearer limit like any other
  // scale out of range.
  return width != 0 && height != 0 && scale != 0.0f && !std::isnan(scale);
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
