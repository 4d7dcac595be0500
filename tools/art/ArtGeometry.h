// Where the editor's controls sit on the panel and how their film strips are
// cut, in points. The background's labels and scales are drawn from the same
// numbers as the control frames, so a pointer and its scale always agree.
#pragma once

namespace velmora::art {

constexpr int kPanelW = 1043, kPanelH = 243;

struct StripSize {
  int w, h, frames;  // one frame, in points, and the frame count
};
constexpr StripSize kBigKnob{60, 60, 61};
constexpr StripSize kModeKnob{44, 44, 4};
constexpr StripSize kButton{48, 32, 2};
constexpr StripSize kOsSwitch{100, 24, 2};

struct Spot {
  double left, top;
};
constexpr Spot kBoostAt{132, 62};
constexpr Spot kOutputAt{445, 62};
constexpr Spot kModeAt{308, 81};
constexpr Spot kHpfAt{674, 61};
constexpr Spot kLpfAt{674, 153};
constexpr Spot kPhaseAt{775, 153};
constexpr Spot kPadAt{775, 61};
constexpr Spot kBypassAt{876, 61};
constexpr Spot kOsAt{265, 12};

// The big knob's pointer sweeps from kSweepMin (frame 1) to kSweepMax (last
// frame), degrees clockwise from 12 o'clock; 0 is straight up.
constexpr double kSweepMin = -135.0, kSweepMax = 135.0;
inline double bigKnobAngle(double normalised) { return kSweepMin + (kSweepMax - kSweepMin) * normalised; }

// The mode selector's four detents: MIC, LINE, DI, TONE SHAPER.
constexpr double kModeAngles[4] = {-90.0, -30.0, 30.0, 90.0};

// Normalised value of a BOOST reading (20 .. 64, drawn on a 1.5 power curve).
double boostNormalised(double value);
// Normalised value of an OUTPUT reading in dB (-18 .. +18, linear).
inline double outputNormalised(double dB) { return (dB + 18.0) / 36.0; }

}  // namespace velmora::art
