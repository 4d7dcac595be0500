// Where the editor's controls sit on the panel and how their film strips are
// cut, in points, as the art tool reads them from the panel's geometry
// (resources/PanelGeometry.h, which the editor's layout uses too). The
// background's labels and scales are drawn from the same numbers as the
// control frames, so a pointer and its scale always agree.
#pragma once

#include "resources/PanelGeometry.h"

namespace velmora::art {

constexpr int kPanelW = panel::kWidth, kPanelH = panel::kHeight;

struct StripSize
{
  int w, h, frames; // one frame, in points, and the frame count
};
constexpr StripSize stripSize(const panel::Strip& s)
{
  return {s.width, s.height, s.frames};
}
constexpr StripSize kBigKnob = stripSize(panel::kBigKnob);
constexpr StripSize kModeKnob = stripSize(panel::kModeKnob);
constexpr StripSize kButton = stripSize(panel::kButton);
constexpr StripSize kOsSwitch = stripSize(panel::kOsSwitch);

struct Spot
{
  double left, top;
};
constexpr Spot spotOf(const panel::Spot& s)
{
  return {s.left, s.top};
}
constexpr Spot kBoostAt = spotOf(panel::kBoost);
constexpr Spot kOutputAt = spotOf(panel::kOutput);
constexpr Spot kModeAt = spotOf(panel::kMode);
constexpr Spot kHpfAt = spotOf(panel::kHpf);
constexpr Spot kLpfAt = spotOf(panel::kLpf);
constexpr Spot kPhaseAt = spotOf(panel::kPhase);
constexpr Spot kPadAt = spotOf(panel::kPad);
constexpr Spot kBypassAt = spotOf(panel::kBypass);
constexpr Spot kOsAt = spotOf(panel::kOversampling);

// The big knob's pointer sweeps from kSweepMin (frame 1) to kSweepMax (last
// frame), degrees clockwise from 12 o'clock; 0 is straight up.
constexpr double kSweepMin = -135.0, kSweepMax = 135.0;
inline double bigKnobAngle(double normalised)
{
  return kSweepMin + (kSweepMax - kSweepMin) * normalised;
}

// The mode selector's four detents: MIC, LINE, DI, TONE SHAPER.
constexpr double kModeAngles[4] = {-90.0, -30.0, 30.0, 90.0};

// Normalised value of a BOOST reading (20 .. 64, drawn on a 1.5 power curve).
double boostNormalised(double value);
// Normalised value of an OUTPUT reading in dB (-18 .. +18, linear).
inline double outputNormalised(double dB)
{
  return (dB + 18.0) / 36.0;
}

} // namespace velmora::art
