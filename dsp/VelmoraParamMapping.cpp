#include <cmath>
#include <cstdint>

#include "plugin/Velmora.h"

namespace {

// exp(kDbToFactor * dB): the nearest double to the decimal 0.1151292546497,
// not ln(10) / 20.
constexpr double kDbToFactor = 0.1151292546497;

// Stored, not computed: each is exp(kDbToFactor * dB) correctly rounded.
constexpr double kPadFactor = 0.10000000000000456; // -20 dB

struct ModeSettings
{
  double shelfGainDb;
  double shelfFreq;
  double shelfQ;
  double modeGain;
};

constexpr ModeSettings kModes[] = {
  {18.0, 40.0, 0.9, 1.0},                    // MIC, 0 dB
  {6.0, 60.0, 0.6, 0.31622776601684516},     // LINE, -10 dB
  {-4.0, 100.0, 0.7, 0.5011872336272791},    // DI, -6 dB
  {-18.0, 200.0, 1.4, 1.9952623149688522},   // TONE SHAPER, +6 dB
};

// Truncation toward zero, or false for a value that no 32-bit int holds (NaN included).
bool TruncateToInt(double value, int32_t& n)
{
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return false;
  n = static_cast<int32_t>(value);
  return true;
}

} // namespace

void Velmora::OnParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;

  const double v = GetParam(paramIdx)->Value();
  constexpr auto relaxed = std::memory_order_relaxed;

  if (paramIdx == kBoost)
  {
    const double driveDb = ((v - 20.0) / 44.0) * 45.0 - 30.0;
    mDrive.store(std::exp(kDbToFactor * driveDb), relaxed);
    return;
  }
  if (paramIdx == kOutput)
  {
    mOutputGain.store(std::exp(kDbToFactor * v), relaxed);
    return;
  }

  int32_t n = 0;
  if (!TruncateToInt(v, n))
    return;

  if (paramIdx == kMode)
  {
    if (n < kModeMic || n > kModeToneShaper)
      return;
    const ModeSettings& mode = kModes[n];
    mShelfGainDb.store(mode.shelfGainDb, relaxed);
    mShelfFreq.store(mode.shelfFreq, relaxed);
    mShelfQ.store(mode.shelfQ, relaxed);
    mModeGain.store(mode.modeGain, relaxed);
    return;
  }

  // The six switches act on 0 and 1 only.
  if (n != 0 && n != 1)
    return;
  const bool on = n == 1;
  switch (paramIdx)
  {
    case kBypass:
      mEngaged.store(on ? 1 : 0, relaxed);
      break;
    case kHPF:
      mHpfFreq.store(on ? 10 : 6, relaxed);
      mHpfQ.store(on ? 0.107 : 0.407, relaxed);
      break;
    case kLPF:
      mLpfFreq.store(on ? 10000 : 22000, relaxed);
      mLpfQ.store(on ? 0.407 : 0.807, relaxed);
      break;
    case kPad:
      mPad.store(on ? kPadFactor : 1.0, relaxed);
      break;
    case kPhaseInvert:
      mPhase.store(on ? -1.0 : 1.0, relaxed);
      break;
    case kOversampling:
      mOversampleFactor.store(on ? 2 : 0, relaxed);
      mLatencySamples.store(on ? 80 : 16, relaxed);
      break;
    default:
      break;
  }
}
