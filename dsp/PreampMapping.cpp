#include "dsp/PreampMapping.h"

#include <cstdint>
#include <iterator>

#include "dsp/math/VelmoraMath.h"

namespace velmora::dsp {
namespace {

constexpr auto relaxed = std::memory_order_relaxed;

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
  {18.0, 40.0, 0.9, 1.0},                  // MIC, 0 dB
  {6.0, 60.0, 0.6, 0.31622776601684516},   // LINE, -10 dB
  {-4.0, 100.0, 0.7, 0.5011872336272791},  // DI, -6 dB
  {-18.0, 200.0, 1.4, 1.9952623149688522}, // TONE SHAPER, +6 dB
};

// Truncation toward zero, or false for a value that no 32-bit int holds (NaN included).
bool TruncateToInt(double value, int32_t& n)
{
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return false;
  n = static_cast<int32_t>(value);
  return true;
}

// A switch position: false for a value that is neither 0 nor 1 once truncated.
bool SwitchPosition(double value, bool& on)
{
  int32_t n = 0;
  if (!TruncateToInt(value, n) || (n != 0 && n != 1))
    return false;
  on = n == 1;
  return true;
}

} // namespace

void WriteBoost(PreampState& s, double boostDb)
{
  const double driveDb = ((boostDb - 20.0) / 44.0) * 45.0 - 30.0;
  s.mDrive.store(math::Exp(kDbToFactor * driveDb), relaxed);
}

void WriteOutput(PreampState& s, double outputDb)
{
  s.mOutputGain.store(math::Exp(kDbToFactor * outputDb), relaxed);
}

void WriteMode(PreampState& s, double mode)
{
  int32_t n = 0;
  if (!TruncateToInt(mode, n) || n < 0 || n >= static_cast<int32_t>(std::size(kModes)))
    return;
  const ModeSettings& m = kModes[n];
  s.mShelfGainDb.store(m.shelfGainDb, relaxed);
  s.mShelfFreq.store(m.shelfFreq, relaxed);
  s.mShelfQ.store(m.shelfQ, relaxed);
  s.mModeGain.store(m.modeGain, relaxed);
}

void WriteBypass(PreampState& s, double value)
{
  bool on = false;
  if (SwitchPosition(value, on))
    s.mEngaged.store(on ? 1 : 0, relaxed);
}

void WriteHighPass(PreampState& s, double value)
{
  bool on = false;
  if (!SwitchPosition(value, on))
    return;
  s.mHpfFreq.store(on ? 10 : 6, relaxed);
  s.mHpfQ.store(on ? 0.107 : 0.407, relaxed);
}

void WriteLowPass(PreampState& s, double value)
{
  bool on = false;
  if (!SwitchPosition(value, on))
    return;
  s.mLpfFreq.store(on ? 10000 : 22000, relaxed);
  s.mLpfQ.store(on ? 0.407 : 0.807, relaxed);
}

void WritePad(PreampState& s, double value)
{
  bool on = false;
  if (SwitchPosition(value, on))
    s.mPad.store(on ? kPadFactor : 1.0, relaxed);
}

void WritePhaseInvert(PreampState& s, double value)
{
  bool on = false;
  if (SwitchPosition(value, on))
    s.mPhase.store(on ? -1.0 : 1.0, relaxed);
}

void WriteOversampling(PreampState& s, double value)
{
  bool on = false;
  if (!SwitchPosition(value, on))
    return;
  s.mOversampleFactor.store(on ? 2 : 0, relaxed);
  s.mLatencySamples.store(on ? 80 : 16, relaxed);
}

} // namespace velmora::dsp
