// State-variable filter: set-ups, identities and gains.

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "dsp/SVF.h"

namespace {

// Selects one of four set-up calls, so that tests can keep their settings in tables and run the
// same checks over pass filters and shelves. Configure turns a row into the matching SVF call; the
// table-driven tests then compare coefficients, run noise through process or measure a gain with
// Magnitude.
enum class Kind
{
  HighPass,
  LowPass,
  LowShelf,
  InverseShelf
};

void Configure(SVF& f, Kind kind, double freq, double q, double gainDb, double rate)
{
  switch (kind)
  {
    case Kind::HighPass: f.SetHighPass(freq, q, rate); break;
    case Kind::LowPass: f.SetLowPass(freq, q, rate); break;
    case Kind::LowShelf: f.SetLowShelf(freq, q, gainDb, rate); break;
    case Kind::InverseShelf: f.SetInverseLowShelf(freq, q, gainDb, rate); break;
  }
}

// Steady-state magnitude at `freq`: the filter is linear, so running a cosine
// and a sine through two copies gives |H| as the length of the output pair.
double Magnitude(Kind kind, double freq, double q, double gainDb, double rate, double at, int settle)
{
  SVF c, s;
  Configure(c, kind, freq, q, gainDb, rate);
  Configure(s, kind, freq, q, gainDb, rate);
  double yc = 0.0, ys = 0.0;
  const double w = 2.0 * M_PI * at / rate;
  // At half the rate the cosine is exactly +1, -1, +1 and the sine is zero throughout. Writing
  // them out avoids the rounding error in w * n, which grows with n and would matter against
  // tolerances of 1e-12.
  const bool nyquist = at * 2.0 == rate;
  for (int n = 0; n < settle; ++n)
  {
    const double xc = nyquist ? ((n % 2) ? -1.0 : 1.0) : std::cos(w * n);
    const double xs = nyquist ? 0.0 : std::sin(w * n);
    yc = c.process(xc);
    ys = s.process(xs);
  }
  // Only the last pair counts: once the start-up transient has died away it is |H| cos(p) and |H|
  // sin(p) for one phase p, and hypot removes p.
  return std::hypot(yc, ys);
}

double Db(double gain)
{
  return 20.0 * std::log10(gain);
}

TEST(SVF, SetUpsLeaveTheStatesAlone)
{
  struct Case
  {
    Kind kind;
    double gainDb;
    double A;
    double m0, m2sign; // m0 exactly; for the shelves the sign of m2 (boost or cut)
  };
  const Case cases[] = {
    {Kind::HighPass, 0.0, 1.0, 1.0, -1},
    {Kind::LowPass, 0.0, 1.0, 0.0, 0},
    {Kind::LowShelf, 18.0, std::pow(10.0, 18.0 / 40.0), 1.0, +1},
    {Kind::InverseShelf, 18.0, std::pow(10.0, -18.0 / 40.0), 1.0, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.kind));
    SVF f;
    // Distinct non-zero values, so that a set-up that clears or swaps any of these fields is
    // caught.
    f.ic1eq = 0.25;
    f.ic2eq = -0.5;
    f.band = 1.5;
    f.low = -2.5;
    f.diff = 3.5;
    Configure(f, c.kind, 100.0, 0.7, c.gainDb, 48000.0);
    EXPECT_EQ(f.ic1eq, 0.25);
    EXPECT_EQ(f.ic2eq, -0.5);
    EXPECT_EQ(f.band, 1.5);
    EXPECT_EQ(f.low, -2.5);
    EXPECT_EQ(f.diff, 3.5);
    // A is 10^(dB/40), the square root of the shelf's linear gain: 18 dB gives about 2.818, whose
    // square is 7.943. The inverse shelf negates the exponent and gets about 0.355.
    EXPECT_EQ(f.A, c.A);
    EXPECT_EQ(f.sqrtA, std::sqrt(c.A));
    EXPECT_EQ(f.m0, c.m0);
    if (c.kind == Kind::HighPass)
    {
      EXPECT_EQ(f.m1, -1.0 / 0.7);
      EXPECT_EQ(f.m2, -1.0);
    }
    else if (c.kind == Kind::LowPass)
    {
      EXPECT_EQ(f.m1, 0.0);
      EXPECT_EQ(f.m2, 1.0);
    }
    else
    {
      // A boost needs a positive m2 and a cut a negative one; at +18 dB the inverse shelf is the
      // cut.
      EXPECT_EQ(f.m2 > 0.0, c.m2sign > 0);
    }
  }
}

TEST(SVF, ZeroGainShelvesPassTheInputExactly)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-3.0, 3.0);
  for (Kind kind : {Kind::LowShelf, Kind::InverseShelf})
  {
    SVF f;
    // Random states make the check strict: with m1 and m2 at zero, nothing held in the filter may
    // reach the output.
    f.ic1eq = dist(rng);
    f.ic2eq = dist(rng);
    Configure(f, kind, 40.0, 0.9, 0.0, 48000.0);
    EXPECT_EQ(f.A, 1.0);
    EXPECT_EQ(f.m1, 0.0);
    EXPECT_EQ(f.m2, 0.0);
    for (int n = 0; n < 1000; ++n)
    {
      const double x = dist(rng);
      ASSERT_EQ(f.process(x), x);
    }
  }
}

TEST(SVF, ShelfThenInverseShelfRestoresTheInput)
{
  for (double gainDb : {18.0, 6.0, -4.0, -18.0})
  {
    SVF pre, de;
    pre.SetLowShelf(100.0, 0.7, gainDb, 48000.0);
    // Takes the same gain as the first filter, not its negative; the set-up does the inversion.
    // Negative gains in the list test a cut undone by a boost.
    de.SetInverseLowShelf(100.0, 0.7, gainDb, 48000.0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    double worst = 0.0;
    for (int n = 0; n < 20000; ++n)
    {
      const double x = dist(rng);
      worst = std::max(worst, std::abs(de.process(pre.process(x)) - x));
    }
    EXPECT_LT(worst, 1e-12) << gainDb << " dB";
  }
}

TEST(SVF, CornerAtOrAboveHalfTheRateStaysStable)
{
  // 22 kHz low-pass stepped at twice 1234.5678 Hz or twice 8000 Hz, and
  // corners right at and just below half the rate: the step stays bounded.
  struct Case
  {
    Kind kind;
    double freq, rate;
  };
  const Case cases[] = {
    {Kind::LowPass, 22000.0, 2 * 1234.5678}, {Kind::LowPass, 24000.0, 48000.0},  {Kind::HighPass, 10.0, 2 * 4.0},
    {Kind::LowShelf, 200.0, 300.0},          {Kind::InverseShelf, 200.0, 300.0}, {Kind::LowPass, 22000.0, 44010.0},
    {Kind::LowPass, 22000.0, 2 * 22002.0}, // just below the pole: the plain formula
    {Kind::LowPass, 22000.0, 2 * 8000.0},  // far past the pole: held
  };
  for (const Case& c : cases)
  {
    SVF f;
    Configure(f, c.kind, c.freq, 0.807, 18.0, c.rate);
    // Checked before any sample runs. A plain tan(pi * 200 / 300) is about -1.73, the kind of
    // wrong sign this rules out.
    EXPECT_GT(f.a2, 0.0);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    double worst = 0.0;
    for (int n = 0; n < 20000; ++n)
      worst = std::max(worst, std::abs(f.process(dist(rng))));
    // The input stays within 1 and an 18 dB shelf gains about 7.94, so 100 leaves ample room for a
    // stable filter.
    EXPECT_LT(worst, 100.0) << c.freq << " Hz at " << c.rate;
  }
}

TEST(SVF, Gains)
{
  struct Case
  {
    const char* what;
    Kind kind;
    double freq, q, gainDb, rate;
    double at;        // Hz
    double expected;  // linear gain
    double tolerance; // linear
  };
  const double fs = 48000.0;
  const Case cases[] = {
    {"high-pass at 0 Hz", Kind::HighPass, 6.0, 0.407, 0.0, 2 * fs, 0.0, 0.0, 1e-9},
    {"high-pass at R/2", Kind::HighPass, 6.0, 0.407, 0.0, 2 * fs, fs, 1.0, 1e-12},
    {"high-pass 10 Hz at R/2", Kind::HighPass, 10.0, 0.107, 0.0, 2 * fs, fs, 1.0, 1e-12},
    {"low-pass at 0 Hz", Kind::LowPass, 22000.0, 0.807, 0.0, 2 * fs, 0.0, 1.0, 1e-12},
    {"low-pass at R/2", Kind::LowPass, 22000.0, 0.807, 0.0, 2 * fs, fs, 0.0, 1e-12},
    {"shelf +18 dB at 0 Hz", Kind::LowShelf, 40.0, 0.9, 18.0, fs, 0.0, std::pow(10.0, 18.0 / 20.0), 1e-9},
    {"shelf at fs/2", Kind::LowShelf, 40.0, 0.9, 18.0, fs, fs / 2, 1.0, 1e-12},
    {"inverse shelf at 0 Hz", Kind::InverseShelf, 40.0, 0.9, 18.0, fs, 0.0, std::pow(10.0, -18.0 / 20.0), 1e-9},
    {"inverse shelf at fs/2", Kind::InverseShelf, 200.0, 1.4, -18.0, fs, fs / 2, 1.0, 1e-12},
  };
  for (const Case& c : cases)
  {
    // 400000 samples last about 4.2 s at 96 kHz, which the slow decay of the 6 and 10 Hz corners
    // needs.
    const double g = Magnitude(c.kind, c.freq, c.q, c.gainDb, c.rate, c.at, 400000);
    EXPECT_NEAR(g, c.expected, c.tolerance) << c.what;
  }
  // The mic shelf in decibels: +18.000 at 0 Hz, within 0.02 dB of unity at 1 kHz.
  EXPECT_NEAR(Db(Magnitude(Kind::LowShelf, 40.0, 0.9, 18.0, fs, 0.0, 200000)), 18.0, 0.0005);
  EXPECT_NEAR(Db(Magnitude(Kind::LowShelf, 40.0, 0.9, 18.0, fs, 1000.0, 200000)), 0.0, 0.02);
}

} // namespace
