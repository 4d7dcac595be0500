/*
 * Draws a handle in the panel's bottom-right corner and turns drags on it into resizes of the
 * context. OnInit stores the size that a double click returns to; OnMouseDown records the press
 * point and scale that OnMouseDrag measures against until OnMouseUp. A resize can change the draw
 * scale in mid-drag, so positions are compared in screen points.
 */
#include "igraphics/ICornerResizerControl.h"

#include <algorithm>

#include "igraphics/IGraphics.h"

namespace iplug {
namespace igraphics {

// The bounds given here are replaced by the corner square once OnInit runs with a context.
ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
  : IControl(graphicsBounds), mSize(size), mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor)
{
}

void ICornerResizerControl::OnInit()
{
  if (IGraphics* g = GetUI())
  {
    mInitialWidth = g->Width();
    mInitialHeight = g->Height();
  }
  UpdateBounds();
}

void ICornerResizerControl::UpdateBounds()
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  // mSize screen points at every draw scale.
  const float side = mSize / g->GetDrawScale();
  const float w = static_cast<float>(g->Width());
  const float h = static_cast<float>(g->Height());
  // With mSize 20 at scale 2 the side is 10, so an 800 by 600 panel has the square from 790, 590
  // to its corner.
  SetTargetAndDrawRECTs(IRECT(w - side, h - side, w, h));
  SetDirty(false);
}

void ICornerResizerControl::OnRescale()
{
  UpdateBounds();
}

const IColor& ICornerResizerControl::CurrentColor() const
{
  // Dragging is tested first, so its colour stays even when the pointer leaves the square.
  if (mDragging)
    return mDragColor;
  if (mMouseIsOver)
    return mMouseOverColor;
  return mColor;
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  mDragging = true;
  mStartScale = g->GetDrawScale();
  // Screen points from the panel's top-left corner.
  mStartScreenX = x * mStartScale;
  mStartScreenY = y * mStartScale;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  IGraphics* g = GetUI();
  // Both start coordinates are divisors below, so they must be positive.
  if (!g || !mDragging || mStartScreenX <= 0.f || mStartScreenY <= 0.f)
    return;
  const float scale = g->GetDrawScale();
  const float screenX = x * scale;
  const float screenY = y * scale;
  if (g->GetResizerMode() == EUIResizerMode::Scale)
  {
    // The smaller ratio wins: from 800, 600 to 1200, 750 gives 1.5 and 1.25, so 1.25. It
    // multiplies the scale at the press, since the current one already contains earlier steps of
    // this drag.
    const float ratio = std::min(screenX / mStartScreenX, screenY / mStartScreenY);
    g->Resize(g->Width(), g->Height(), mStartScale * ratio);
  }
  else
  {
    g->Resize(static_cast<int>(screenX / scale), static_cast<int>(screenY / scale), scale);
  }
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (IGraphics* g = GetUI())
    g->Resize(mInitialWidth, mInitialHeight, 1.f);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The cursor is saved on entry only, or a later move would save the resize cursor as the
  // previous one. The base call sets the flag, so it comes last.
  if (!mMouseIsOver)
  {
    if (IGraphics* g = GetUI())
      mPrevCursor = g->SetMouseCursor(ECursor::SIZENWSE);
  }
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  if (mMouseIsOver)
  {
    if (IGraphics* g = GetUI())
      g->SetMouseCursor(mPrevCursor);
  }
  IControl::OnMouseOut();
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  // The lower-right half of the square.
  g.FillTriangle(CurrentColor(), mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B);
}

} // namespace igraphics
} // namespace iplug
