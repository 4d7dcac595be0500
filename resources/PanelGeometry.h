#pragma once
// The panel's geometry, in points: its size, the film strips its controls
// are drawn from and where each control sits. The editor's layout places
// its controls from these numbers, and the art tool draws the strips and the
// background's seats, legends and scales from the same ones, so a control
// always lands on the art drawn for it.

namespace velmora::panel {

inline constexpr int kWidth = 1043;
inline constexpr int kHeight = 243;
inline constexpr const char* kBackgroundImage = "BG.png";

// A film strip: one frame's size, the number of frames (stacked vertically,
// the first at the top) and the image file.
struct Strip
{
  int width;
  int height;
  int frames;
  const char* image;
};
inline constexpr Strip kBigKnob{60, 60, 61, "BKNOB.png"}; // BOOST, OUTPUT
inline constexpr Strip kModeKnob{44, 44, 4, "SKNOB.png"}; // MODE
inline constexpr Strip kButton{48, 32, 2, "BUTTON.png"};  // HPF, LPF, PHASE, PAD, BYPASS
inline constexpr Strip kOsSwitch{100, 24, 2, "OS.png"};   // oversampling

// A control's top-left corner on the panel.
struct Spot
{
  float left;
  float top;
};
inline constexpr Spot kBoost{132.f, 62.f};
inline constexpr Spot kOutput{445.f, 62.f};
inline constexpr Spot kMode{308.f, 81.f};
inline constexpr Spot kHpf{674.f, 61.f};
inline constexpr Spot kLpf{674.f, 153.f};
inline constexpr Spot kPhase{775.f, 153.f};
inline constexpr Spot kPad{775.f, 61.f};
inline constexpr Spot kBypass{876.f, 61.f};
inline constexpr Spot kOversampling{265.f, 12.f};

} // namespace velmora::panel
