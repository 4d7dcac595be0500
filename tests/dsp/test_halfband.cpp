// Half-band resampling filters: impulse, constant and alternating responses,
// the offset, clearing, tap magnitude responses and the oversampling chain.

#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/HalfBandFilters.h"

namespace {

// Feeds known signals through the two half-band filters and compares the results with figures that
// follow from their symmetric taps. OSAA takes one value per call and adds an offset that changes
// sign every call, so its checks allow for a residue near 1e-15; OSEQ takes two values per call
// and is held to exact zeros. The last tests work out magnitudes from the stored taps and run two
// OSAA objects as an up- and down-sampling chain. Filter state carries over between calls, so each
// response starts from a fresh object.
std::vector<double> RunOSAA(OSAA& f, const std::vector<double>& in)
{
  std::vector<double> out;
  for (double x : in)
    out.push_back(f.process(x));
  return out;
}

// The position must be below n, as the write to x[at] is unchecked.
std::vector<double> Impulse(size_t n, size_t at = 0, double v = 1.0)
{
  std::vector<double> x(n, 0.0);
  x[at] = v;
  return x;
}

TEST(OSAA, ImpulseResponse)
{
  OSAA f;
  const std::vector<double> y = RunOSAA(f, Impulse(300));
  struct Point
  {
    int m;
    double h;
  };
  const Point points[] = {
    {0, 0.0},  {1, -0.000005}, {3, 0.000012},   {33, -0.003301}, {61, -0.105047},  {63, 0.317956},
    {64, 0.5}, {65, 0.317956}, {67, -0.105047}, {95, -0.003301}, {127, -0.000005}, {128, 0.0},
  };
  // The tolerance has to cover the offset's residue, which the silence test bounds at 1.25e-15.
  for (const Point& p : points)
    EXPECT_NEAR(y[p.m], p.h, 1.3e-15) << "m = " << p.m;
  for (int m = 0; m < 300; ++m)
  {
    // Taps at an even distance from the centre at 64 are zero, except the centre itself, and the
    // response ends after 127.
    const bool zero = (m % 2 == 0 && m != 64) || m > 128;
    if (zero)
    {
      EXPECT_LE(std::abs(y[m]), 1.3e-15) << "m = " << m;
    }
  }
}

TEST(OSAA, SilenceCarriesOnlyTheOffsetResidue)
{
  OSAA f;
  const std::vector<double> y = RunOSAA(f, std::vector<double>(400, 0.0));
  // The first call flips the offset to -1e-15 and stores it, but the newest value meets a zero
  // tap; the result is the offset taken off again, +1e-15.
  EXPECT_EQ(y[0], 1e-15);
  for (size_t m = 1; m < y.size(); ++m)
  {
    EXPECT_LE(std::abs(y[m]), 1.25e-15) << m;
    EXPECT_LT(y[m] * y[m - 1], 0.0) << "sign alternates at " << m;
  }
  // Once the window is full, the alternating offset passes the taps with a gain of only 0.000006,
  // which leaves 1e-15 * (1 - 0.000006).
  EXPECT_NEAR(std::abs(y.back()), 0.999994e-15, 1e-24);
}

TEST(OSAA, ConstantCosineAndAlternatingInputs)
{
  {
    OSAA f;
    const std::vector<double> y = RunOSAA(f, std::vector<double>(400, 1.0));
    // Only the tap at 127, -0.000005, is still to come here: 0.999994 + 0.000005 = 0.999999. The
    // tap at 126 is zero, so both outputs agree.
    EXPECT_NEAR(y[125], 0.999999, 1e-12);
    EXPECT_NEAR(y[126], 0.999999, 1e-12);
    for (size_t m = 127; m < y.size(); ++m)
      ASSERT_NEAR(y[m], 0.999994, 1.3e-15) << m;
  }
  {
    // A cosine at a quarter of the rate: 1, 0, -1, 0, ...
    const double quarter[4] = {1.0, 0.0, -1.0, 0.0};
    OSAA f;
    std::vector<double> x;
    for (int n = 0; n < 600; ++n)
      x.push_back(quarter[n % 4]);
    const std::vector<double> y = RunOSAA(f, x);
    // At a quarter of the rate, taps at odd distances meet the zeros of the cosine, so only the
    // centre tap of 0.5 passes, 64 calls late.
    for (int n = 200; n < 600; ++n)
      ASSERT_NEAR(y[n], 0.5 * quarter[(n - 64) % 4], 1e-12) << n;
  }
  {
    OSAA f;
    std::vector<double> x;
    for (int n = 0; n < 600; ++n)
      x.push_back(n % 2 ? -1.0 : 1.0);
    const std::vector<double> y = RunOSAA(f, x);
    // Neighbouring signs oppose here, so the odd taps' sum of 0.499994 is subtracted from the
    // centre's 0.5.
    for (int n = 200; n < 600; ++n)
      ASSERT_NEAR(std::abs(y[n]), 0.000006, 1e-12) << n;
  }
}

TEST(OSAA, ClearKeepsTheOffsetSign)
{
  struct Case
  {
    int calls;
    double offsetAfterClear;
  };
  // The sign after clear() depends on the parity of the calls before it: six flips end at +1e-15,
  // seven at -1e-15.
  for (const Case c : {Case{0, 1e-15}, Case{1, -1e-15}, Case{6, 1e-15}, Case{7, -1e-15}})
  {
    OSAA f;
    for (int n = 0; n < c.calls; ++n)
      f.process(0.3 * n + 0.1);
    f.clear();
    EXPECT_EQ(f.mOffset, c.offsetAfterClear) << c.calls;
    for (double h : f.mHistory)
      ASSERT_EQ(h, 0.0);
    // The next call flips the offset and stores the input plus it.
    f.process(0.25);
    EXPECT_EQ(f.mOffset, -c.offsetAfterClear);
    EXPECT_EQ(f.mHistory[0], 0.25 + -c.offsetAfterClear);
    for (int k = 1; k < OSAA::kHistory; ++k)
      ASSERT_EQ(f.mHistory[k], 0.0);
  }
}

TEST(OSEQ, ResponsesToEarlierAndLaterSamples)
{
  // a = 1.0 in call 0: exactly 1.0 sixteen calls later, exactly 0.0 otherwise.
  {
    OSEQ f;
    for (int m = 0; m < 100; ++m)
    {
      const double y = f.process(m == 0 ? 1.0 : 0.0, 0.0);
      ASSERT_EQ(y, m == 16 ? 1.0 : 0.0) << m;
    }
  }
  // b = 1.0 in call 0: j calls later, twice the tap at distance |2j - 33|.
  {
    OSEQ f;
    std::vector<double> y;
    for (int m = 0; m < 100; ++m)
      y.push_back(f.process(0.0, m == 0 ? 1.0 : 0.0));
    EXPECT_EQ(y[0], 0.0);
    EXPECT_NEAR(y[1], -0.000032, 1e-18);
    EXPECT_NEAR(y[16], 0.633794, 1e-15);
    EXPECT_NEAR(y[17], 0.633794, 1e-15);
    EXPECT_NEAR(y[32], -0.000032, 1e-18);
    // For j = 1 the distance is 31 and the tap is mCoeffs[1]; j = 16 and j = 17 both lie at
    // distance 1 and share mCoeffs[31].
    for (int j = 1; j <= 32; ++j)
    {
      const int d = std::abs(2 * j - 33);
      EXPECT_EQ(y[j], 2.0 * f.mCoeffs[32 - d]) << j;
    }
    for (int m = 33; m < 100; ++m)
      ASSERT_EQ(y[m], 0.0) << m;
  }
}

TEST(OSEQ, ConstantInputs)
{
  struct Case
  {
    double a, b;
    int from;
    double settled;
    double tolerance;
  };
  // The first input settles at exactly 1.0 after 16 calls, the second at 0.999988 times its value
  // after 32. Their sum gives 1.999988 and their difference 0.000012; a tolerance of 0.0 demands
  // equality.
  const Case cases[] = {
    {1.0, 1.0, 32, 1.999988, 1e-12},
    {1.0, 0.0, 16, 1.0, 0.0},
    {1.0, -1.0, 32, 0.000012, 1e-12},
  };
  for (const Case& c : cases)
  {
    OSEQ f;
    for (int m = 0; m < 200; ++m)
    {
      const double y = f.process(c.a, c.b);
      if (m >= c.from)
      {
        ASSERT_NEAR(y, c.settled, c.tolerance) << c.b << " at " << m;
      }
      else if (c.b == 0.0)
      {
        ASSERT_EQ(y, 0.0) << m;
      }
    }
  }
}

TEST(OSEQ, ClearEmptiesTheHistory)
{
  OSEQ f;
  for (int m = 0; m < 40; ++m)
    f.process(0.5, -0.25);
  f.clear();
  for (double h : f.mHistory)
    ASSERT_EQ(h, 0.0);
  // Fifty calls outlast the 32-call reach of the second input, so a value left behind would show.
  for (int m = 0; m < 50; ++m)
    ASSERT_EQ(f.process(0.0, 0.0), 0.0);
}

// |H| at a fraction of the filter's rate, from the taps the object holds:
// 0.5 at the centre plus each pair at distance d weighted by 2 cos(2 pi f d).
template <class Filter>
double TapMagnitude(const Filter& f, double fraction)
{
  // The last stored tap is the centre, and entry k stands for both taps at distance centre - k,
  // hence the factor of 2 on each pair.
  const int centre = Filter::kTaps - 1;
  double h = f.mCoeffs[centre];
  for (int k = 0; k < centre; ++k)
    h += 2.0 * f.mCoeffs[k] * std::cos(2.0 * M_PI * fraction * (centre - k));
  return std::abs(h);
}

TEST(HalfBand, TapMagnitudeResponses)
{
  OSAA aa;
  OSEQ eq;
  for (double f = 0.0; f <= 0.2; f += 0.001)
  {
    EXPECT_NEAR(TapMagnitude(aa, f), 1.0, 0.00001) << f;
    EXPECT_NEAR(TapMagnitude(eq, f), 1.0, 0.00002) << f;
  }
  for (double f = 0.29; f <= 0.5; f += 0.001)
    EXPECT_LT(TapMagnitude(aa, f), 0.00001) << f;
  for (double f = 0.3; f <= 0.5; f += 0.001)
    EXPECT_LT(TapMagnitude(eq, f), 0.00002) << f;
  // At a quarter of the rate the cosine vanishes for every odd distance, which leaves the centre
  // tap alone.
  EXPECT_NEAR(TapMagnitude(aa, 0.25), 0.5, 1e-15);
  EXPECT_NEAR(TapMagnitude(eq, 0.25), 0.5, 1e-15);
}

TEST(HalfBand, OversamplingChainPeaksSixtyFourSamplesLater)
{
  OSAA up, down;
  int peakAt = -1;
  double peak = 0.0;
  for (int n = 0; n < 200; ++n)
  {
    // Each input sample becomes two calls, the value and then a zero; doubling the up-sampler's
    // output makes up for the level lost to the zero.
    const double t0 = up.process(n == 0 ? 1.0 : 0.0);
    const double y = down.process(t0 + t0);
    const double t1 = up.process(0.0);
    // This result is dropped to halve the rate, but the call must still run so that the
    // down-sampler's history advances.
    down.process(t1 + t1);
    if (std::abs(y) > peak)
    {
      peak = std::abs(y);
      peakAt = n;
    }
  }
  // Each filter peaks 64 calls late, so the pair takes 128 calls, or 64 samples at two calls per
  // sample.
  EXPECT_EQ(peakAt, 64);
}

} // namespace
