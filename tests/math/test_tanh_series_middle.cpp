// The middle step of Tanh's series range against MPFR: its double-double
// value within the proven bound (random arguments over every binade of the
// range, both signs, and the published hard cases there), and its rounding
// test: it decides the fast path's failures, its decisions are the correctly
// rounded results, and what it leaves undecided lies near a rounding
// boundary. (The composed Tanh is checked bit for bit in test_exp_tanh.cpp.)

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "dsp/math/FastPath.h"
#include "dsp/math/TanhSeriesMiddle.h"
#include "tests/math/MathTestSupport.h"
#include "tests/math/MpfrOracle.h"

namespace {

namespace md = velmora::math::detail;
namespace vt = velmora::math::testing;

// Signed arguments with kTanhLinear <= |x| < 2^-7: `perBinade` from each
// binade 2^-27..2^-8, half of them negative.
std::vector<double> SeriesRangeInputs(size_t perBinade, uint64_t seed)
{
  std::mt19937_64 rng(seed);
  std::vector<double> xs;
  for (int e = -27; e <= -8; ++e)
    for (size_t i = 0; i < perBinade;)
    {
      const double a = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52), e);
      if (a < md::kTanhLinear)
        continue;
      xs.push_back(i % 2 ? -a : a);
      ++i;
    }
  return xs;
}

std::vector<double> SeriesRangeHardCases()
{
  std::vector<double> xs;
  for (double x : vt::ReadHardCases(std::string(VELMORA_HARD_CASES_DIR) + "/tanh.txt"))
    if (std::fabs(x) >= md::kTanhLinear && std::fabs(x) < md::kTanhSeriesEnd)
      xs.push_back(x);
  return xs;
}

// tanh(x) at 320 bits, and measures against it.
class ExactTanh
{
public:
  ExactTanh() { mpfr_inits2(320, mX, mExact, mTmp, static_cast<mpfr_ptr>(nullptr)); }
  ~ExactTanh() { mpfr_clears(mX, mExact, mTmp, static_cast<mpfr_ptr>(nullptr)); }
  ExactTanh(const ExactTanh&) = delete;
  ExactTanh& operator=(const ExactTanh&) = delete;

  void Set(double x)
  {
    mpfr_set_d(mX, x, MPFR_RNDN);
    mpfr_tanh(mExact, mX, MPFR_RNDN);
  }

  // log2 |hi + lo - tanh(x)| / |tanh(x)|.
  double Log2RelativeError(double hi, double lo)
  {
    mpfr_set_d(mTmp, hi, MPFR_RNDN);
    mpfr_add_d(mTmp, mTmp, lo, MPFR_RNDN); // exact at 320 bits
    mpfr_sub(mTmp, mTmp, mExact, MPFR_RNDN);
    return RelativeLog2();
  }

  // log2 of the distance from tanh(x) to the nearest midpoint between two
  // doubles, relative to |tanh(x)|.
  double Log2DistanceToMidpoint()
  {
    const double nearest = mpfr_get_d(mExact, MPFR_RNDN);
    const double towards =
      mpfr_cmp_d(mExact, nearest) > 0 ? std::nextafter(nearest, 1.0) : std::nextafter(nearest, -1.0);
    mpfr_set_d(mTmp, nearest, MPFR_RNDN);
    mpfr_add_d(mTmp, mTmp, towards, MPFR_RNDN);
    mpfr_div_2ui(mTmp, mTmp, 1, MPFR_RNDN); // the midpoint, exactly
    mpfr_sub(mTmp, mTmp, mExact, MPFR_RNDN);
    return RelativeLog2();
  }

private:
  double RelativeLog2()
  {
    if (mpfr_zero_p(mTmp))
      return -1000.0;
    mpfr_div(mTmp, mTmp, mExact, MPFR_RNDN);
    mpfr_abs(mTmp, mTmp, MPFR_RNDN);
    return std::log2(mpfr_get_d(mTmp, MPFR_RNDN));
  }

  mpfr_t mX, mExact, mTmp;
};

// The middle step takes |x|; the sign is put back here.
md::DoubleDouble SignedSeries(double x)
{
  const md::DoubleDouble t = md::TanhSeriesDoubleDouble(std::fabs(x));
  return x < 0 ? md::DoubleDouble{-t.hi, -t.lo} : t;
}

TEST(TanhSeriesMiddle, DoubleDoubleIsWithinItsBoundOverTheRangeAndOnTheHardCases)
{
  std::vector<double> xs = SeriesRangeInputs(20000, 0x5e7e5);
  const std::vector<double> hard = vt::BothSigns(SeriesRangeHardCases());
  ASSERT_GT(hard.size(), 20000u);
  xs.insert(xs.end(), hard.begin(), hard.end());
  std::mutex mutex;
  double worst = -1000.0;
  double worstAt = 0.0;
  vt::ParallelFor(xs.size(), [&](size_t begin, size_t end, unsigned) {
    ExactTanh exact;
    double localWorst = -1000.0;
    double localAt = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
      exact.Set(xs[i]);
      const md::DoubleDouble t = SignedSeries(xs[i]);
      const double e = exact.Log2RelativeError(t.hi, t.lo);
      if (e > localWorst)
      {
        localWorst = e;
        localAt = xs[i];
      }
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (localWorst > worst)
    {
      worst = localWorst;
      worstAt = localAt;
    }
  });
  std::printf("worst relative error 2^%.2f at %a (proven bound 2^-105.5)\n", worst, worstAt);
  EXPECT_LT(worst, -105.5) << "at " << worstAt;
}

TEST(TanhSeriesMiddle, DecidesTheFastPathFailuresAndLeavesOnlyNearBoundaryCases)
{
  // Random series-range arguments whose fast-path rounding test fails.
  std::vector<double> failures;
  for (uint64_t seed = 1; failures.size() < 3000; ++seed)
    for (double x : SeriesRangeInputs(50000, seed))
    {
      const md::Candidate<double> c = md::TanhFastPath<double, uint64_t>(std::fabs(x));
      if (c.up != c.down)
        failures.push_back(x);
    }
  const std::vector<double> hard = SeriesRangeHardCases();
  struct Outcome
  {
    size_t decided = 0, wrong = 0, undecidedFar = 0;
  };
  auto run = [](const std::vector<double>& xs) {
    std::mutex mutex;
    Outcome total;
    vt::ParallelFor(xs.size(), [&](size_t begin, size_t end, unsigned) {
      vt::MpfrOracle oracle;
      ExactTanh exact;
      Outcome o;
      for (size_t i = begin; i < end; ++i)
      {
        const md::MiddleStep m = md::TanhSeriesMiddle(std::fabs(xs[i]));
        if (m.decided)
        {
          ++o.decided;
          o.wrong += vt::Bits(m.value) != vt::Bits(std::fabs(oracle.Tanh(xs[i]))) ? 1 : 0;
        }
        else
        {
          // Undecided: tanh(x) within margin + bound < 2^-103 of a midpoint.
          exact.Set(std::fabs(xs[i]));
          o.undecidedFar += exact.Log2DistanceToMidpoint() > -103.0 ? 1 : 0;
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      total.decided += o.decided;
      total.wrong += o.wrong;
      total.undecidedFar += o.undecidedFar;
    });
    return total;
  };
  const Outcome random = run(failures);
  const Outcome published = run(hard);
  std::printf("middle step decides %zu of %zu random fast-path failures, %zu of %zu hard cases\n", random.decided,
              failures.size(), published.decided, hard.size());
  EXPECT_EQ(random.decided, failures.size());
  EXPECT_EQ(random.wrong + published.wrong, 0u);
  EXPECT_EQ(random.undecidedFar + published.undecidedFar, 0u);
  EXPECT_GT(published.decided, 0u);
}

} // namespace
