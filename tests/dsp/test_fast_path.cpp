// The block kernel against the plain per-sample reading of the chain: the
// same outputs and the same filter states, bit for bit, over long varied
// input with settings, block sizes, sample rates and resets changing between
// blocks.

#include <immintrin.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "PreampTestSupport.h"
#include "RequestedSimdPath.h"
#include "support/PreampOracle.h"

namespace {

using namespace velmora::test;

constexpr double kDbToGain = 0.1151292546497;

// Two instances: one runs Velmora::ProcessBlock, the other the reference.
struct Pair
{
  std::unique_ptr<Velmora> fast = MakePlugin();
  std::unique_ptr<Velmora> ref = MakePlugin();
  PreampState& f = VelmoraTestAccess::State(*fast);
  PreampState& r = VelmoraTestAccess::State(*ref);

  void Apply(const VelmoraSettings& s)
  {
    velmora::test::Apply(f, s);
    velmora::test::Apply(r, s);
  }

  // Runs one block through both; reports the first difference.
  ::testing::AssertionResult Block(const Stereo& in, bool inPlace)
  {
    const int n = static_cast<int>(in.size());
    Stereo refIn = in, refOut(in.size());
    const int32_t latency = ReferenceProcessPreampBlock(r, ref->GetSampleRate(), refIn.data(), refOut.data(), n);
    Stereo fastIn = in, fastOut(in.size());
    if (inPlace)
      fast->ProcessBlock(fastIn.data(), fastIn.data(), n);
    else
      fast->ProcessBlock(fastIn.data(), fastOut.data(), n);
    const Stereo& out = inPlace ? fastIn : fastOut;
    for (int c = 0; c < 2; ++c)
    {
      const long at = FirstDifference(out.ch[c], refOut.ch[c]);
      if (at >= 0)
        return ::testing::AssertionFailure() << "channel " << c << " sample " << at << " of " << n << ": "
                                             << out.ch[c][at] << " vs " << refOut.ch[c][at];
    }
    const std::string state = StateDifference(f, r);
    if (!state.empty())
      return ::testing::AssertionFailure() << "state differs: " << state;
    if (fast->GetLatency() != latency)
      return ::testing::AssertionFailure() << "latency " << fast->GetLatency() << " vs " << latency;
    return ::testing::AssertionSuccess();
  }
};

// Settings as the parameter hook writes them, plus now and then a value only
// a direct write can give (odd oversampling factors, negative ones, one large
// enough to need more sub-samples than the kernel's scratch holds).
VelmoraSettings RandomSettings(std::mt19937& rng, bool allowOdd)
{
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  VelmoraSettings s;
  s.drive = std::exp(kDbToGain * uniform(-30.0, 15.0));
  s.outputGain = std::exp(kDbToGain * uniform(-18.0, 18.0));
  s.phase = pick(2) ? -1.0 : 1.0;
  s.pad = pick(2) ? 0.10000000000000456 : 1.0;
  if (pick(2))
  {
    s.hpfFreq = 10;
    s.hpfQ = 0.107;
  }
  if (pick(2))
  {
    s.lpfFreq = 10000;
    s.lpfQ = 0.407;
  }
  s.engaged = pick(4) ? 1 : 0;
  const bool os = pick(2);
  s.oversampleFactor = os ? 2 : 0;
  s.latencySamples = os ? 80 : 16;
  SetMode(s, pick(4));
  if (allowOdd && pick(6) == 0)
  {
    const int32_t odd[] = {1, 3, 4, -1, velmora::dsp::kPreampChunkEvals + 44};
    s.oversampleFactor = odd[pick(5)];
  }
  return s;
}

// A block of varied material: noise at many levels, sines, silence, DC,
// impulses, bursts hard into the saturator and the odd non-finite sample.
Stereo RandomInput(std::mt19937& rng, int n)
{
  auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  Stereo s(static_cast<size_t>(n));
  const int kind = pick(7);
  const double level = std::pow(10.0, uniform(-6.0, 0.5));
  const double freq = uniform(5.0, 20000.0) / 48000.0;
  const double phase = uniform(0.0, 6.28);
  for (int i = 0; i < n; ++i)
  {
    for (int c = 0; c < 2; ++c)
    {
      double x = 0.0;
      switch (kind)
      {
        case 0: x = uniform(-level, level); break;
        case 1: x = level * std::sin(2.0 * M_PI * freq * i + phase + c); break;
        case 2: x = 0.0; break;
        case 3: x = c ? -level : level; break;
        case 4: x = (i % 97 == 0) ? level : 0.0; break;
        case 5: x = uniform(-50.0, 50.0); break;
        case 6: x = level * std::sin(2.0 * M_PI * freq * i) + uniform(-0.01, 0.01); break;
      }
      s.ch[c][static_cast<size_t>(i)] = x;
    }
  }
  if (n > 0 && pick(10) == 0)
  {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    s.ch[pick(2)][static_cast<size_t>(pick(n))] = bad[pick(3)];
  }
  return s;
}

// Each test runs on the instruction set path chosen at load.
class PreampFastPath : public OnRequestedSimdPath
{};

TEST_F(PreampFastPath, MatchesTheReferenceBitForBit)
{
  const int sizes[] = {0, 1, 2, 3, 5, 31, 63, 64, 65, 127, 128, 129, 200, 511, 512, 513, 1000, 2049};
  const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
  for (uint32_t seed : {1u, 2u, 3u, 4u})
  {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
    Pair pair;
    for (int block = 0; block < 250; ++block)
    {
      if (pick(3) == 0)
        pair.Apply(RandomSettings(rng, true));
      if (pick(20) == 0)
      {
        const double fs = rates[pick(5)];
        pair.fast->SetSampleRate(fs);
        pair.ref->SetSampleRate(fs);
      }
      if (pick(25) == 0)
      {
        pair.fast->OnReset();
        pair.ref->OnReset();
      }
      int n = sizes[pick(static_cast<int>(std::size(sizes)))];
      if (pair.f.mOversampleFactor.load() > 2)
        n = std::min(n, 40); // hundreds of sub-samples per frame: keep it short
      const Stereo in = RandomInput(rng, n);
      ASSERT_TRUE(pair.Block(in, pick(3) == 0)) << "block " << block;
    }
  }
}

// A host may run its audio thread with flush-to-zero and denormals-are-zero
// set. The kernel's shortcuts (a division by a power of two as a
// multiplication, the passes' own forms of exp and tanh) must then still
// give the reference's bits, computed under the same mode. Tiny material
// (down to the subnormals) and the pad's two gains are in the mix.
TEST_F(PreampFastPath, MatchesTheReferenceUnderEachFlushMode)
{
  struct MxcsrGuard
  {
    unsigned saved = _mm_getcsr();
    ~MxcsrGuard() { _mm_setcsr(saved); }
  } guard;
  for (unsigned flags : {0x8000u, 0x0040u, 0x8040u}) // FTZ, DAZ, both
  {
    SCOPED_TRACE(testing::Message() << "MXCSR flags 0x" << std::hex << flags);
    _mm_setcsr((guard.saved & ~0x8040u) | flags);
    std::mt19937 rng(flags);
    auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
    Pair pair;
    for (int block = 0; block < 60; ++block)
    {
      if (pick(3) == 0)
        pair.Apply(RandomSettings(rng, false));
      Stereo in = RandomInput(rng, 1 + pick(700));
      if (pick(3) == 0)
        for (auto& channel : in.ch)
          for (double& x : channel)
            x *= 1e-300;
      ASSERT_TRUE(pair.Block(in, false)) << "block " << block;
    }
  }
}

TEST_F(PreampFastPath, MatchesTheReferenceOnLongSteadyRuns)
{
  // Long blocks with one setting set each: every oversampling factor the
  // kernel treats differently, in both bypass states.
  const int32_t factors[] = {0, 2, 1, 3, 4, -2, 130};
  for (int32_t factor : factors)
  {
    for (int engaged : {1, 0})
    {
      SCOPED_TRACE(testing::Message() << "factor " << factor << " engaged " << engaged);
      Pair pair;
      VelmoraSettings s;
      SetMode(s, 3);
      s.engaged = engaged;
      s.oversampleFactor = factor;
      s.drive = 5.623413251903298;
      pair.Apply(s);
      std::mt19937 rng(static_cast<uint32_t>(factor + 100));
      const int n = factor > 100 ? 70 : 4000;
      for (int block = 0; block < 3; ++block)
        ASSERT_TRUE(pair.Block(RandomInput(rng, n), false)) << "block " << block;
    }
  }
}

} // namespace

namespace {

TEST_F(PreampFastPath, MatchesTheReferenceOnceHugeInputOverflowsTheFilters)
{
  // Finite input is processed as it stands: values near the top of the
  // double range overflow inside the chain and leave non-finite states,
  // which then run through every sum; both paths must agree on that too.
  for (bool oversampling : {false, true})
  {
    SCOPED_TRACE(oversampling);
    Pair pair;
    VelmoraSettings s;
    SetMode(s, 3); // input gain above 1
    s.oversampleFactor = oversampling ? 2 : 0;
    s.latencySamples = oversampling ? 80 : 16;
    pair.Apply(s);
    std::mt19937 rng(5);
    ASSERT_TRUE(pair.Block(RandomInput(rng, 300), false));
    Stereo huge(100);
    for (size_t i = 0; i < huge.size(); ++i)
    {
      huge.ch[0][i] = (i % 2 ? -1.0 : 1.0) * 1.7e308;
      huge.ch[1][i] = 1e300;
    }
    ASSERT_TRUE(pair.Block(huge, false));
    for (int block = 0; block < 4; ++block)
      ASSERT_TRUE(pair.Block(RandomInput(rng, 150), false)) << block;
    // The right channel's states stayed finite; the left's did not.
    EXPECT_TRUE(std::isfinite(pair.f.mHpfR.ic1eq));
    EXPECT_FALSE(std::isfinite(pair.f.mHpfL.ic1eq));
  }
}

} // namespace

namespace {

TEST_F(PreampFastPath, MatchesTheReferenceAcrossBreaksInTheTwoSubSampleRhythm)
{
  // Two sub-samples per sample leave every other up-sampler input at the
  // same value; each of these breaks that rhythm somewhere inside the
  // filter's window, and the following blocks must still match as the
  // window fills up again.
  enum Break
  {
    kReset,
    kOddFactor,
    kSingleSubSample,
    kOversamplingOff,
    kOneFrameBlocks
  };
  for (Break b : {kReset, kOddFactor, kSingleSubSample, kOversamplingOff, kOneFrameBlocks})
  {
    SCOPED_TRACE(testing::Message() << "break " << b);
    Pair pair;
    VelmoraSettings s;
    s.oversampleFactor = 2;
    s.latencySamples = 80;
    s.drive = 1.7782794100389228;
    pair.Apply(s);
    std::mt19937 rng(40 + b);
    ASSERT_TRUE(pair.Block(Noise(300, 0.5, 7 + b), false));
    switch (b)
    {
      case kReset:
        pair.fast->OnReset();
        pair.ref->OnReset();
        break;
      case kOddFactor:
      case kSingleSubSample:
      case kOversamplingOff:
      {
        VelmoraSettings t = s;
        t.oversampleFactor = b == kOddFactor ? 3 : b == kSingleSubSample ? 1 : 0;
        pair.Apply(t);
        ASSERT_TRUE(pair.Block(Noise(5, 0.5, 3), false));
        pair.Apply(s);
        break;
      }
      case kOneFrameBlocks:
        for (int i = 0; i < 70; ++i)
          ASSERT_TRUE(pair.Block(Noise(1, 0.5, 100 + i), false)) << i;
        break;
    }
    for (int n : {1, 17, 40, 64, 200})
      ASSERT_TRUE(pair.Block(Noise(static_cast<size_t>(n), 0.5, 60 + n), false)) << n;
  }
}

} // namespace

namespace {

TEST_F(PreampFastPath, MatchesTheReferenceWhenTheDecimatorSumsToAZeroOfEitherSign)
{
  // Silence with the denormal offset at zero, and a decimator history where
  // call `c` of the block sees, at every non-zero tap, a pair of zeros whose
  // product is -0, a -0 at the centre and positive values at the zero taps:
  // the sum over the non-zero taps alone is -0, the full sum +0. Every value
  // of the filters' own that the window reads meets a +0 partner, so the
  // pattern holds whatever the sign of their zeros. For call 1 the centre of
  // call 0 is a zero too, so that the shelf still holds zeros when the sign
  // of call 1's arrives. The block lengths put
  // that call at each place in the front pass's pipeline: alone, first or
  // second of a pair of calls, last of the block.
  const OSEQ probe;
  for (int c : {0, 1})
  {
    for (int n : {1, 2, 3, 4, 5, 6, 9, 128, 200})
    {
      for (bool bothChannels : {false, true})
      {
        SCOPED_TRACE(testing::Message() << "call " << c << " of " << n << ", both channels " << bothChannels);
        Pair pair;
        VelmoraSettings s;
        s.engaged = 1;
        pair.Apply(s);
        for (PreampState* p : {&pair.f, &pair.r})
        {
          p->mDenormalOffset = 0.0;
          for (OSEQ* d : {&p->mDecimatorL, &p->mDecimatorR})
          {
            if (d == &p->mDecimatorR && !bothChannels)
              continue;
            // mHistory[2i] is the second value of call -1 - i, mHistory[2i + 1]
            // the first; call c reads the second values of calls c - 1 down to
            // c - 32, at taps whose distance from the centre is |32 - (2(c - j) - 1)|.
            for (int i = 0; i < 32; ++i)
            {
              const int j = -1 - i;
              d->mHistory[2 * i + 1] = j == c - 16 ? -0.0 : c > 0 && j == c - 17 ? 0.0 : 1.0;
              const int pos = 2 * (c - j) - 1;
              double second = 0.0;
              if (pos < 64)
                second = probe.mCoeffs[32 - std::abs(32 - pos)] > 0.0 ? -0.0 : 0.0;
              d->mHistory[2 * i] = second;
            }
            d->mHistory[64] = 0.0;
          }
        }
        ASSERT_TRUE(pair.Block(Stereo(static_cast<size_t>(n)), false));
      }
    }
  }
}

} // namespace
