#pragma once
// Parameter values into processing settings. Each function takes the plain
// value of one parameter and stores the settings it implies, relaxed; a value
// it does not act on leaves every setting as it was. Real-time safe.

#include "dsp/PreampState.h"

namespace velmora::dsp {

// "BOOST" in dB (20 .. 64): the drive factor, -30 dB .. +15 dB.
void WriteBoost(PreampState& s, double boostDb);
// "OUTPUT" in dB: the output gain factor.
void WriteOutput(PreampState& s, double outputDb);
// "MODE": the value truncated toward zero; only 0 .. 3 act (MIC, LINE, DI,
// TONE SHAPER), NaN and values out of the 32-bit range do not.
void WriteMode(PreampState& s, double mode);

// The switches: the value truncated toward zero; only 0 and 1 act.
void WriteBypass(PreampState& s, double value);
void WriteHighPass(PreampState& s, double value);
void WriteLowPass(PreampState& s, double value);
void WritePad(PreampState& s, double value);
void WritePhaseInvert(PreampState& s, double value);
void WriteOversampling(PreampState& s, double value);

} // namespace velmora::dsp
