#pragma once
// Velmora's editor: the graphics factory, the panel layout and the value
// bubble action functions. Velmora's constructor installs the first two as
// the editor delegate's mMakeGraphicsFunc and mLayoutFunc.

#include "igraphics/IGraphics.h"

namespace velmora {

// A new graphics context for the editor: 1043 x 243 points, 60 frames per
// second, draw scale 1.0, with the bundle identifier and the shared
// resources sub-folder set. Never null.
iplug::igraphics::IGraphics* MakeEditorGraphics(iplug::igraphics::IGEditorDelegate& delegate);

// Fills a new, empty context with the panel.
void LayoutEditor(iplug::igraphics::IGraphics* pGraphics);

// Where the panel's controls sit (editor points) and what they show.
struct ControlPlacement
{
  enum EKind
  {
    kKnob,
    kSwitch
  };
  EKind kind;
  float left;
  float top;
  const char* image;
  int frames;
  int paramIdx;
  bool showsBubble;
};
inline constexpr int kNumPanelControls = 9;
// The controls in the order the layout attaches them.
extern const ControlPlacement kPanelControls[kNumPanelControls];

} // namespace velmora

namespace iplug {
namespace igraphics {

// The value of the control's parameter in the bubble above the control
// (vertical) or right of it (horizontal), content at least 50 x 20 points.
void ShowBubbleVerticalActionFuncSTD(IControl* pCaller);
void ShowBubbleHorizontalActionFuncSTD(IControl* pCaller);

} // namespace igraphics
} // namespace iplug
