// The nine parameter definitions and what the framework makes of them:
// normalised mapping, stepping, limiting and the editor's display.

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "plugin/Velmora.h"

namespace {

using iplug::IParam;

// Compares the parameters of freshly built plug-ins, and a few stand-alone IParam objects, with
// literal expectations. The path under test runs from a normalised value through curve, step
// rounding and limiting to a plain value, back again, and on to the display text. Edits go
// straight to the IParam through Set or SetNormalized, with no host attached. Tests that walk a
// table of edits reuse one plug-in, so each row sets the value it checks, while the definitions
// test needs an untouched instance.
std::unique_ptr<Velmora> NewPlug()
{
  return std::make_unique<Velmora>(iplug::InstanceInfo{});
}

// Asks for display texts, so a value that has one yields it in place of the number. The result is
// copied out because the WDL_String dies with this function.
std::string DisplayWithLabel(const IParam& p)
{
  WDL_String s;
  p.GetDisplayWithLabel(s, true);
  return s.Get();
}

struct Definition
{
  int idx;
  const char* name;
  IParam::EParamType type;
  double defaultValue, min, max, step;
  const char* label;
  bool stepped;
  int precision;
};

// Two continuous parameters and seven stepped ones. Changing a range here also moves the
// normalised cases further down: 0.5 on OUTPUT is 0.0 only because -18 to 18 is symmetric.
const Definition kDefinitions[] = {
  {kBoost, "BOOST", IParam::kTypeDouble, 20.0, 20.0, 64.0, 0.1, "dB", false, 1},
  {kOutput, "OUTPUT", IParam::kTypeDouble, 0.0, -18.0, 18.0, 0.1, "dB", false, 1},
  {kMode, "MODE", IParam::kTypeInt, 0, 0, 3, 1, "", true, 0},
  {kBypass, "BYPASS", IParam::kTypeInt, 1, 0, 1, 1, "", true, 0},
  {kHPF, "HPF", IParam::kTypeInt, 0, 0, 1, 1, "", true, 0},
  {kLPF, "LPF", IParam::kTypeInt, 0, 0, 1, 1, "", true, 0},
  {kPad, "PAD", IParam::kTypeInt, 0, 0, 1, 1, "", true, 0},
  {kPhaseInvert, "PHASE INVERT", IParam::kTypeInt, 0, 0, 1, 1, "", true, 0},
  {kOversampling, "Oversampling", IParam::kTypeInt, 0, 0, 1, 1, "", true, 0},
};

TEST(ParameterDefinitions, NineParametersAsDefined)
{
  auto plug = NewPlug();
  ASSERT_EQ(plug->NParams(), kNumParams);
  // An index on either side of the list yields null, so a caller with an unchecked index has to
  // test the pointer. The rows below dereference it directly because their indices are valid.
  EXPECT_EQ(plug->GetParam(kNumParams), nullptr);
  EXPECT_EQ(plug->GetParam(-1), nullptr);
  for (const Definition& d : kDefinitions)
  {
    SCOPED_TRACE(d.name);
    const IParam& p = *plug->GetParam(d.idx);
    EXPECT_STREQ(p.GetName(), d.name);
    EXPECT_EQ(p.Type(), d.type);
    EXPECT_EQ(p.GetDefault(), d.defaultValue);
    EXPECT_EQ(p.Value(), d.defaultValue); // a fresh instance holds its defaults
    EXPECT_EQ(p.GetMin(), d.min);
    EXPECT_EQ(p.GetMax(), d.max);
    EXPECT_EQ(p.GetStep(), d.step);
    EXPECT_STREQ(p.GetLabel(), d.label);
    EXPECT_STREQ(p.GetGroup(), "");
    EXPECT_EQ(p.GetStepped(), d.stepped);
    // The flags are compared as one value, so an extra flag on a parameter fails the test even if
    // each single getter still agrees.
    EXPECT_EQ(p.GetFlags(), d.stepped ? IParam::kFlagStepped : 0);
    EXPECT_TRUE(p.GetCanAutomate());
    EXPECT_EQ(p.GetDisplayPrecision(), d.precision);
    EXPECT_EQ(p.Unit(), 21);
  }
}

TEST(ParameterDefinitions, DisplayTextsOfModeAndOversamplingOnly)
{
  auto plug = NewPlug();
  const IParam& mode = *plug->GetParam(kMode);
  ASSERT_EQ(mode.NDisplayTexts(), 4);
  const char* modeTexts[] = {"MIC", "LINE", "DI", "TONE SHAPER"};
  for (int i = 0; i < 4; ++i)
  {
    // Position in the list and the value a text belongs to are separate things that coincide here.
    // Starting from -1 shows that the call fills in the value.
    double value = -1;
    EXPECT_STREQ(mode.GetDisplayTextAtIdx(i, &value), modeTexts[i]);
    EXPECT_EQ(value, i);
  }
  const IParam& os = *plug->GetParam(kOversampling);
  ASSERT_EQ(os.NDisplayTexts(), 2);
  EXPECT_STREQ(os.GetDisplayText(0), "Oversampling Off");
  EXPECT_STREQ(os.GetDisplayText(1), "Oversampling On");
  for (int idx : {kBoost, kOutput, kBypass, kHPF, kLPF, kPad, kPhaseInvert})
    EXPECT_EQ(plug->GetParam(idx)->NDisplayTexts(), 0) << idx;
}

// A normalised value reaching a parameter: shape, step rounding (halves
// away from zero), limiting. Out-of-range and non-finite values included.
struct NormalisedCase
{
  int idx;
  double normalised;
  double expected;
  // Zero demands exact equality. The BOOST row at 0.5 needs room because 35.556 is itself rounded
  // from 35.5563.
  double tolerance;
};

// OUTPUT is linear, -18 + 36 * 0.25 = -9, while BOOST bends with the power 1.5. A negative number
// raised to 1.5 is NaN, so the input has to be limited to 0 before the curve; limiting only the
// result could be too late. For stepped parameters rounding follows the scaling: 0.49 / 3 on MODE
// scales to 0.49 and becomes 0.
const NormalisedCase kNormalisedCases[] = {
  {kBoost, 0.0, 20.0, 0},
  {kBoost, 0.5, 35.556, 5e-4}, // 20 + 44 * 0.5^1.5
  {kBoost, 1.0, 64.0, 0},
  {kBoost, 1.5, 64.0, 0},  // above 1 ends at the maximum
  {kBoost, -0.5, 20.0, 0}, // below 0 ends at the minimum, not NaN
  {kBoost, std::numeric_limits<double>::infinity(), 64.0, 0},
  {kBoost, -std::numeric_limits<double>::infinity(), 20.0, 0},
  {kOutput, 0.5, 0.0, 0},
  {kOutput, 0.25, -9.0, 0},
  {kOutput, 2.0, 18.0, 0},
  {kMode, 0.5, 2.0, 0},       // 1.5 rounds away from zero
  {kMode, 1.0 / 6.0, 1.0, 0}, // 0.5 rounds to 1
  {kMode, 0.49 / 3.0, 0.0, 0},
  {kMode, 1.0, 3.0, 0},
  {kMode, 7.0, 3.0, 0},
  {kPad, 0.49, 0.0, 0},
  {kPad, 0.5, 1.0, 0},
  {kBypass, 0.3, 0.0, 0},
  {kOversampling, 0.99, 1.0, 0},
};

TEST(ParameterMapping, NormalisedValuesBecomeParameterValues)
{
  auto plug = NewPlug();
  for (const NormalisedCase& c : kNormalisedCases)
  {
    SCOPED_TRACE(std::string(plug->GetParam(c.idx)->GetName()) + " at " + std::to_string(c.normalised));
    IParam& p = *plug->GetParam(c.idx);
    // True means the value was accepted, even where it had to be limited; NaN gets false in the
    // next test.
    EXPECT_TRUE(p.SetNormalized(c.normalised));
    if (c.tolerance == 0)
      EXPECT_EQ(p.Value(), c.expected);
    else
      EXPECT_NEAR(p.Value(), c.expected, c.tolerance);
  }
}

TEST(ParameterMapping, NaNNormalisedValueChangesNothing)
{
  auto plug = NewPlug();
  for (int idx = 0; idx < kNumParams; ++idx)
  {
    IParam& p = *plug->GetParam(idx);
    // Takes every parameter except BYPASS off its default, so that a reset would show up as well
    // as a stray write. BYPASS rounds 0.75 to 1, which is its default.
    p.SetNormalized(0.75);
    const double before = p.Value();
    EXPECT_FALSE(p.SetNormalized(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(p.Value(), before) << idx;
  }
}

TEST(ParameterMapping, ValueToNormalisedIsTheInverseShape)
{
  auto plug = NewPlug();
  EXPECT_NEAR(plug->GetParam(kBoost)->ToNormalized(42.0), 0.630, 5e-4); // (22/44)^(1/1.5)
  EXPECT_EQ(plug->GetParam(kBoost)->ToNormalized(20.0), 0.0);
  EXPECT_EQ(plug->GetParam(kBoost)->ToNormalized(100.0), 1.0); // limited first
  EXPECT_EQ(plug->GetParam(kOutput)->ToNormalized(0.0), 0.5);
  EXPECT_EQ(plug->GetParam(kMode)->ToNormalized(2.0), 2.0 / 3.0);
  EXPECT_EQ(plug->GetParam(kMode)->ToNormalized(2.5), 1.0); // stepped first: 2.5 -> 3
  // The power and its inverse both round, hence the tolerance. The round trip needs an unstepped
  // parameter: on MODE, 0.37 scales to 1.11, steps to 1 and would come back as 1/3.
  for (double n : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
    EXPECT_NEAR(plug->GetParam(kBoost)->ToNormalized(plug->GetParam(kBoost)->FromNormalized(n)), n, 1e-12);
}

TEST(ParameterMapping, DoubleParametersAreNotRoundedToTheirStep)
{
  auto plug = NewPlug();
  IParam& boost = *plug->GetParam(kBoost);
  boost.Set(33.333);
  // The step of 0.1 sets the number of decimals shown, not the value stored.
  EXPECT_EQ(boost.Value(), 33.333);
  EXPECT_EQ(DisplayWithLabel(boost), "33.3 dB");
}

// Stepped values round half away from zero, also below zero.
TEST(ParameterMapping, StepRoundingHalvesAwayFromZero)
{
  IParam p;
  p.InitInt("X", 0, -3, 3);
  // Adding 0.5 and taking the floor would fail here, turning -0.5 into 0 and -1.5 into -1. The
  // last two pairs show limiting at both ends.
  const double cases[][2] = {{0.5, 1}, {-0.5, -1}, {1.5, 2}, {-1.5, -2}, {2.4, 2}, {-2.6, -3}, {9, 3}, {-9, -3}};
  for (const auto& c : cases)
  {
    p.Set(c[0]);
    EXPECT_EQ(p.Value(), c[1]) << c[0];
  }
}

TEST(ParameterMapping, MaximumIsAtLeastMinimumPlusStep)
{
  IParam p;
  // The maximum of 2.0 lies below the minimum, so it is raised to 5.0 + 0.5. The range therefore
  // stays above zero, which normalising relies on when it divides by it.
  p.InitDouble("X", 5.0, 5.0, 2.0, 0.5);
  EXPECT_EQ(p.GetMax(), 5.5);
}

TEST(ParameterDisplay, PrecisionFollowsTheStep)
{
  // The precision is the number of decimals needed to write the step, 0.125 giving 3, and stops at
  // 6 for steps that are finer or never end, such as 1/3.
  const double cases[][2] = {{1, 0},     {2, 0},     {0.1, 1},     {0.5, 1},  {0.25, 2},     {0.01, 2},
                             {0.125, 3}, {0.001, 3}, {0.00001, 5}, {1e-7, 6}, {1.0 / 3.0, 6}};
  for (const auto& c : cases)
  {
    IParam p;
    p.InitDouble("X", 0, 0, 10, c[0]);
    EXPECT_EQ(p.GetDisplayPrecision(), c[1]) << "step " << c[0];
  }
}

struct DisplayCase
{
  int idx;
  double value;
  const char* expected;
};

// At one decimal -0.04 rounds to zero, and plain formatting would print "-0.0", so the sign has to
// go as well. An empty label adds no trailing space, as "1" and "0" show.
const DisplayCase kDisplayCases[] = {
  {kBoost, 20.0, "20.0 dB"},
  {kBoost, 64.0, "64.0 dB"},
  {kBoost, 35.556, "35.6 dB"},
  {kOutput, -18.0, "-18.0 dB"},
  {kOutput, 18.0, "18.0 dB"},
  {kOutput, 0.0, "0.0 dB"},
  {kOutput, -0.0, "0.0 dB"}, // a negative zero prints as zero
  {kOutput, -0.04, "0.0 dB"},
  {kMode, 0, "MIC"},
  {kMode, 1, "LINE"},
  {kMode, 2, "DI"},
  {kMode, 3, "TONE SHAPER"},
  {kOversampling, 0, "Oversampling Off"},
  {kOversampling, 1, "Oversampling On"},
  {kBypass, 1, "1"},
  {kHPF, 0, "0"},
  {kPhaseInvert, 1, "1"},
};

TEST(ParameterDisplay, EditorDisplayWithLabel)
{
  auto plug = NewPlug();
  for (const DisplayCase& c : kDisplayCases)
  {
    IParam& p = *plug->GetParam(c.idx);
    p.Set(c.value);
    EXPECT_EQ(DisplayWithLabel(p), c.expected) << p.GetName() << " " << c.value;
  }
}

TEST(ParameterDisplay, DisplayTextsCanBeSwitchedOffAndSuppressTheLabel)
{
  auto plug = NewPlug();
  WDL_String s;
  plug->GetParam(kMode)->Set(3);
  plug->GetParam(kMode)->GetDisplay(s, false);
  EXPECT_STREQ(s.Get(), "3");

  // A label follows the number, except where the value has a display text.
  IParam p;
  p.InitDouble("X", 0, 0, 4, 0.5, "Hz");
  p.SetDisplayText(2.0, "two");
  p.Set(2.0);
  EXPECT_EQ(DisplayWithLabel(p), "two");
  p.Set(2.5); // truncated to 2, which has a text: no label
  EXPECT_EQ(DisplayWithLabel(p), "2.5");
  p.Set(3.0);
  EXPECT_EQ(DisplayWithLabel(p), "3.0 Hz");
}

TEST(ParameterDisplay, LongTextsAreCutToTheirFields)
{
  IParam p;
  p.InitInt("A name far longer than thirty-one characters", 0, 0, 1, "a label longer than thirty-one chars");
  p.SetDisplayText(0, "a display text longer than thirty-one characters");
  // Finding exactly 31 characters also shows that the cut text is still terminated, since
  // std::string reads up to the zero.
  EXPECT_EQ(std::string(p.GetName()).size(), 31u);
  EXPECT_EQ(std::string(p.GetLabel()).size(), 31u);
  EXPECT_EQ(std::string(p.GetDisplayText(0)).size(), 31u);
}

} // namespace
