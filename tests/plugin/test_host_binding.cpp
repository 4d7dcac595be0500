// The host's view of an instance: its ten host parameters, the three ways a
// change reaches the plug-in, and the render path.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakeHost.h"
#include "support/VelmoraTestAccess.h"

namespace {

using velmora::test::FakeAutomation;
using velmora::test::HostedInstance;

// Drives instances through a fake host and compares what the host sees with what the plug-in
// holds. A change comes in normalised, from the host or from an editor's Begin, Send, End
// sequence, is turned into a parameter value, and reaches the settings through the parameter hook.
// The rendering tests pass buffers that are overwritten in place and check the delay, the latency
// reports and the state carried between blocks. Order matters there: latency is first reported by
// a rendered block, and earlier blocks decide what the delay line holds.
struct HostParamCase
{
  const char* id;
  const char* name;
  double defaultNormalised;
  const char* defaultDisplay;
};

// The row number is the host index, so the rows must stay in registration order: the bypass is 0
// and id "n" has index n. Defaults are normalised; OUTPUT's 0.5 is the middle of -18 to 18, hence
// 0.00dB.
const HostParamCase kHostParams[] = {
  {"MasterBypass", "Master Bypass", 0.0, "off"},
  {"1", "BOOST", 0.0, "20.00dB"},
  {"2", "OUTPUT", 0.5, "0.00dB"},
  {"3", "MODE", 0.0, "0"},
  {"4", "BYPASS", 1.0, "1"},
  {"5", "HPF", 0.0, "0"},
  {"6", "LPF", 0.0, "0"},
  {"7", "PAD", 0.0, "0"},
  {"8", "PHASE INVERT", 0.0, "0"},
  {"9", "Oversampling", 0.0, "0"},
};

TEST(HostParameters, TenInOrderWithDefaultsAndDisplay)
{
  HostedInstance host;
  ASSERT_EQ(host.InitResult(), AAX_SUCCESS);
  int32_t count = 0;
  ASSERT_EQ(host->GetNumberOfParameters(&count), AAX_SUCCESS);
  ASSERT_EQ(count, 10);
  AAX_CString bypassID;
  host->GetMasterBypassParameter(&bypassID);
  EXPECT_EQ(bypassID.StdString(), "MasterBypass");

  for (int32_t i = 0; i < count; ++i)
  {
    const HostParamCase& c = kHostParams[i];
    SCOPED_TRACE(c.name);
    AAX_CString id, name;
    ASSERT_EQ(host->GetParameterIDFromIndex(i, &id), AAX_SUCCESS);
    EXPECT_EQ(id.StdString(), c.id);
    // The outputs in this loop start at values their checks reject (-1, false, 0), so a call that
    // succeeds without writing is noticed.
    int32_t index = -1;
    EXPECT_EQ(host->GetParameterIndex(c.id, &index), AAX_SUCCESS);
    EXPECT_EQ(index, i);
    host->GetParameterName(c.id, &name);
    EXPECT_EQ(name.StdString(), c.name);
    bool automatable = false;
    host->GetParameterIsAutomatable(c.id, &automatable);
    EXPECT_TRUE(automatable);
    double normalised = -1;
    host->GetParameterDefaultNormalizedValue(c.id, &normalised);
    EXPECT_EQ(normalised, c.defaultNormalised);
    EXPECT_EQ(host.HostNormalized(c.id), c.defaultNormalised);
    EXPECT_EQ(host.HostDisplay(c.id), c.defaultDisplay);
    // The master bypass in row 0 has no expectation here for steps and type.
    if (i > 0)
    {
      int32_t steps = 0;
      AAX_EParameterType type = AAX_eParameterType_Discrete;
      host->GetParameterNumberOfSteps(c.id, &steps);
      host->GetParameterType(c.id, &type);
      EXPECT_EQ(steps, 128);
      EXPECT_EQ(type, 1);
    }
  }
  AAX_CString none;
  // Ten parameters end at index 9, so 10 is the first bad index. Ids stop at "9" because the
  // bypass has a name instead of a number, which leaves both "10" and "0" unknown.
  EXPECT_EQ(host->GetParameterIDFromIndex(10, &none), AAX_ERROR_INVALID_PARAMETER_INDEX);
  EXPECT_EQ(host->GetParameterName("10", &none), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(host->GetParameterName("0", &none), AAX_ERROR_INVALID_PARAMETER_ID);
}

struct HostDisplayCase
{
  const char* id;
  double normalised;
  const char* display;
  double value;
};

// BOOST has a power taper: at 0.5 it is 20 + 44 * 0.3536 = 35.56. MODE has the positions 0 to 3,
// so 0.5 lands on 1.5 and rounds up to 2; BYPASS switches at exactly 0.5, with 0.49 still 0.
const HostDisplayCase kHostDisplays[] = {
  {"1", 0.5, "35.56dB", 20 + 44 * std::pow(0.5, 1.5)},
  {"1", 1.0, "64.00dB", 64.0},
  {"2", 0.0, "-18.00dB", -18.0},
  {"2", 0.5, "0.00dB", 0.0},
  {"3", 0.5, "2", 2.0},
  {"3", 1.0, "3", 3.0},
  {"4", 0.49, "0", 0.0},
  {"4", 0.5, "1", 1.0},
  {"MasterBypass", 1.0, "on", 1.0},
};

TEST(HostParameters, TapersAndDisplayOfNormalisedValues)
{
  HostedInstance host;
  for (const HostDisplayCase& c : kHostDisplays)
  {
    SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.normalised));
    AAX_CString text;
    EXPECT_EQ(host->GetParameterStringFromValue(c.id, c.normalised, &text, 0), AAX_SUCCESS);
    EXPECT_EQ(text.StdString(), c.display);
    double value = -1;
    host->GetParameterValueFromNormalized(c.id, c.normalised, &value);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
  double n = -1;
  host->GetParameterNormalizedFromValue("1", 42.0, &n);
  // The taper backwards: (42 - 20) / 44 = 0.5, and 0.5 to the power 2/3 is about 0.630.
  EXPECT_NEAR(n, 0.630, 5e-4);
  host->GetParameterNormalizedFromValue("3", 2.0, &n);
  EXPECT_EQ(n, 2.0 / 3.0);
  // 9 lies above MODE's maximum of 3 and is held there, which normalises to 1.0.
  host->GetParameterNormalizedFromValue("3", 9.0, &n);
  EXPECT_EQ(n, 1.0);
  host->GetParameterNormalizedFromValue("2", 6.0, &n);
  EXPECT_NEAR(n, 24.0 / 36.0, 1e-15);

  AAX_CString text("12.50dB");
  // The text is parsed with its unit and comes back normalised, (12.5 + 18) / 36, so it is turned
  // into a value again before the comparison.
  host->GetParameterValueFromString("2", &n, text);
  EXPECT_NEAR(host.Plug().GetParam(kOutput)->FromNormalized(n), 12.5, 1e-12);
  AAX_CString shortText;
  // The last argument limits the length: 3 cuts "20.00dB" to "20.", while the 0 passed above gave
  // the full text.
  host->GetParameterStringFromValue("1", 0.0, &shortText, 3);
  EXPECT_EQ(shortText.StdString(), "20.");
}

TEST(HostParameters, InitialisationTakesTheHostsSampleRate)
{
  HostedInstance host(96000.0f);
  EXPECT_EQ(host.Plug().GetSampleRate(), 96000.0);
  EXPECT_EQ(host.Plug().GetBlockSize(), 512);
  // Latency is still 0 after initialisation; the first rendered block sets it.
  EXPECT_EQ(host.Plug().GetLatency(), 0);

  // A second initialisation registers the parameters afresh, not twice.
  EXPECT_EQ(host->Initialize(&host.Controller()), AAX_SUCCESS);
  int32_t count = 0;
  host->GetNumberOfParameters(&count);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(host->Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
}

// Host changes: only "1" to "9" reach the hook, NaN changes nothing.
TEST(ParameterChanges, FromTheHost)
{
  HostedInstance host;
  Velmora& plug = host.Plug();
  // Known settings are planted first, so any write by the hook shows up as a difference from them.
  VelmoraTestAccess::SetSettings(plug, kSentinelSettings);

  EXPECT_EQ(host->UpdateParameterNormalizedValue("MasterBypass", 1.0, AAX_eUpdateSource_Parameter), AAX_SUCCESS);
  EXPECT_EQ(VelmoraTestAccess::Settings(plug), kSentinelSettings);
  // The master bypass ends up in a flag of its own, while the settings stay as planted.
  EXPECT_TRUE(plug.GetHostBypass());
  EXPECT_EQ(host->UpdateParameterNormalizedValue("10", 1.0, AAX_eUpdateSource_Parameter),
            AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(host->UpdateParameterNormalizedValue("x", 1.0, AAX_eUpdateSource_Parameter),
            AAX_ERROR_INVALID_PARAMETER_ID);

  // NaN of either sign is accepted with a success code, yet neither the settings nor the parameter
  // values move.
  for (double nan : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()})
    for (int idx = 0; idx < kNumParams; ++idx)
      EXPECT_EQ(host.SetNormalized(idx, nan), AAX_SUCCESS);
  EXPECT_EQ(VelmoraTestAccess::Settings(plug), kSentinelSettings);
  for (int idx = 0; idx < kNumParams; ++idx)
    EXPECT_EQ(plug.GetParam(idx)->Value(), plug.GetParam(idx)->GetDefault()) << idx;

  EXPECT_EQ(host.SetNormalized(kBoost, 1.0), AAX_SUCCESS);
  EXPECT_EQ(plug.GetParam(kBoost)->Value(), 64.0);
  EXPECT_EQ(VelmoraTestAccess::Settings(plug).drive, 5.623413251903298);
  EXPECT_EQ(host.HostDisplay("1"), "64.00dB");

  EXPECT_EQ(host.SetNormalized(kMode, 0.5), AAX_SUCCESS);
  EXPECT_EQ(plug.GetParam(kMode)->Value(), 2.0);
  // 0.5 becomes MODE 2, and the hook turns that position into a shelfFreq of 100.
  EXPECT_EQ(VelmoraTestAccess::Settings(plug).shelfFreq, 100.0);

  // Below 0 ends at the minimum, as above 1 ends at the maximum.
  host.SetNormalized(kBoost, -3.0);
  EXPECT_EQ(plug.GetParam(kBoost)->Value(), 20.0);
  EXPECT_EQ(host.HostNormalized("1"), 0.0);

  // A relative change moves from the host parameter's value.
  host->UpdateParameterNormalizedRelative("2", 0.25);
  EXPECT_EQ(plug.GetParam(kOutput)->Value(), 9.0);
}

// Editor edits: store, inform the host, run the hook; the host's echo is harmless.
TEST(ParameterChanges, FromTheEditor)
{
  // Declared before the host, which is given its address, so that it is destroyed after the host.
  FakeAutomation automation;
  HostedInstance host(44100.0f, &automation);
  Velmora& plug = host.Plug();
  VelmoraTestAccess::SetSettings(plug, kSentinelSettings);

  plug.BeginInformHostOfParamChangeFromUI(kPad);
  // 0.7 is deliberately between the switch positions: the parameter rounds it to 1.0, while the
  // host is sent, and keeps, the unrounded 0.7.
  plug.SendParameterValueFromUI(kPad, 0.7);
  plug.EndInformHostOfParamChangeFromUI(kPad);

  EXPECT_EQ(plug.GetParam(kPad)->Value(), 1.0);
  // Starting from the planted settings makes the comparison cover the other fields too: only pad
  // may differ.
  VelmoraSettings expected = kSentinelSettings;
  expected.pad = 0.10000000000000456;
  EXPECT_EQ(VelmoraTestAccess::Settings(plug), expected);
  EXPECT_EQ(host.HostNormalized("7"), 0.7);

  const auto requests = automation.Requests();
  // Must stop the test on failure, because the elements are indexed next.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].kind, "touch");
  EXPECT_EQ(requests[1].kind, "set");
  EXPECT_EQ(requests[1].id, "7");
  EXPECT_EQ(requests[1].value, 0.7);
  EXPECT_EQ(requests[2].kind, "release");

  // The host answers the request: the same value is applied again.
  host->UpdateParameterNormalizedValue("7", requests[1].value, AAX_eUpdateSource_Parameter);
  EXPECT_EQ(VelmoraTestAccess::Settings(plug), expected);

  automation.Clear();
  // NaN and an index one past the last parameter are both dropped before anything is sent to the
  // host or stored.
  plug.SetParameterValue(kPad, std::numeric_limits<double>::quiet_NaN());
  plug.SetParameterValue(kNumParams, 1.0);
  EXPECT_TRUE(automation.Requests().empty());
  EXPECT_EQ(plug.GetParam(kPad)->Value(), 1.0);
}

// Puts one non-zero sample at frame 0 of each channel, so the index of the output peak is the
// delay itself. frames must be at least 1, since b[0] is written.
std::vector<std::vector<float>> Impulse(int channels, int frames, float amplitude = 1e-3f)
{
  std::vector<std::vector<float>> buffers(static_cast<size_t>(channels),
                                          std::vector<float>(static_cast<size_t>(frames)));
  for (auto& b : buffers)
    b[0] = amplitude;
  return buffers;
}

// Compares magnitudes, so an inverted peak counts as well. The first of equal peaks wins: 0, -3, 3
// gives 1. An empty or silent buffer gives 0.
int PeakIndex(const std::vector<float>& b)
{
  int best = 0;
  for (size_t i = 1; i < b.size(); ++i)
    if (std::fabs(b[i]) > std::fabs(b[static_cast<size_t>(best)]))
      best = static_cast<int>(i);
  return best;
}

TEST(Rendering, MonoAndStereoImpulsePeakAtTheReportedLatency)
{
  for (int channels : {1, 2})
    for (bool oversampling : {false, true})
    {
      SCOPED_TRACE(std::to_string(channels) + " channels, oversampling " + std::to_string(oversampling));
      // A new instance for each combination, because the report count below starts from one that
      // has not rendered yet.
      HostedInstance host;
      host.SetNormalized(kOversampling, oversampling ? 1.0 : 0.0);
      auto audio = Impulse(channels, 256);
      host.Render(audio, 256);
      // Both delays are shorter than the 256 frames, so the peak falls inside the first block.
      const int latency = oversampling ? 80 : 16;
      EXPECT_EQ(host.Controller().Latency(), latency);
      EXPECT_EQ(host.Controller().LatencyReports(), 1);
      for (const auto& channel : audio)
        EXPECT_EQ(PeakIndex(channel), latency);
      // The latency has not changed, so a second block must not report it again.
      host.Render(audio, 256);
      EXPECT_EQ(host.Controller().LatencyReports(), 1);
    }
}

TEST(Rendering, ZeroFrameBlockStillReportsLatency)
{
  HostedInstance host;
  // One frame is allocated although none is rendered, so there is a sample to show that the buffer
  // stays as it was.
  auto audio = Impulse(2, 1);
  host.Render(audio, 0);
  EXPECT_EQ(host.Controller().LatencyReports(), 1);
  EXPECT_EQ(host.Plug().GetLatency(), 16);
  EXPECT_EQ(audio[0][0], 1e-3f); // nothing written
  host.Render(audio, -5);
  EXPECT_EQ(host.Controller().LatencyReports(), 1);
}

// While the host bypasses, the input comes out delayed by the reported
// latency and the plug-in's processing does not run.
TEST(Rendering, HostBypassPassesTheInputThroughTheLatency)
{
  HostedInstance host;
  auto warmup = Impulse(2, 64);
  host.Render(warmup, 64); // reports 16
  host->UpdateParameterNormalizedValue("MasterBypass", 1.0, AAX_eUpdateSource_Parameter);
  // A processed block would report latency 0 for BYPASS 0; none runs.
  host.SetNormalized(kBypass, 0.0);

  const int frames = iplug::IPlugAAX::kMaxRenderFrames + 1000; // crosses a stretch boundary
  std::vector<std::vector<float>> audio(2, std::vector<float>(static_cast<size_t>(frames)));
  for (int i = 0; i < frames; ++i)
  {
    // The channels differ in period and sign, so swapped channels or a wrong delay cannot give the
    // expected samples.
    audio[0][static_cast<size_t>(i)] = static_cast<float>(i % 251) / 251.0f;
    audio[1][static_cast<size_t>(i)] = -static_cast<float>(i % 97) / 97.0f;
  }
  // Rendering overwrites audio, so the input is copied for the comparison.
  const auto input = audio;
  host.Render(audio, frames);
  EXPECT_EQ(host.Controller().LatencyReports(), 1);
  EXPECT_EQ(host.Plug().GetBlockSize(), frames);
  for (size_t c = 0; c < 2; ++c)
  {
    // These frames come from the end of the warm-up block, whose last 16 inputs are zero because
    // its impulse sits at frame 0.
    for (int i = 0; i < 16; ++i)
      ASSERT_EQ(audio[c][static_cast<size_t>(i)], 0.0f) << i;
    // Frame i holds input i - 16: frame 16 is input 0, and the shift must hold across the stretch
    // boundary as well.
    for (int i = 16; i < frames; ++i)
      ASSERT_EQ(audio[c][static_cast<size_t>(i)], input[c][static_cast<size_t>(i - 16)]) << c << " " << i;
  }

  // With the host bypass off, the BYPASS 0 set earlier takes effect in the next block, which makes
  // the second report.
  host->UpdateParameterNormalizedValue("MasterBypass", 0.0, AAX_eUpdateSource_Parameter);
  host.Render(audio, 64);
  EXPECT_EQ(host.Controller().Latency(), 0);
  EXPECT_EQ(host.Controller().LatencyReports(), 2);
}

// Turning the host bypass on mid-stream: the first samples out are the input
// of just before (the line follows the processed blocks too), not what was
// left in the line when the bypass last went off.
TEST(Rendering, HostBypassCarriesOnFromTheInputJustBefore)
{
  HostedInstance host;
  // Each sample encodes its position in the stream. The divisors are powers of two, so the values
  // are exact and can be compared with ==.
  auto ramp = [](int start, int frames) {
    std::vector<std::vector<float>> b(2, std::vector<float>(static_cast<size_t>(frames)));
    for (int i = 0; i < frames; ++i)
    {
      b[0][static_cast<size_t>(i)] = static_cast<float>(start + i) / 4096.0f;
      b[1][static_cast<size_t>(i)] = -static_cast<float>(start + i) / 8192.0f;
    }
    return b;
  };
  auto setBypass = [&](double on) {
    host->UpdateParameterNormalizedValue("MasterBypass", on, AAX_eUpdateSource_Parameter);
  };

  auto first = ramp(0, 64);
  host.Render(first, 64); // processed; reports latency 16
  setBypass(1.0);
  auto bypassed = ramp(64, 64); // stale values would come from a different part of the ramp
  host.Render(bypassed, 64);
  setBypass(0.0);
  auto processed = ramp(128, 200);
  // These 200 frames must also pass into the delay line. The next block then starts with input
  // 312; a line left as it was at the last bypass would start with input 112.
  host.Render(processed, 200);
  setBypass(1.0);
  auto again = ramp(328, 64);
  host.Render(again, 64);

  for (size_t c = 0; c < 2; ++c)
  {
    const float scale = c == 0 ? 4096.0f : -8192.0f;
    for (int i = 0; i < 64; ++i)
    {
      ASSERT_EQ(bypassed[c][static_cast<size_t>(i)], static_cast<float>(64 + i - 16) / scale) << c << " " << i;
      ASSERT_EQ(again[c][static_cast<size_t>(i)], static_cast<float>(328 + i - 16) / scale) << c << " " << i;
    }
  }
}

// Three instances see the same noise, then a block of silence longer than
// any before: the framework resets before it, exactly as a reset by hand does.
TEST(Rendering, LongerBlockIsPrecededByAReset)
{
  auto noise = [] {
    std::vector<std::vector<float>> b(2, std::vector<float>(512));
    // The fixed seed gives each instance the same noise, so outputs can differ only through the
    // variant.
    uint32_t x = 12345;
    for (auto& ch : b)
      for (float& v : ch)
      {
        x = x * 1664525u + 1013904223u;
        v = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
      }
    return b;
  };
  auto run = [&](int variant) {
    HostedInstance host(48000.0f);
    host.SetNormalized(kOversampling, 1.0);
    auto a = noise();
    host.Render(a, 512);
    // 4096 already covers the 600 frames to come, so the framework has no longer block to react
    // to. Variant 1 then resets by hand, variant 2 not at all, and variant 0 leaves both steps to
    // the framework.
    if (variant > 0)
      host.Plug().SetBlockSize(4096); // no reset from the framework
    if (variant == 1)
      host.Plug().OnReset();
    // With silent input, what comes out stems from state left by the noise, which is what a reset
    // removes.
    std::vector<std::vector<float>> silence(2, std::vector<float>(600, 0.0f));
    host.Render(silence, 600);
    EXPECT_EQ(host.Plug().GetBlockSize(), variant > 0 ? 4096 : 600);
    return silence;
  };
  const auto framework = run(0);
  const auto byHand = run(1);
  const auto noReset = run(2);
  EXPECT_EQ(framework, byHand);
  // Shows that the leftover state does reach the output; without this the equality above could
  // hold with no reset at all.
  EXPECT_NE(framework, noReset);
}

TEST(Rendering, RecordsWithoutAnInstanceAreSkipped)
{
  // A batch of a record without an instance, an empty slot and a record with
  // one: the first keeps its buffers as they are, the last is rendered just
  // as it is on its own.
  auto ramp = [] {
    std::vector<std::vector<float>> b(2, std::vector<float>(64));
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < b[c].size(); ++i)
        b[c][i] = 0.01f * static_cast<float>(i) - 0.3f * static_cast<float>(c);
    return b;
  };
  // Two fresh instances start from the same state, so the batched one can be compared with the one
  // rendered alone.
  HostedInstance alone, batched;
  auto expected = ramp();
  alone.Render(expected, 64);
  // If rendering left the ramp unchanged, a skipped record could not be told from a rendered one.
  ASSERT_NE(expected, ramp()); // the instance changes what it renders

  auto untouched = ramp();
  auto rendered = ramp();
  float* untouchedPtrs[2] = {untouched[0].data(), untouched[1].data()};
  float* renderedPtrs[2] = {rendered[0].data(), rendered[1].data()};
  // Input and output use the same pointers, so rendering works in place; the last field is the
  // instance, null here.
  iplug::AAX_SIPlugRenderInfo withoutInstance{untouchedPtrs, untouchedPtrs, 2, 2, 64, nullptr};
  iplug::AAX_SIPlugRenderInfo withInstance{renderedPtrs, renderedPtrs, 2, 2, 64, &batched.Api()};
  iplug::AAX_SIPlugRenderInfo* batch[] = {&withoutInstance, nullptr, &withInstance};
  // The end pointer is one past the last slot, so the null in the middle must be stepped over, not
  // taken as the end.
  iplug::AAX_CIPlugParameters::StaticRenderAudio(batch, batch + 3);
  EXPECT_EQ(untouched, ramp());
  EXPECT_EQ(rendered, expected);

  // No batch at all renders nothing and returns.
  iplug::AAX_CIPlugParameters::StaticRenderAudio(nullptr, nullptr);
  EXPECT_EQ(rendered, expected);
}

} // namespace
