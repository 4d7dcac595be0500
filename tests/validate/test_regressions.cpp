// Faults the validation battery found, each pinned down where it arose.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/SVF.h"
#include "support/FakeHost.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A filter whose corner lies at or beyond half the rate it is stepped at
// used to get a negative warped cutoff from tan() and blow up. It must stay
// bounded whatever the ratio.
TEST(SvfCornerAtOrAboveHalfTheRate, StaysBounded)
{
  struct Case
  {
    const char* kind;
    double freq, q, gainDb, rate;
  };
  const Case cases[] = {
    {"low-pass", 22000, 0.807, 0, 2 * 1234.5678}, // the low-pass at a sample rate of 1234.5678 Hz
    {"low-pass", 10000, 0.407, 0, 20000},         // exactly half the rate
    {"low-pass", 22000, 0.807, 0, 30000},         {"high-pass", 10, 0.107, 0, 12}, {"low shelf", 200, 1.4, -18, 300},
    {"inverse low shelf", 200, 1.4, -18, 300},    {"low shelf", 40, 0.9, 18, 41},
  };
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (const auto& c : cases)
  {
    SVF f;
    const std::string kind = c.kind;
    if (kind == "low-pass")
      f.SetLowPass(c.freq, c.q, c.rate);
    else if (kind == "high-pass")
      f.SetHighPass(c.freq, c.q, c.rate);
    else if (kind == "low shelf")
      f.SetLowShelf(c.freq, c.q, c.gainDb, c.rate);
    else
      f.SetInverseLowShelf(c.freq, c.q, c.gainDb, c.rate);
    double peak = 0.0;
    for (int i = 0; i < 20000; ++i)
      peak = std::max(peak, std::fabs(f.process(noise(rng))));
    EXPECT_TRUE(std::isfinite(peak) && peak < 100.0) << c.kind << " " << c.freq << " Hz at " << c.rate << ": " << peak;
  }
}

// The low-pass coefficients of the plain formula for a corner ratio.
struct LowPassCoefficients
{
  double a1, a2, a3;
};

LowPassCoefficients PlainLowPass(double ratio, double q)
{
  const double g = std::tan(ratio * kPi);
  const double k = 1.0 / q;
  const double a1 = 1.0 / ((k + g) * g + 1.0);
  return {a1, a1 * g, a1 * g * g};
}

// Below half the rate the coefficients are exactly those of the plain
// formula, right up to the pole: the filter is still stable there, and the
// rates a host uses keep their bit-exact results. From half the rate on, and
// for a ratio that is not a number, the corner is held at 0.4999 of the rate.
TEST(SvfCornerAtOrAboveHalfTheRate, FollowsTheFormulaBelowHalfTheRateAndHoldsFromThere)
{
  struct Case
  {
    double freq, q, rate;
    bool held;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
    {22000, 0.807, 2 * 22050.0, false},  {22000, 0.807, 2 * 44100.0, false}, {10000, 0.407, 2 * 48000.0, false},
    {6, 0.407, 2 * 48000.0, false},      {22000, 0.807, 2 * 22002.0, false}, // "LPF" off at 22002 Hz: ratio 0.499955
    {22000, 0.807, 2 * 22000.5, false},                                      // ratio 0.4999886
    {10000, 0.407, 2 * 10001.0, false},                                      // "LPF" on at 10001 Hz: ratio 0.49995
    {10000, 0.407, 2 * 10000.0, true},                                       // exactly half the rate
    {22000, 0.807, 2 * 8000.0, true}, // ratio 1.375: past the pole tan() is positive again
    {22000, 0.807, 2 * 1234.5678, true}, {nan, 0.807, 2 * 48000.0, true},    {22000, 0.807, nan, true},
  };
  for (const auto& c : cases)
  {
    SVF f;
    f.SetLowPass(c.freq, c.q, c.rate);
    const LowPassCoefficients expected = PlainLowPass(c.held ? 0.4999 : c.freq / c.rate, c.q);
    EXPECT_EQ(f.a1, expected.a1) << c.freq << " at " << c.rate;
    EXPECT_EQ(f.a2, expected.a2) << c.freq << " at " << c.rate;
    EXPECT_EQ(f.a3, expected.a3) << c.freq << " at " << c.rate;
  }
}

// The same through the whole plug-in at the odd sample rate the battery uses.
TEST(OddSampleRates, RenderCleanAudioWithEverySwitchSetting)
{
  for (float rate : {1234.5678f, 800.0f})
    for (int lpf = 0; lpf < 2; ++lpf)
      for (int oversampling = 0; oversampling < 2; ++oversampling)
      {
        velmora::test::HostedInstance instance(rate);
        ASSERT_EQ(instance.InitResult(), AAX_SUCCESS);
        instance.SetNormalized(kLPF, lpf);
        instance.SetNormalized(kOversampling, oversampling);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        std::vector<std::vector<float>> io(2, std::vector<float>(512));
        for (int block = 0; block < 16; ++block)
        {
          for (auto& channel : io)
            for (float& s : channel)
              s = noise(rng);
          instance.Render(io, 512);
          for (const auto& channel : io)
            for (float s : channel)
              ASSERT_TRUE(std::isfinite(s))
                << rate << " Hz, LPF " << lpf << ", Oversampling " << oversampling << ", block " << block;
        }
      }
}

} // namespace
