// The batched resampling sums of the block kernel against the filters' own
// process(): the same results and states for inputs built to probe what the
// batching leaves out or reorders (signed zeros, values whose products
// underflow, NaN and infinities), over block lengths around the chunk size.

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "RequestedSimdPath.h"
#include "ResamplerBlocks.h"

namespace {

using velmora::test::DecimateBlock;
using velmora::test::ResampleBlock;

bool SameValue(double a, double b)
{
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

enum class Material
{
  Ordinary,
  SignedZeros,
  Tiny,
  NonFinite
};

// Values for one lane and call. In SignedZeros the later sample of a
// decimator pair (odd index) is always a zero, so every non-zero tap sees
// only zeros while the zero taps see ordinary values.
double Value(std::mt19937& rng, Material m, int index)
{
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 9);
  switch (m)
  {
    case Material::Ordinary: return u(rng);
    case Material::SignedZeros:
      if (index % 2 == 1 || pick(rng) < 3)
        return pick(rng) < 5 ? 0.0 : -0.0;
      return u(rng);
    case Material::Tiny: return u(rng) * 1e-308;
    case Material::NonFinite:
    {
      const int k = pick(rng);
      if (k == 0)
        return std::numeric_limits<double>::quiet_NaN();
      if (k == 1)
        return pick(rng) < 5 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      return u(rng);
    }
  }
  return 0.0;
}

const Material kMaterials[] = {Material::Ordinary, Material::SignedZeros, Material::Tiny, Material::NonFinite};
const int kLengths[] = {1, 3, 64, 65, 129, 200, 300};

// Each test runs on the instruction set path chosen at load.
class ResamplerBlocks : public velmora::test::OnRequestedSimdPath
{};

TEST_F(ResamplerBlocks, DecimatorMatchesProcessCallByCall)
{
  for (Material material : kMaterials)
  {
    SCOPED_TRACE(static_cast<int>(material));
    std::mt19937 rng(21);
    OSEQ batched[2], single[2];
    OSEQ* lanes[2] = {&batched[0], &batched[1]};
    for (int n : kLengths)
    {
      std::vector<double> pairs(4 * n), y(2 * n);
      for (int i = 0; i < 4 * n; ++i)
        pairs[i] = Value(rng, material, i / 2); // (aL, aR, bL, bR): a at even, b at odd index
      DecimateBlock(lanes, pairs.data(), n, y.data());
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
        {
          const double expected = single[c].process(pairs[4 * i + c], pairs[4 * i + 2 + c]);
          ASSERT_TRUE(SameValue(y[2 * i + c], expected))
            << "n " << n << " call " << i << " lane " << c << ": " << y[2 * i + c] << " vs " << expected;
        }
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < OSEQ::kHistory; ++k)
          ASSERT_TRUE(SameValue(batched[c].mHistory[k], single[c].mHistory[k])) << k;
    }
  }
}

TEST_F(ResamplerBlocks, DecimatorKeepsTheSignOfAZeroResult)
{
  // A window where every non-zero tap meets a zero pair giving a -0 product
  // and the centre is -0, while the zero taps meet positive pairs: the full
  // sum is +0, the sum over the non-zero taps alone -0.
  const int m = 40;
  std::vector<double> a(m + 1, 1.0), b(m + 1, 0.0);
  a[m - 16] = -0.0;
  OSEQ probe;
  for (int j = 1; j < 64; j += 2)
  {
    const int d = std::abs(32 - j);
    const double tap = probe.mCoeffs[32 - d];
    b[m - (j + 1) / 2] = tap > 0.0 ? -0.0 : 0.0;
  }
  std::vector<double> pairs;
  for (int i = 0; i <= m; ++i)
    pairs.insert(pairs.end(), {a[i], a[i], b[i], b[i]});
  OSEQ batched[2], single;
  OSEQ* lanes[2] = {&batched[0], &batched[1]};
  std::vector<double> y(2 * (m + 1));
  DecimateBlock(lanes, pairs.data(), m + 1, y.data());
  double expected = 0.0;
  for (int i = 0; i <= m; ++i)
    expected = single.process(a[i], b[i]);
  EXPECT_EQ(expected, 0.0);
  EXPECT_FALSE(std::signbit(expected));
  EXPECT_TRUE(SameValue(y[2 * m], expected)) << std::signbit(y[2 * m]);
}

TEST_F(ResamplerBlocks, OversamplingFilterMatchesProcessCallByCall)
{
  for (Material material : kMaterials)
  {
    SCOPED_TRACE(static_cast<int>(material));
    std::mt19937 rng(22);
    OSAA batched[2], single[2];
    OSAA* lanes[2] = {&batched[0], &batched[1]};
    for (int n : kLengths)
    {
      std::vector<double> v(2 * n), y(2 * n);
      for (int i = 0; i < 2 * n; ++i)
        v[i] = Value(rng, material, i / 2);
      ResampleBlock(lanes, v.data(), n, y.data());
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
        {
          const double expected = single[c].process(v[2 * i + c]);
          ASSERT_TRUE(SameValue(y[2 * i + c], expected))
            << "n " << n << " call " << i << " lane " << c << ": " << y[2 * i + c] << " vs " << expected;
        }
      for (int c = 0; c < 2; ++c)
      {
        EXPECT_EQ(batched[c].mOffset, single[c].mOffset);
        for (int k = 0; k < OSAA::kHistory; ++k)
          ASSERT_TRUE(SameValue(batched[c].mHistory[k], single[c].mHistory[k])) << k;
      }
    }
  }
}

} // namespace

namespace {

using velmora::dsp::ConstantWindowOutputs;
using velmora::dsp::ResamplerOutputs;
using velmora::test::kAAHist;
using velmora::test::LoadCoefficients;
using velmora::test::V;

TEST_F(ResamplerBlocks, ConstantWindowShortcutTakesOnlyWindowsConstantAtEveryOddPosition)
{
  // Every frame of one parity holds k, the value the first call's nearest
  // odd position holds, but frames 1 and 3: call 3's window (odd positions
  // 131 down to 5) is constant, call 1's (129 down to 3) is one position
  // short of it. The even frames hold varied values, so the even calls'
  // windows are not constant. A call the shortcut takes must get the full
  // sum's bits; one it leaves must be in the rest.
  constexpr int calls = 8;
  constexpr int frames = kAAHist + calls;
  const double k = 0.25;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  alignas(16) double w[2 * frames];
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < 2; ++c)
      w[2 * f + c] = f == kAAHist - 1 || (f % 2 == 1 && f > 3) ? k : u(rng);
  alignas(16) double offsets[2 * calls];
  for (int m = 0; m < calls; ++m)
    offsets[2 * m] = offsets[2 * m + 1] = m % 2 ? -1e-15 : 1e-15;
  OSAA filter[2];
  OSAA* lanes[2] = {&filter[0], &filter[1]};
  V c[OSAA::kTaps];
  ASSERT_TRUE(LoadCoefficients(lanes, c));

  alignas(16) double shortcut[2 * calls], full[2 * calls];
  int rest[calls], all[calls];
  const int left = ConstantWindowOutputs(w, calls, c, offsets, shortcut, rest);
  for (int m = 0; m < calls; ++m)
    all[m] = m;
  ResamplerOutputs(w, all, calls, c, false, offsets, full, nullptr);

  std::vector<bool> inRest(calls, false);
  for (int j = 0; j < left; ++j)
    inRest[rest[j]] = true;
  EXPECT_TRUE(inRest[1]);
  EXPECT_FALSE(inRest[3]);
  for (int m = 0; m < calls; ++m)
  {
    if (inRest[m])
      continue;
    for (int lane = 0; lane < 2; ++lane)
      EXPECT_TRUE(SameValue(shortcut[2 * m + lane], full[2 * m + lane])) << "call " << m << " lane " << lane;
  }
}

} // namespace

namespace {

using velmora::test::kMaxEvals;

// The sums that skip the zero taps, at the call lists the kernel hands them
// (one sub-sample position of two: runs of calls two apart, stored packed or
// in place), against the full sums over the same buffer. Breaks in a run, a
// run cut short by the end of the list and calls of both parities test the
// way the lists are split into regular groups, pairs and single calls.
TEST_F(ResamplerBlocks, SparseSumsAtEveryOtherCallMatchTheFullSums)
{
  std::vector<int> evenCalls, oddCalls, broken, mixed;
  for (int m = 0; m < kMaxEvals; m += 2)
  {
    evenCalls.push_back(m);
    oddCalls.push_back(m + 1);
  }
  for (int m = 0; m < 60; m += 2)
    if (m != 16 && m != 34)
      broken.push_back(m);
  for (int m = 1; m < 23; m += 2)
    mixed.push_back(m);
  for (int m = 24; m < 40; m += 2)
    mixed.push_back(m);
  mixed.push_back(41);
  const std::vector<int>* lists[] = {&evenCalls, &oddCalls, &broken, &mixed};

  OSAA filter[2];
  OSAA* lanes[2] = {&filter[0], &filter[1]};
  V c[OSAA::kTaps];
  ASSERT_TRUE(LoadCoefficients(lanes, c));
  for (Material material : {Material::Ordinary, Material::SignedZeros, Material::Tiny})
  {
    std::mt19937 rng(23);
    alignas(16) double w[2 * (kAAHist + kMaxEvals)];
    for (int i = 0; i < 2 * (kAAHist + kMaxEvals); ++i)
      w[i] = Value(rng, material, i / 2);
    alignas(16) double offsets[2 * kMaxEvals];
    for (int m = 0; m < kMaxEvals; ++m)
      offsets[2 * m] = offsets[2 * m + 1] = m % 2 ? -1e-15 : 1e-15;
    int all[kMaxEvals];
    for (int m = 0; m < kMaxEvals; ++m)
      all[m] = m;
    alignas(16) double full[2 * kMaxEvals];
    ResamplerOutputs(w, all, kMaxEvals, c, false, offsets, full, nullptr);
    for (const std::vector<int>* list : lists)
      for (bool packed : {false, true})
      {
        SCOPED_TRACE(testing::Message() << "material " << static_cast<int>(material) << " list of " << list->size()
                                        << " from " << list->front() << " packed " << packed);
        const int count = static_cast<int>(list->size());
        std::vector<int> slots(count);
        for (int j = 0; j < count; ++j)
          slots[j] = j;
        alignas(16) double sparse[2 * kMaxEvals];
        velmora::dsp::ActiveHalfBandKernels().resamplerOutputs(w, list->data(), count, c, true, offsets, sparse,
                                                               packed ? slots.data() : nullptr);
        for (int j = 0; j < count; ++j)
        {
          const int m = (*list)[j];
          const int at = packed ? j : m;
          for (int lane = 0; lane < 2; ++lane)
            ASSERT_TRUE(SameValue(sparse[2 * at + lane], full[2 * m + lane]))
              << "call " << m << " lane " << lane << ": " << sparse[2 * at + lane] << " vs " << full[2 * m + lane];
        }
      }
  }
}

} // namespace

namespace {

// The taps as loaded pair up the two lanes' taps, and the sums may skip the
// even taps only while every one of them in both lanes is zero: a non-zero
// even tap at either end or in either lane is seen, the centre and the odd
// taps are not even taps.
TEST(ResamplerTaps, LoadedPairwiseAndSparseOnlyWhileEveryEvenTapIsZero)
{
  struct Case
  {
    int lane, k;
    bool sparse;
  };
  const Case cases[] = {{-1, 0, true},  {0, 0, false}, {1, 0, false}, {0, 62, false},
                        {1, 30, false}, {0, 64, true}, {1, 63, true}};
  for (const Case& t : cases)
  {
    SCOPED_TRACE(testing::Message() << "lane " << t.lane << " tap " << t.k);
    OSAA filter[2];
    OSAA* lanes[2] = {&filter[0], &filter[1]};
    for (int k = 0; k < OSAA::kTaps; ++k)
      filter[1].mCoeffs[k] = -filter[0].mCoeffs[k] * 0.5;
    if (t.lane >= 0)
      filter[t.lane].mCoeffs[t.k] += 1e-3;
    V c[OSAA::kTaps];
    EXPECT_EQ(LoadCoefficients(lanes, c), t.sparse);
    for (int k = 0; k < OSAA::kTaps; ++k)
    {
      ASSERT_EQ(velmora::dsp::Left(c[k]), filter[0].mCoeffs[k]) << k;
      ASSERT_EQ(velmora::dsp::Right(c[k]), filter[1].mCoeffs[k]) << k;
    }
  }
}

} // namespace
