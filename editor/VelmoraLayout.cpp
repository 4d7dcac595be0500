// The editor panel: corner resizer, background, value bubble, font, three
// film-strip knobs and six film-strip switches.

#include "editor/VelmoraEditor.h"
#include "plugin/VelmoraParams.h"
#include "resources/PanelGeometry.h"

using namespace iplug::igraphics;

namespace velmora {

namespace {

// Knobs have no bubble argument because the last field is fixed to true: turning one shows its
// value.
ControlPlacement Knob(const panel::Spot& at, const panel::Strip& strip, int paramIdx)
{
  return {ControlPlacement::kKnob, at.left, at.top, strip.image, strip.frames, paramIdx, true};
}

// Unlike a knob, a switch states in its row whether it shows a bubble; only the oversampling
// switch does.
ControlPlacement Switch(const panel::Spot& at, const panel::Strip& strip, int paramIdx, bool showsBubble)
{
  return {ControlPlacement::kSwitch, at.left, at.top, strip.image, strip.frames, paramIdx, showsBubble};
}

} // namespace

// Rows are positional and attached from first to last. A tenth row would not compile, while a
// missing one would be filled with zeros, which reads as a knob with a null image, so
// kNumPanelControls must change together with the rows.
const ControlPlacement kPanelControls[kNumPanelControls] = {
  Knob(panel::kBoost, panel::kBigKnob, kBoost),
  Knob(panel::kOutput, panel::kBigKnob, kOutput),
  Knob(panel::kMode, panel::kModeKnob, kMode),
  Switch(panel::kHpf, panel::kButton, kHPF, false),
  Switch(panel::kLpf, panel::kButton, kLPF, false),
  Switch(panel::kPhase, panel::kButton, kPhaseInvert, false),
  Switch(panel::kPad, panel::kButton, kPad, false),
  Switch(panel::kBypass, panel::kButton, kBypass, false),
  Switch(panel::kOversampling, panel::kOsSwitch, kOversampling, true),
};

void LayoutEditor(IGraphics* pGraphics)
{
  pGraphics->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20.f);
  pGraphics->AttachBackground(panel::kBackgroundImage);
  pGraphics->EnableMouseOver(true);
  pGraphics->EnableMultiTouch(pGraphics->PlatformSupportsMultiTouch());
  // The bubble action functions set below display their text through this control, so the panel
  // needs it as soon as one row has showsBubble set.
  pGraphics->AttachBubbleControl(DEFAULT_TEXT);
  pGraphics->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");

  for (const ControlPlacement& row : kPanelControls)
  {
    // The false says that the strip's frames are stacked vertically, not side by side.
    const IBitmap bitmap = pGraphics->LoadBitmap(row.image, row.frames, false, 0);
    IControl* control = nullptr;
    if (row.kind == ControlPlacement::kKnob)
      control = new IBKnobControl(row.left, row.top, bitmap, row.paramIdx, EDirection::Vertical, 4.0);
    else
      control = new IBSwitchControl(row.left, row.top, bitmap, row.paramIdx);
    // The tag -1 and the empty group leave the control untagged and ungrouped; the context owns it
    // from here on.
    IControl* attached = pGraphics->AttachControl(control, -1, "");
    if (row.showsBubble)
      attached->SetActionFunction(ShowBubbleVerticalActionFuncSTD);
  }
}

} // namespace velmora
