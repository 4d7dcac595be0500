#pragma once
// ICornerResizerControl: the handle in the bottom-right corner that scales
// (or sizes) the editor. It is a fixed size on screen at every draw scale.

#include "igraphics/IControl.h"

namespace iplug {
namespace igraphics {

class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color, const IColor& mouseOverColor,
                        const IColor& dragColor);

  void OnInit() override;
  void OnRescale() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;

  float GetSize() const { return mSize; }
  bool IsDragging() const { return mDragging; }
  // The colour it draws with now.
  const IColor& CurrentColor() const;
  // Its square from the context's current size and scale.
  void UpdateBounds();

private:
  float mSize;
  IColor mColor, mMouseOverColor, mDragColor;
  bool mDragging = false;
  float mStartScale = 1.f;
  float mStartScreenX = 0.f, mStartScreenY = 0.f;
  int mInitialWidth = 0, mInitialHeight = 0;
  ECursor mPrevCursor = ECursor::ARROW;
};

} // namespace igraphics
} // namespace iplug
