// The editor panel: corner resizer, background, value bubble, font, three
// film-strip knobs and six film-strip switches.

#include "editor/VelmoraEditor.h"
#include "plugin/VelmoraParams.h"

using namespace iplug::igraphics;

namespace velmora {

const ControlPlacement kPanelControls[kNumPanelControls] = {
  {ControlPlacement::kKnob, 132.f, 62.f, "BKNOB.png", 61, kBoost, true},
  {ControlPlacement::kKnob, 445.f, 62.f, "BKNOB.png", 61, kOutput, true},
  {ControlPlacement::kKnob, 308.f, 81.f, "SKNOB.png", 4, kMode, true},
  {ControlPlacement::kSwitch, 674.f, 61.f, "BUTTON.png", 2, kHPF, false},
  {ControlPlacement::kSwitch, 674.f, 153.f, "BUTTON.png", 2, kLPF, false},
  {ControlPlacement::kSwitch, 775.f, 153.f, "BUTTON.png", 2, kPhaseInvert, false},
  {ControlPlacement::kSwitch, 775.f, 61.f, "BUTTON.png", 2, kPad, false},
  {ControlPlacement::kSwitch, 876.f, 61.f, "BUTTON.png", 2, kBypass, false},
  {ControlPlacement::kSwitch, 265.f, 12.f, "OS.png", 2, kOversampling, true},
};

void LayoutEditor(IGraphics* pGraphics)
{
  pGraphics->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20.f);
  pGraphics->AttachBackground("BG.png");
  pGraphics->EnableMouseOver(true);
  pGraphics->EnableMultiTouch(pGraphics->PlatformSupportsMultiTouch());
  pGraphics->AttachBubbleControl(DEFAULT_TEXT);
  pGraphics->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");

  for (const ControlPlacement& row : kPanelControls)
  {
    const IBitmap bitmap = pGraphics->LoadBitmap(row.image, row.frames, false, 0);
    IControl* control = nullptr;
    if (row.kind == ControlPlacement::kKnob)
      control = new IBKnobControl(row.left, row.top, bitmap, row.paramIdx, EDirection::Vertical, 4.0);
    else
      control = new IBSwitchControl(row.left, row.top, bitmap, row.paramIdx);
    IControl* attached = pGraphics->AttachControl(control, -1, "");
    if (row.showsBubble)
      attached->SetActionFunction(ShowBubbleVerticalActionFuncSTD);
  }
}

} // namespace velmora
