// The passes of an oversampled saturator round against the per-call reading
// they replace, bit for bit: rounds told apart by their evaluations' kinds,
// every evaluation with its own pad and drive (and gains that are one power
// of two throughout but for one value), the offsets' sign flips over odd and
// even counts, and the up-sampler's shortcut for two sub-samples per sample
// against the general one.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "RequestedSimdPath.h"
#include "dsp/HalfBandBlocks.h"
#include "dsp/OversampledRoundPasses.h"

namespace {

using namespace velmora::dsp;
using Kind = PreampScratch::EvalKind;
constexpr Kind B = PreampScratch::kBaseRate;
constexpr Kind S = PreampScratch::kFirstSubSample;
constexpr Kind T = PreampScratch::kFurtherSubSample;
constexpr double kUnwritten = 123.0;
constexpr double kOffset = 1e-15;

bool SameValue(double a, double b)
{
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class OversampledRoundPasses : public velmora::test::OnRequestedSimdPath
{};

// The kinds of a round of samples with the given numbers of sub-samples.
std::vector<Kind> Round(const std::vector<int>& subSamples)
{
  std::vector<Kind> k;
  for (int n : subSamples)
    for (int j = 0; j < n; ++j)
      k.push_back(j == 0 ? S : T);
  return k;
}

std::vector<Kind> Repeat(int samples, int factor)
{
  return Round(std::vector<int>(static_cast<size_t>(samples), factor));
}

TEST_F(OversampledRoundPasses, UniformRoundsAreThoseWithOneFactorThroughout)
{
  struct Case
  {
    const char* what;
    std::vector<Kind> kinds;
    int factor;
  };
  std::vector<Kind> lateBaseRate = Repeat(200, 2);
  lateBaseRate[397] = B;
  std::vector<Kind> lateSingle = Repeat(150, 2);
  lateSingle.insert(lateSingle.begin() + 240, S); // a sample with one sub-sample among pairs
  lateSingle.pop_back();
  std::vector<Kind> pairAsTwoFirsts = Repeat(100, 2);
  pairAsTwoFirsts[191] = S;
  const Case cases[] = {
    {"empty", {}, 0},
    {"two per sample, full chunk", Repeat(PreampScratch::kEvals / 2, 2), 2},
    {"two per sample, short", Repeat(3, 2), 2},
    {"one sample of two", Repeat(1, 2), 2},
    {"one per sample", Repeat(256, 1), 1},
    {"three per sample", Repeat(21, 3), 3},
    {"four per sample", Repeat(128, 4), 4},
    {"one sample of many", Repeat(1, 300), 300},
    {"the last sample open", Round({2, 2, 2, 1}), 0},
    {"the last of three open", Round({3, 3, 3, 2}), 0},
    {"a further round of an open sample", {T, T, T, T}, 0},
    {"factor rising", Round({2, 2, 3, 3}), 0},
    {"factor falling", Round({4, 4, 2, 2, 2, 2}), 0},
    {"a sample at the base rate", {S, T, B, S, T}, 0},
    {"a base rate only", {B, B, B}, 0},
    {"a base-rate value late in the round", lateBaseRate, 0},
    {"a single sub-sample late among pairs", lateSingle, 0},
    {"a further sub-sample read as a first", pairAsTwoFirsts, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UniformFactor(c.kinds.data(), static_cast<int>(c.kinds.size())), c.factor) << c.what;
}

TEST_F(OversampledRoundPasses, EachEvaluationBelongsToTheSampleItsKindsCountTo)
{
  struct Case
  {
    const char* what;
    std::vector<Kind> kinds;
    std::vector<int> samples;
  };
  const Case cases[] = {
    {"empty", {}, {}},
    {"base rate only", {B, B, B}, {0, 1, 2}},
    {"two per sample", Repeat(3, 2), {0, 0, 1, 1, 2, 2}},
    {"oversampling on after base-rate samples", {B, B, S, T, S, T}, {0, 1, 2, 2, 3, 3}},
    {"oversampling off and on again", {S, T, T, B, B, S, B, S, T}, {0, 0, 0, 1, 2, 3, 4, 5, 5}},
    {"a further round of the open sample", {T, T, T}, {7, 7, 7}},
  };
  for (const Case& c : cases)
  {
    std::vector<int> samples(c.kinds.size(), -100);
    EvaluationSamples(c.kinds.data(), static_cast<int>(c.kinds.size()), 7, samples.data());
    EXPECT_EQ(samples, c.samples) << c.what;
  }
}

TEST_F(OversampledRoundPasses, UpsamplerInputsStuffZerosAndFlipTheOffsetEveryCall)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> level(-2.0, 2.0);
  for (int factor : {1, 2, 3, 4})
    for (int frames : {1, 2, 3, 7, 128})
      for (bool startNegative : {false, true})
      {
        SCOPED_TRACE(testing::Message() << "factor " << factor << ", " << frames << " frames");
        const int calls = frames * factor;
        std::vector<double> u(2 * frames);
        for (double& x : u)
          x = level(rng);
        const double o0 = startNegative ? -kOffset : kOffset;
        V offset = Pair(o0, -2.0 * o0); // the lanes' offsets need not agree
        std::vector<double> w(2 * calls + 2, kUnwritten), offsets(2 * calls + 2, kUnwritten);
        ASSERT_TRUE(UniformUpsamplerInputs(u.data(), frames, factor, offset, w.data(), offsets.data()));
        double o[2] = {o0, -2.0 * o0};
        for (int e = 0; e < calls; ++e)
          for (int c = 0; c < 2; ++c)
          {
            o[c] = -o[c];
            const double x = e % factor == 0 ? u[2 * (e / factor) + c] : 0.0;
            ASSERT_TRUE(SameValue(w[2 * e + c], x + o[c])) << "call " << e << " lane " << c;
            ASSERT_TRUE(SameValue(offsets[2 * e + c], o[c])) << "call " << e << " lane " << c;
          }
        EXPECT_TRUE(SameValue(Left(offset), o[0]) && SameValue(Right(offset), o[1]));
        EXPECT_EQ(w[2 * calls], kUnwritten);
        EXPECT_EQ(offsets[2 * calls], kUnwritten);

        // A value that is not finite, in either lane of any sample, shows.
        for (int i : {0, frames - 1})
        {
          std::vector<double> bad = u;
          bad[2 * i + (i % 2)] =
            i == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
          V again = Pair(o0, o0);
          EXPECT_FALSE(UniformUpsamplerInputs(bad.data(), frames, factor, again, w.data(), offsets.data()))
            << "sample " << i;
        }
      }
}

// Gains for a round: each evaluation its own, or one value throughout but
// for the evaluation `odd` (-1: none).
struct Gains
{
  const char* what;
  double common; // 0: every evaluation its own
  int odd;
};

TEST_F(OversampledRoundPasses, ArgumentsAndCompensationTakeEachEvaluationsOwnGains)
{
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> level(-3.0, 3.0);
  std::uniform_real_distribution<double> driveDb(-30.0, 15.0);
  const auto randomGain = [&] { return std::exp(0.1151292546497 * driveDb(rng)); };
  for (int evals : {1, 2, 3, 5, 64, 65, 129, 512})
  {
    const Gains gains[] = {
      {"own", 0.0, -1},
      {"one throughout", 1.0, -1},
      {"one power of two throughout", 0.5, -1},
      {"one but the first", 1.0, 0},
      {"one but the second", 1.0, 1},
      {"one but the last", 1.0, evals - 1},
      {"a power of two but one in the middle", 4.0, evals / 2},
      {"the same non-power of two throughout", 0.10000000000000456, -1},
    };
    for (const Gains& padKind : gains)
      for (const Gains& driveKind : {gains[0], gains[1], gains[5], gains[6]})
      {
        SCOPED_TRACE(testing::Message() << evals << " evaluations, pad " << padKind.what << ", drive "
                                        << driveKind.what);
        std::vector<double> t(2 * evals), pad(evals), drive(evals);
        const auto fill = [&](std::vector<double>& g, const Gains& kind) {
          for (int e = 0; e < evals; ++e)
            g[e] = kind.common == 0.0 || e == kind.odd ? randomGain() : kind.common;
        };
        fill(pad, padKind);
        fill(drive, driveKind);
        for (int k = 0; k < 2 * evals; ++k)
          t[k] = k % 11 == 4 ? -0.0 : level(rng);

        std::vector<double> a(2 * evals + 2, kUnwritten);
        DoubledSaturatorArguments(t.data(), pad.data(), drive.data(), evals, a.data());
        for (int k = 0; k < 2 * evals; ++k)
          ASSERT_TRUE(SameValue(a[k], ((t[k] + t[k]) * pad[k / 2]) * drive[k / 2])) << "argument " << k;
        EXPECT_EQ(a[2 * evals], kUnwritten);

        // The compensation of values the curve could give, into the
        // down-sampler's calls.
        std::vector<double> z(2 * evals);
        for (int k = 0; k < 2 * evals; ++k)
          z[k] = std::tanh(a[k]);
        V offset = Pair(-kOffset, kOffset);
        std::vector<double> w(2 * evals + 2, kUnwritten), offsets(2 * evals + 2, kUnwritten);
        ASSERT_TRUE(DownsamplerInputs(z.data(), pad.data(), drive.data(), evals, offset, w.data(), offsets.data()));
        double o[2] = {-kOffset, kOffset};
        for (int e = 0; e < evals; ++e)
          for (int c = 0; c < 2; ++c)
          {
            o[c] = -o[c];
            const int k = 2 * e + c;
            ASSERT_TRUE(SameValue(w[k], z[k] / drive[e] / pad[e] + o[c])) << "call " << e << " lane " << c;
            ASSERT_TRUE(SameValue(offsets[k], o[c])) << "call " << e << " lane " << c;
          }
        EXPECT_TRUE(SameValue(Left(offset), o[0]) && SameValue(Right(offset), o[1]));
        EXPECT_EQ(w[2 * evals], kUnwritten);
        EXPECT_EQ(offsets[2 * evals], kUnwritten);
      }
  }
}

TEST_F(OversampledRoundPasses, CompensationReportsAValueThatIsNotFinite)
{
  // An infinite curve value, or one the gains make infinite or NaN, at the
  // start, in the middle or in the odd call left over at the end.
  constexpr int evals = 37;
  const double inf = std::numeric_limits<double>::infinity();
  for (int at : {0, 17, evals - 1})
    for (int lane : {0, 1})
      for (int how = 0; how < 3; ++how)
      {
        SCOPED_TRACE(testing::Message() << "call " << at << " lane " << lane << " case " << how);
        std::vector<double> z(2 * evals, 0.5), pad(evals, 1.0), drive(evals, 0.25);
        if (how == 0)
          z[2 * at + lane] = -inf;
        else if (how == 1)
          drive[at] = 1e-320; // 0.5 / 1e-320 overflows
        else
          pad[at] = 0.0; // and 0.5 / 0.25 / 0 is infinite too
        V offset = Pair(kOffset, kOffset);
        std::vector<double> w(2 * evals), offsets(2 * evals);
        EXPECT_FALSE(DownsamplerInputs(z.data(), pad.data(), drive.data(), evals, offset, w.data(), offsets.data()));
      }
}

} // namespace

namespace {

using velmora::dsp::halfband_detail::kAAHist;

// The up-sampler's work buffer for a uniform round of `frames` samples with
// two sub-samples each behind a history whose even frames hold k (what a
// round like it leaves there) and whose odd frames hold varied values.
struct TwoPerSampleWindow
{
  int calls;
  std::vector<double> w, offsets;
  V k;

  explicit TwoPerSampleWindow(int frames, std::mt19937& rng)
    : calls(2 * frames), w(2 * (kAAHist + 2 * frames)), offsets(2 * 2 * frames)
  {
    std::uniform_real_distribution<double> level(-1.0, 1.0);
    const V o = Pair(kOffset, -kOffset);
    k = _mm_add_pd(_mm_setzero_pd(), o);
    for (int f = 0; f < kAAHist; ++f)
      St(w.data() + 2 * f, f % 2 == 0 ? k : Pair(level(rng), level(rng)));
    std::vector<double> u(2 * frames);
    for (double& x : u)
      x = level(rng);
    V offset = o;
    UniformUpsamplerInputs(u.data(), frames, 2, offset, w.data() + 2 * kAAHist, offsets.data());
  }
};

// The up-sampler's taps in both lanes, and whether they let the sums skip
// the zero taps (LoadCoefficients).
struct UpsamplerTaps
{
  OSAA filter[2];
  V c[OSAA::kTaps];
  bool sparse;

  UpsamplerTaps()
  {
    OSAA* lanes[2] = {&filter[0], &filter[1]};
    sparse = LoadCoefficients(lanes, c);
  }
};

TEST_F(OversampledRoundPasses, TwoPerSampleShortcutGivesTheGeneralShortcutsResults)
{
  const UpsamplerTaps taps;
  ASSERT_TRUE(taps.sparse);
  const V* const c = taps.c;
  std::mt19937 rng(9);
  for (int frames : {1, 2, 9, 256})
  {
    SCOPED_TRACE(testing::Message() << frames << " frames");
    const TwoPerSampleWindow b(frames, rng);
    std::vector<double> mine(2 * b.calls, kUnwritten), general(2 * b.calls, kUnwritten);
    const CallList left = TwoPerSampleWindowOutputs(b.w.data(), b.calls, c, Ld(b.offsets.data()),
                                                    Ld(b.w.data() + 2 * (kAAHist + 1)), mine.data());
    ASSERT_NE(left.call, nullptr);
    std::vector<int> rest(b.calls);
    const int generalLeft =
      ConstantWindowOutputs(b.w.data(), b.calls, c, b.offsets.data(), general.data(), rest.data());
    // The general shortcut takes exactly the first sub-samples here too.
    ASSERT_EQ(left.count, generalLeft);
    for (int j = 0; j < left.count; ++j)
    {
      EXPECT_EQ(left.call[j], 2 * j + 1);
      EXPECT_EQ(rest[j], 2 * j + 1);
    }
    for (int m = 0; m < b.calls; ++m)
      for (int lane = 0; lane < 2; ++lane)
        ASSERT_TRUE(SameValue(mine[2 * m + lane], general[2 * m + lane])) << "call " << m << " lane " << lane;
  }
}

TEST_F(OversampledRoundPasses, TwoPerSampleShortcutRefusesAWindowThatDiffersAnywhere)
{
  const UpsamplerTaps taps;
  ASSERT_TRUE(taps.sparse);
  const V* const c = taps.c;
  std::mt19937 rng(10);
  enum What
  {
    kHistoryFrame, // one even history frame in one lane
    kStuffed,      // the round's stuffed value is not the history's
    kZero          // the history's newest value is a zero
  };
  struct Case
  {
    What what;
    int frame;
    int lane;
    bool refused;
  };
  const Case cases[] = {
    {kHistoryFrame, 2, 0, true},   {kHistoryFrame, 2, 1, true},   {kHistoryFrame, 64, 1, true},
    {kHistoryFrame, 126, 0, true}, {kHistoryFrame, 128, 1, true}, {kHistoryFrame, 0, 0, false}, // never read
    {kHistoryFrame, 1, 0, false},  {kStuffed, 0, 0, true},        {kZero, 0, 1, true},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << "case " << k.what << " frame " << k.frame << " lane " << k.lane);
    TwoPerSampleWindow b(40, rng);
    V stuffed = Ld(b.w.data() + 2 * (kAAHist + 1));
    switch (k.what)
    {
      case kHistoryFrame: b.w[2 * k.frame + k.lane] = 0.5; break;
      case kStuffed: stuffed = Negate(stuffed); break;
      case kZero:
        for (int f = 0; f < kAAHist; f += 2)
          b.w[2 * f + k.lane] = 0.0;
        stuffed = Ld(b.w.data() + 2 * (kAAHist - 1));
        break;
    }
    std::vector<double> mine(2 * b.calls, kUnwritten);
    const CallList left = TwoPerSampleWindowOutputs(b.w.data(), b.calls, c, Ld(b.offsets.data()), stuffed, mine.data());
    EXPECT_EQ(left.call == nullptr, k.refused);
    if (k.refused)
    {
      for (double x : mine)
        ASSERT_EQ(x, kUnwritten) << "written although refused";
    }
  }
}

} // namespace
