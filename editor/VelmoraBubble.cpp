// The plug-in's bubble action functions: as the toolkit's pair, with a
// minimum content height of 20 points in place of 30.

#include "editor/VelmoraEditor.h"
#include "iplug/IPlugParameter.h"

namespace iplug {
namespace igraphics {

namespace {

const IRECT kMinimumContentBounds(0.f, 0.f, 50.f, 20.f);

} // namespace

void ShowBubbleVerticalActionFuncSTD(IControl* pCaller)
{
  const IParam* param = pCaller->GetParam(0);
  if (!param)
    return; // nothing to show for a control that is not linked
  IGraphics* graphics = pCaller->GetUI();
  const IRECT bounds = pCaller->GetRECT();
  WDL_String display;
  param->GetDisplayWithLabel(display, true);
  const float x = (bounds.L + bounds.R) * 0.5f;
  const float y = bounds.T;
  graphics->ShowBubbleControl(pCaller, x, y, display.Get(), EDirection::Vertical, kMinimumContentBounds);
}

void ShowBubbleHorizontalActionFuncSTD(IControl* pCaller)
{
  const IParam* param = pCaller->GetParam(0);
  if (!param)
    return;
  IGraphics* graphics = pCaller->GetUI();
  const IRECT bounds = pCaller->GetRECT();
  WDL_String display;
  param->GetDisplayWithLabel(display, true);
  const float x = bounds.R;
  const float y = (bounds.T + bounds.B) * 0.5f;
  graphics->ShowBubbleControl(pCaller, x, y, display.Get(), EDirection::Horizontal, kMinimumContentBounds);
}

} // namespace igraphics
} // namespace iplug
