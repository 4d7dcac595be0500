// Velmora::OnParamChange: parameter values to processing settings, with the
// exact constants. Each case starts from settings no hook ever writes, so a
// case shows exactly which members it writes.

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/VelmoraTestAccess.h"

namespace {

using Edit = std::function<void(VelmoraSettings&)>;

// Drives Velmora::OnParamChange with one value at a time and compares the whole settings record
// with an expected copy. A table supplies the parameter index, the raw value and an edit that
// turns the sentinel record into the expected one. For each row a fresh plug-in receives the value
// first, then the sentinel record, then the call. The remaining tests cover foreign indices,
// agreement between the constructor and the parameter defaults, and the framework's longer hook.
struct MappingCase
{
  const char* what;
  int idx;
  double value;
  Edit expected; // applied to the sentinel settings; empty: nothing written
};

// Direct calls may see values the framework never passes; the parameter is
// redefined wide and unstepped so that the value reaches the hook as given.
void PutRawValue(Velmora& plug, int idx, double value)
{
  iplug::IParam& p = *plug.GetParam(idx);
  // BOOST and OUTPUT keep their definitions, since their table values lie in range and doubles are
  // not rounded to the step. The others are stepped integers: MODE would turn both 3.99 and 4 into
  // 3 before the hook saw them. The wide range has to contain the largest finite table value,
  // 1e11.
  if (idx != kBoost && idx != kOutput)
    p.InitDouble(p.GetName(), 0.0, -1e12, 1e12, 0.001);
  p.Set(value);
}

// A mode writes these four members together. The shelf gain stays in decibels while modeGain is a
// linear factor: LINE's 0.316 is 10^(-10/20), or -10 dB.
void ApplyMode(VelmoraSettings& s, double gainDb, double freq, double q, double modeGain)
{
  s.shelfGainDb = gainDb;
  s.shelfFreq = freq;
  s.shelfQ = q;
  s.modeGain = modeGain;
}

// NaN fails every ordered comparison, so a check that only asks "too low or too high?" would let
// it through.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// BOOST spreads 45 dB over its 44 units: 42 gives -30 + 22 * 45 / 44 = -7.5 dB, and 10^(-7.5/20)
// is 0.4217. Switch and mode values are cut toward zero, so -0.5 counts as 0 while -1 is rejected.
// The range has to be tested on the double, because converting 1e11 to a 32-bit int is undefined.
const MappingCase kCases[] = {
  {"BOOST 20 is -30 dB", kBoost, 20.0, [](VelmoraSettings& s) { s.drive = 0.031622776601685956; }},
  {"BOOST 64 is +15 dB", kBoost, 64.0, [](VelmoraSettings& s) { s.drive = 5.623413251903298; }},
  {"BOOST 42 is -7.5 dB", kBoost, 42.0, [](VelmoraSettings& s) { s.drive = 0.4216965034285895; }},
  {"OUTPUT 0 is unity", kOutput, 0.0, [](VelmoraSettings& s) { s.outputGain = 1.0; }},
  {"OUTPUT -18", kOutput, -18.0, [](VelmoraSettings& s) { s.outputGain = 0.1258925411794219; }},
  {"OUTPUT +18", kOutput, 18.0, [](VelmoraSettings& s) { s.outputGain = 7.943282347242489; }},
  {"MODE MIC", kMode, 0, [](VelmoraSettings& s) { ApplyMode(s, 18.0, 40.0, 0.9, 1.0); }},
  {"MODE LINE", kMode, 1, [](VelmoraSettings& s) { ApplyMode(s, 6.0, 60.0, 0.6, 0.31622776601684516); }},
  {"MODE DI", kMode, 2, [](VelmoraSettings& s) { ApplyMode(s, -4.0, 100.0, 0.7, 0.5011872336272791); }},
  {"MODE TONE SHAPER", kMode, 3, [](VelmoraSettings& s) { ApplyMode(s, -18.0, 200.0, 1.4, 1.9952623149688522); }},
  {"MODE 3.99 acts as 3", kMode, 3.99, [](VelmoraSettings& s) { ApplyMode(s, -18.0, 200.0, 1.4, 1.9952623149688522); }},
  {"MODE 4 is rejected", kMode, 4.0, {}},
  {"MODE -1 is rejected", kMode, -1.0, {}},
  {"MODE NaN is rejected", kMode, kNaN, {}},
  {"MODE beyond int is rejected", kMode, 1e11, {}},
  {"BYPASS 1 engages", kBypass, 1, [](VelmoraSettings& s) { s.engaged = 1; }},
  {"BYPASS 0 selects dry, latency alone", kBypass, 0, [](VelmoraSettings& s) { s.engaged = 0; }},
  {"HPF 1", kHPF, 1,
   [](VelmoraSettings& s) {
     s.hpfFreq = 10;
     s.hpfQ = 0.107;
   }},
  {"HPF 0", kHPF, 0,
   [](VelmoraSettings& s) {
     // The 0 position still writes a frequency and a Q, so switching back replaces the old filter
     // values instead of leaving them behind. LPF works the same way.
     s.hpfFreq = 6;
     s.hpfQ = 0.407;
   }},
  {"LPF 1", kLPF, 1,
   [](VelmoraSettings& s) {
     s.lpfFreq = 10000;
     s.lpfQ = 0.407;
   }},
  {"LPF 0", kLPF, 0,
   [](VelmoraSettings& s) {
     s.lpfFreq = 22000;
     s.lpfQ = 0.807;
   }},
  {"PAD 1 is the stored -20 dB", kPad, 1, [](VelmoraSettings& s) { s.pad = 0.10000000000000456; }},
  {"PAD 0", kPad, 0, [](VelmoraSettings& s) { s.pad = 1.0; }},
  {"PHASE INVERT 1", kPhaseInvert, 1, [](VelmoraSettings& s) { s.phase = -1.0; }},
  {"PHASE INVERT 0", kPhaseInvert, 0, [](VelmoraSettings& s) { s.phase = 1.0; }},
  {"Oversampling 1", kOversampling, 1,
   [](VelmoraSettings& s) {
     s.oversampleFactor = 2;
     s.latencySamples = 80;
   }},
  {"Oversampling 0", kOversampling, 0,
   [](VelmoraSettings& s) {
     // Off is stored as factor 0, not 1, and still carries a latency of 16 samples.
     s.oversampleFactor = 0;
     s.latencySamples = 16;
   }},
  {"switch 1.9 acts as 1", kPad, 1.9, [](VelmoraSettings& s) { s.pad = 0.10000000000000456; }},
  {"switch -0.5 acts as 0", kPhaseInvert, -0.5, [](VelmoraSettings& s) { s.phase = 1.0; }},
  {"switch 2 is rejected", kHPF, 2.0, {}},
  {"switch -1 is rejected", kLPF, -1.0, {}},
  {"switch NaN is rejected", kBypass, kNaN, {}},
};

TEST(ParamMapping, ValuesBecomeExactlyTheseSettings)
{
  for (const MappingCase& c : kCases)
  {
    SCOPED_TRACE(c.what);
    auto plug = std::make_unique<Velmora>(iplug::InstanceInfo{});
    PutRawValue(*plug, c.idx, c.value);
    // Comes after construction and the parameter set-up, so that anything those steps wrote is
    // overwritten before the call under test.
    VelmoraTestAccess::SetSettings(*plug, kSentinelSettings);

    plug->OnParamChange(c.idx);

    VelmoraSettings expected = kSentinelSettings;
    // Calling an empty std::function throws, so rows without an edit skip it and expect the
    // sentinel record back untouched.
    if (c.expected)
      c.expected(expected);
    EXPECT_EQ(VelmoraTestAccess::Settings(*plug), expected);

    // A second call with the same value changes nothing further.
    plug->OnParamChange(c.idx);
    EXPECT_EQ(VelmoraTestAccess::Settings(*plug), expected);
  }
}

TEST(ParamMapping, IndicesOutsideTheListChangeNothing)
{
  auto plug = std::make_unique<Velmora>(iplug::InstanceInfo{});
  VelmoraTestAccess::SetSettings(*plug, kSentinelSettings);
  // Covers both neighbours of the valid range, -1 and kNumParams, and the most negative int.
  for (int idx : {-1, static_cast<int>(kNumParams), 100, std::numeric_limits<int>::min()})
    plug->OnParamChange(idx);
  EXPECT_EQ(VelmoraTestAccess::Settings(*plug), kSentinelSettings);
}

TEST(ParamMapping, ConstructedSettingsAreWhatTheDefaultsImply)
{
  auto plug = std::make_unique<Velmora>(iplug::InstanceInfo{});
  // Constructor and hook reach these settings separately, so a changed default or mapping has to
  // keep both and kDefaultSettings in step.
  EXPECT_EQ(VelmoraTestAccess::Settings(*plug), kDefaultSettings);
  // Running the hook over the default values gives the same settings.
  for (int idx = 0; idx < kNumParams; ++idx)
    plug->OnParamChange(idx);
  EXPECT_EQ(VelmoraTestAccess::Settings(*plug), kDefaultSettings);
}

// The three-argument hook passes the index on and drops the rest.
TEST(ParamMapping, FrameworkHookForwardsTheIndex)
{
  auto plug = std::make_unique<Velmora>(iplug::InstanceInfo{});
  plug->GetParam(kPad)->Set(1);
  iplug::IEditorDelegate& delegate = *plug;
  delegate.OnParamChange(kPad, iplug::kHost, 17);
  EXPECT_EQ(VelmoraTestAccess::Settings(*plug).pad, 0.10000000000000456);
}

} // namespace
