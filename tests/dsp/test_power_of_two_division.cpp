// Division by a power of two as a multiplication by its reciprocal, against
// the division itself, bit for bit: values of every kind (random bit
// patterns, so subnormals, infinities and NaNs too), divisors on both sides
// of the range where the reciprocal is normal, and each of the CPU's
// flush-to-zero and denormals-are-zero settings. The passes that use the
// reciprocals are held to the division in test_saturator_passes.cpp.

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/PowerOfTwoDivision.h"

namespace {

using velmora::dsp::Divide;
using velmora::dsp::DivisorsOfRound;
using velmora::dsp::ExactReciprocal;

uint64_t Bits(double x)
{
  return std::bit_cast<uint64_t>(x);
}

const double kDenormMin = std::numeric_limits<double>::denorm_min();
const double kInf = std::numeric_limits<double>::infinity();

// Powers of two with a normal reciprocal, and divisors that are not.
const double kPowers[] = {
  1.0, -1.0, 2.0, 0.5, -0.25, 1024.0, std::ldexp(1.0, 1022), std::ldexp(-1.0, 1022), std::ldexp(1.0, -1022)};
const double kOthers[] = {3.0,
                          0.10000000000000456,
                          std::nextafter(1.0, 2.0),
                          std::nextafter(2.0, 1.0),
                          std::ldexp(1.0, 1023),  // its reciprocal is subnormal
                          std::ldexp(1.0, -1023), // subnormal: its reciprocal overflows
                          kDenormMin,
                          0.0,
                          -0.0,
                          kInf,
                          -kInf,
                          std::numeric_limits<double>::quiet_NaN()};

TEST(PowerOfTwoDivision, ReciprocalOnlyWhereExact)
{
  for (double d : kPowers)
  {
    double r = 0.0;
    ASSERT_TRUE(ExactReciprocal(d, r)) << d;
    EXPECT_EQ(Bits(r), Bits(1.0 / d)) << d;
    EXPECT_EQ(r * d, 1.0) << d;
  }
  for (double d : kOthers)
  {
    double r = 0.0;
    EXPECT_FALSE(ExactReciprocal(d, r)) << d;
  }
}

// Values of every kind: random bit patterns, plus the edges.
std::vector<double> Values()
{
  std::mt19937_64 rng(11);
  std::vector<double> x = {0.0,
                           -0.0,
                           kDenormMin,
                           -kDenormMin,
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           kInf,
                           -kInf,
                           std::numeric_limits<double>::quiet_NaN(),
                           1.0,
                           -3.5};
  for (int k = 0; k < 20000; ++k)
  {
    const uint64_t bits = rng();
    // A third of them small, so that results land among the subnormals.
    x.push_back(std::bit_cast<double>(k % 3 == 0 ? bits & 0x801FFFFFFFFFFFFFu : bits));
  }
  return x;
}

// Runs the body under each setting of flush-to-zero and denormals-are-zero.
template <class Body>
void UnderEachMxcsr(Body body)
{
  const unsigned saved = _mm_getcsr();
  for (unsigned flags : {0u, 0x8000u, 0x0040u, 0x8040u}) // none, FTZ, DAZ, both
  {
    SCOPED_TRACE(testing::Message() << "MXCSR flags 0x" << std::hex << flags);
    _mm_setcsr((saved & ~0x8040u) | flags);
    body();
    _mm_setcsr(saved);
  }
}

std::vector<double> Divisors()
{
  std::vector<double> d(std::begin(kPowers), std::end(kPowers));
  d.insert(d.end(), std::begin(kOthers), std::end(kOthers));
  return d;
}

TEST(PowerOfTwoDivision, TwoLanesMatchTheDivision)
{
  const std::vector<double> x = Values();
  UnderEachMxcsr([&] {
    for (double d : Divisors())
      for (size_t k = 0; k + 1 < x.size(); k += 2)
      {
        alignas(16) double q[2];
        const velmora::dsp::RoundDivisor round = DivisorsOfRound(&d, 1);
        const __m128d v = _mm_set_pd(x[k + 1], x[k]);
        _mm_store_pd(q, round.reciprocal ? Divide<true>(v, round, 0) : Divide<false>(v, round, 0));
        const __m128d want = _mm_div_pd(_mm_set_pd(x[k + 1], x[k]), _mm_set1_pd(d));
        alignas(16) double w[2];
        _mm_store_pd(w, want);
        ASSERT_EQ(Bits(q[0]), Bits(w[0])) << x[k] << " / " << d;
        ASSERT_EQ(Bits(q[1]), Bits(w[1])) << x[k + 1] << " / " << d;
      }
  });
}

// A round's divisors go by their reciprocal only when all are one and the
// same power of two: any other value anywhere, the odd last one included,
// makes the pass divide.
TEST(PowerOfTwoDivision, ARoundGoesByItsReciprocalOnlyWhenItsDivisorsAreOnePower)
{
  for (double power : kPowers)
    for (int n : {1, 2, 5, 8})
    {
      SCOPED_TRACE(testing::Message() << power << ", " << n << " values");
      std::vector<double> g(n, power);
      const velmora::dsp::RoundDivisor d = DivisorsOfRound(g.data(), n);
      ASSERT_TRUE(d.reciprocal);
      EXPECT_EQ(Bits(d.r), Bits(1.0 / power));
      // Another power of two differs from the rest only beside them.
      std::vector<double> others = {3.0 * power, 0.1};
      if (n > 1)
        others.push_back(0.5 * power);
      for (int k = 0; k < n; ++k)
        for (double other : others)
        {
          std::vector<double> h = g;
          h[k] = other;
          EXPECT_FALSE(DivisorsOfRound(h.data(), n).reciprocal) << other << " at " << k;
        }
    }
  for (double other : kOthers)
  {
    const double g[3] = {other, other, other};
    EXPECT_FALSE(DivisorsOfRound(g, 3).reciprocal) << other;
  }
  EXPECT_FALSE(DivisorsOfRound(nullptr, 0).reciprocal);
}

} // namespace
