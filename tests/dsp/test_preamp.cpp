// The preamp chain through Velmora::ProcessBlock: latency reports, silence,
// impulse and sine responses, bypass, mono, in-place buffers, reset and the
// non-finite input guard.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "PreampTestSupport.h"
#include "dsp/PreampBlock.h"
#include "dsp/PreampMapping.h"
#include "support/FakeHost.h"

namespace {

using namespace velmora::test;

// Records the latency reports that reach the framework.
class LatencyRecorder : public Velmora
{
public:
  LatencyRecorder() : Velmora(iplug::InstanceInfo{}) {}
  // The override catches reports made after construction only, because a virtual call from the
  // base constructor would not reach it. It records first and then forwards, so GetLatency() keeps
  // following the last entry, which the test below relies on.
  void SetLatency(int samples) override
  {
    reports.push_back(samples);
    Velmora::SetLatency(samples);
  }
  std::vector<int> reports;
};

// Each case plays its steps on one instance, so settings, latency and the list of reports carry
// over from step to step. A report is expected only when the latency differs from the one last
// held: 16 frames processed, 80 with oversampling, 0 when dry.
TEST(PreampLatency, ReportedOnTheFirstBlockAndOnlyOnChange)
{
  struct Step
  {
    int engaged;
    bool oversampling;
    int frames;
    // The whole list since the instance was built, not what this step adds. A step that repeats
    // the list of the one before therefore expects no report.
    std::vector<int> reportsSoFar;
  };
  struct Case
  {
    const char* what;
    std::vector<Step> steps;
  };
  // In the bypass case two dry blocks report nothing, since the latency is already 0. The engaged
  // oversampled block then reports 80 although it has no frames, and going dry again reports 0,
  // giving {80, 0}.
  const Case cases[] = {
    {"zero-frame block", {{1, false, 0, {16}}, {1, false, 0, {16}}, {1, false, 32, {16}}}},
    {"negative frame count", {{1, false, -5, {16}}, {1, false, 7, {16}}}},
    {"oversampling",
     {{1, false, 64, {16}}, {1, true, 64, {16, 80}}, {1, true, 64, {16, 80}}, {1, false, 1, {16, 80, 16}}}},
    // Dry from the start: 0 is what the framework already holds.
    {"bypass", {{0, false, 64, {}}, {0, true, 64, {}}, {1, true, 0, {80}}, {0, true, 3, {80, 0}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    LatencyRecorder plug;
    PreampState& view = VelmoraTestAccess::State(plug);
    EXPECT_EQ(plug.GetLatency(), 0);
    for (const Step& s : c.steps)
    {
      view.mEngaged.store(s.engaged);
      SetOversampling(view, s.oversampling);
      // The buffers are clamped to zero length, but ProcessBlock below still gets the raw count,
      // so -5 arrives there as -5 along with empty buffers.
      Stereo in = Noise(std::max(s.frames, 0), 0.1, 1);
      Stereo out(std::max(s.frames, 0));
      plug.ProcessBlock(in.data(), out.data(), s.frames);
      EXPECT_EQ(plug.reports, s.reportsSoFar);
      // The empty list needs its own branch because back() on an empty vector is undefined; the
      // latency expected then is the initial 0.
      EXPECT_EQ(plug.GetLatency(), s.reportsSoFar.empty() ? 0 : s.reportsSoFar.back());
    }
  }
}

// The same rule seen from the host's side: parameters are set as normalized values, blocks are
// rendered, and the controller's count and last value are read after each. The steps share one
// instance, so their order matters.
TEST(PreampLatency, TheHostHearsOfItThroughTheController)
{
  HostedInstance host(48000.0f);
  ASSERT_EQ(host.InitResult(), AAX_SUCCESS);
  // 64 samples per channel cover the longest step, so the one buffer pair serves them all.
  std::vector<std::vector<float>> audio(2, std::vector<float>(64, 0.25f));
  struct Step
  {
    int param; // -1: none
    double normalized;
    int frames;
    // A running total of reports since the start, so an unchanged number means the step caused
    // none.
    int reports;
    int latency;
  };
  // kBypass at 0.0 gives the dry signal and at 1.0 the processed one, as the latencies 0 and 16
  // show. Oversampling is switched off while dry, which causes no report, so the last step comes
  // back at 16 and not at the earlier 80.
  const Step steps[] = {
    {-1, 0.0, 0, 1, 16}, // the first block, even an empty one
    {-1, 0.0, 0, 1, 16},
    {-1, 0.0, 64, 1, 16},
    {kOversampling, 1.0, 64, 2, 80},
    {kOversampling, 1.0, 64, 2, 80}, // the same value again
    {kBypass, 0.0, 17, 3, 0},
    {kOversampling, 0.0, 5, 3, 0}, // dry: oversampling does not change it
    {kBypass, 1.0, 5, 4, 16},
  };
  int index = 0;
  for (const Step& s : steps)
  {
    SCOPED_TRACE(index++);
    if (s.param >= 0)
    {
      ASSERT_EQ(host.SetNormalized(s.param, s.normalized), AAX_SUCCESS);
    }
    host.Render(audio, s.frames);
    EXPECT_EQ(host.Controller().LatencyReports(), s.reports);
    EXPECT_EQ(host.Controller().Latency(), s.latency);
  }
}

TEST(PreampLatency, ZeroFrameBlockWritesNothingButSetsUpTheFilters)
{
  auto plug = MakePlugin();
  PreampState& view = VelmoraTestAccess::State(*plug);
  Stereo in(4), out(4);
  // 7.0 is a marker that a block of silence would not produce, so a write to any of the four
  // samples shows up below.
  out.ch[0].assign(4, 7.0);
  out.ch[1].assign(4, 7.0);
  plug->ProcessBlock(in.data(), out.data(), 0);
  EXPECT_EQ(out.ch[0], std::vector<double>(4, 7.0));
  EXPECT_EQ(out.ch[1], std::vector<double>(4, 7.0));
  // No sample has run, so these values can only come from setting the filters up. The two mix
  // coefficients have opposite signs for high-pass and low-pass, and the shelf's A is 10^(18/40),
  // about 2.82, for a gain of 18 dB.
  EXPECT_EQ(view.mHpfL.m2, -1.0);
  EXPECT_EQ(view.mLpfR.m2, 1.0);
  EXPECT_EQ(view.mPreShelfL.A, std::pow(10.0, 18.0 / 40.0));
  // The offset changes sign from sample to sample, so after zero frames it must still be the
  // positive value.
  EXPECT_EQ(view.mDenormalOffset, 1e-15);
}

// Each right-channel record ends up as the same set-up of its own would leave
// it (a missed coefficient would hit kernel and reference alike, so they
// cannot show it), and the states stay as they were.
TEST(PreampSetUp, EachChannelGetsTheWholeSetUp)
{
  velmora::dsp::PreampState p;
  velmora::dsp::WriteMode(p, 3);
  velmora::dsp::WriteHighPass(p, 1);
  velmora::dsp::WriteLowPass(p, 1);
  constexpr double fs = 44100.0;
  // The order must match that of own[] below, as the two are compared index by index.
  SVF* const right[] = {&p.mHpfR, &p.mLpfR, &p.mPreShelfR, &p.mDeShelfR};
  for (SVF* f : right)
  {
    *f = SVF{};
    // Five different non-zero values, so that a state which is cleared, or overwritten by another
    // one, is noticed after the set-up.
    f->ic1eq = 0.25;
    f->ic2eq = -0.5;
    f->band = 1.5;
    f->low = -2.0;
    f->diff = 3.0;
  }
  velmora::dsp::SetUpPreampFilters(p, fs);
  SVF own[4];
  // The high-pass and low-pass are designed for twice the sample rate, here 88200 Hz, and the two
  // shelves for the rate itself, 44100 Hz. A set-up that mixes up the rates fails the exact
  // comparison below.
  own[0].SetHighPass(p.mHpfFreq.load(), p.mHpfQ.load(), 2.0 * fs);
  own[1].SetLowPass(p.mLpfFreq.load(), p.mLpfQ.load(), 2.0 * fs);
  own[2].SetLowShelf(p.mShelfFreq.load(), p.mShelfQ.load(), p.mShelfGainDb.load(), fs);
  own[3].SetInverseLowShelf(p.mShelfFreq.load(), p.mShelfQ.load(), p.mShelfGainDb.load(), fs);
  for (int k = 0; k < 4; ++k)
  {
    SCOPED_TRACE(k);
    const SVF& f = *right[k];
    const double got[] = {f.a1, f.a2, f.a3, f.m0, f.m1, f.m2, f.A, f.sqrtA};
    const double want[] = {own[k].a1, own[k].a2, own[k].a3, own[k].m0, own[k].m1, own[k].m2, own[k].A, own[k].sqrtA};
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(got[c], want[c]) << "coefficient " << c;
    EXPECT_EQ(f.ic1eq, 0.25);
    EXPECT_EQ(f.ic2eq, -0.5);
    EXPECT_EQ(f.band, 1.5);
    EXPECT_EQ(f.low, -2.0);
    EXPECT_EQ(f.diff, 3.0);
  }
}

TEST(PreampSignal, SilenceComesOutAsTheAlternatingOffset)
{
  // These follow from y[n] = x[n] - x[n-1] + 0.999 * y[n-1] with x alternating between 1e-15 and
  // -1e-15. The second is -2e-15 + 0.999e-15 = -1.001e-15, the third 2e-15 - 0.999999e-15 =
  // 1.000001e-15. The size settles near 2 / 1.999 * 1e-15, well below the bound of 1.5e-15.
  const double expected[4] = {1e-15, -1.001e-15, 1.000001e-15, -1.000999001e-15};
  struct Case
  {
    int engaged;
    bool oversampling;
    double bound;
  };
  // With oversampling the resampling filters add their own offset residue.
  for (const Case c : {Case{1, false, 1.5e-15}, Case{0, false, 1.5e-15}, Case{1, true, 5e-15}})
  {
    SCOPED_TRACE(testing::Message() << "engaged " << c.engaged << " oversampling " << c.oversampling);
    auto plug = MakePlugin();
    PreampState& view = VelmoraTestAccess::State(*plug);
    view.mEngaged.store(c.engaged);
    SetOversampling(view, c.oversampling);
    const Stereo out = Process(*plug, Stereo(20000));
    for (int ch = 0; ch < 2; ++ch)
    {
      // The exact start holds only without oversampling; with it, only the looser bound on the
      // size is checked.
      if (!c.oversampling)
      {
        EXPECT_EQ(out.ch[ch][0], 1e-15);
        for (int i = 1; i < 4; ++i)
          EXPECT_NEAR(out.ch[ch][i], expected[i], 1e-30) << i;
      }
      for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LT(std::abs(out.ch[ch][i]), c.bound) << i;
    }
  }
}

// With a constant input the blocker's difference term vanishes after the first sample, leaving
// y[n] = 0.999 * y[n-1]. The output thus falls from 0.5 to about 0.068 at sample 1999. The
// tolerance of 1e-13 leaves room for the alternating offset and for rounding.
TEST(PreampSignal, DryConstantDecaysThroughTheDcBlocker)
{
  auto plug = MakePlugin();
  PreampState& view = VelmoraTestAccess::State(*plug);
  view.mEngaged.store(0);
  Stereo in(2000);
  in.ch[0].assign(2000, 0.5);
  in.ch[1].assign(2000, 0.5);
  const Stereo out = Process(*plug, in);
  EXPECT_EQ(out.ch[0][0], 0.5 + 1e-15);
  for (int i = 1; i < 2000; ++i)
    ASSERT_NEAR(out.ch[0][i], 0.5 * std::pow(0.999, i), 1e-13) << i;

  // The processed signal settles towards zero instead.
  auto wet = MakePlugin();
  // Four seconds at 48 kHz, 192000 frames, give the filters and the DC blocker time to settle
  // before the last sample is judged.
  const Stereo settled = Process(*wet, [] {
    Stereo s(48000 * 4);
    s.ch[0].assign(s.size(), 0.5);
    s.ch[1].assign(s.size(), 0.5);
    return s;
  }());
  EXPECT_LT(std::abs(settled.ch[0].back()), 1e-3);
}

TEST(PreampSignal, ImpulsePeaksAtTheReportedLatency)
{
  for (bool oversampling : {false, true})
  {
    auto plug = MakePlugin();
    SetOversampling(VelmoraTestAccess::State(*plug), oversampling);
    Stereo in(400);
    in.ch[0][0] = 0.001;
    in.ch[1][0] = 0.001;
    const Stereo out = Process(*plug, in);
    for (int c = 0; c < 2; ++c)
    {
      // The strict comparison keeps the earliest of equal maxima. The index found is the delay
      // itself, because the impulse sits at sample 0, and it has to equal the 16 or 80 that the
      // latency tests expect to be reported.
      size_t peak = 0;
      for (size_t i = 0; i < out.size(); ++i)
        if (std::abs(out.ch[c][i]) > std::abs(out.ch[c][peak]))
          peak = i;
      EXPECT_EQ(peak, oversampling ? 80u : 16u);
      EXPECT_GT(out.ch[c][peak], 0.0005);
    }
  }
}

TEST(PreampSignal, KiloHertzSineKeepsItsLevel)
{
  for (bool oversampling : {false, true})
  {
    auto plug = MakePlugin();
    SetOversampling(VelmoraTestAccess::State(*plug), oversampling);
    const int n = 48000 * 2;
    Stereo in(n);
    for (int i = 0; i < n; ++i)
      in.ch[0][i] = in.ch[1][i] = 0.1 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0);
    const Stereo out = Process(*plug, in);
    // RMS over the second second, a whole number of periods.
    double sumIn = 0.0, sumOut = 0.0;
    // The first second is skipped to leave out the start-up transient. A period is 48 samples, so
    // the rest holds exactly 1000 of them and the sums do not depend on the phase shift through
    // the chain.
    for (int i = 48000; i < n; ++i)
    {
      sumIn += in.ch[0][i] * in.ch[0][i];
      sumOut += out.ch[0][i] * out.ch[0][i];
    }
    // The factor is 10 and not 20 because the sums are of squares. A tolerance of 0.05 dB allows
    // about 0.6 percent in amplitude.
    const double db = 10.0 * std::log10(sumOut / sumIn);
    EXPECT_NEAR(db, 0.0, 0.05) << "oversampling " << oversampling;
  }
}

TEST(PreampSignal, BypassKeepsTheChainRunning)
{
  // One instance stays engaged; the other passes the dry signal for a while
  // with very different gains. The processed chain's states stay in step.
  auto engaged = MakePlugin();
  auto bypassed = MakePlugin();
  auto bypassedOther = MakePlugin();
  PreampState& a = VelmoraTestAccess::State(*engaged);
  PreampState& b = VelmoraTestAccess::State(*bypassed);
  PreampState& c = VelmoraTestAccess::State(*bypassedOther);
  for (PreampState* v : {&a, &b, &c})
    SetOversampling(*v, true);
  // All three get the same noise, so they enter the bypass stretch with equal states and any later
  // difference comes from what is stored below.
  Process(*engaged, Noise(300, 0.5, 1));
  Process(*bypassed, Noise(300, 0.5, 1));
  Process(*bypassedOther, Noise(300, 0.5, 1));

  b.mEngaged.store(0);
  c.mEngaged.store(0);
  // Phase, gains, drive and pad change on this instance only, and only while it is dry. Its output
  // must still equal that of the other bypassed one, where -1 from FirstDifference means that no
  // sample differs.
  c.mPhase.store(-1.0);
  c.mOutputGain.store(7.943282347242489);
  c.mDrive.store(5.623413251903298);
  c.mPad.store(0.10000000000000456);
  c.mModeGain.store(kModes[3].modeGain);
  const Stereo in = Noise(500, 0.5, 2);
  const Stereo wet = Process(*engaged, in);
  const Stereo dry = Process(*bypassed, in);
  const Stereo dryOther = Process(*bypassedOther, in);
  EXPECT_EQ(FirstDifference(dry.ch[0], dryOther.ch[0]), -1) << "settings reach the dry output";
  EXPECT_EQ(FirstDifference(dry.ch[1], dryOther.ch[1]), -1);
  EXPECT_NE(FirstDifference(wet.ch[0], dry.ch[0]), -1);

  // Only a and b are compared: they hold the same settings apart from mEngaged, so equal bits show
  // that the chain ran on the input while its output was not used.
  for (int ch = 0; ch < 2; ++ch)
  {
    EXPECT_TRUE(SameObjectBits(Channel(a, ch).hpf, Channel(b, ch).hpf));
    EXPECT_TRUE(SameObjectBits(Channel(a, ch).lpf, Channel(b, ch).lpf));
    EXPECT_TRUE(SameObjectBits(Channel(a, ch).decimator, Channel(b, ch).decimator));
    EXPECT_TRUE(SameObjectBits(Channel(a, ch).preShelf, Channel(b, ch).preShelf));
    EXPECT_TRUE(SameObjectBits(Channel(a, ch).upsampler, Channel(b, ch).upsampler));
    EXPECT_TRUE(SameObjectBits(Channel(a, ch).downsampler, Channel(b, ch).downsampler));
    EXPECT_TRUE(SameObjectBits(Channel(a, ch).deShelf, Channel(b, ch).deShelf));
  }

  // Back to the processed signal: it differs from the never-bypassed
  // instance only by the DC blocker's memory of the dry stretch, which fades.
  b.mEngaged.store(1);
  const Stereo in2 = Noise(48000, 0.5, 3);
  const Stereo wet2 = Process(*engaged, in2);
  const Stereo back = Process(*bypassed, in2);
  EXPECT_GT(std::abs(wet2.ch[0][0] - back.ch[0][0]), 1e-9);
  // The blocker's memory shrinks by 0.999 per sample, so after 48000 samples a factor of about
  // 1e-21 is left, far below the limit.
  EXPECT_LT(std::abs(wet2.ch[0].back() - back.ch[0].back()), 1e-12);
}

TEST(PreampSignal, MonoLeftIgnoresTheSecondChannel)
{
  const Stereo base = Noise(3000, 0.8, 4);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (bool oversampling : {false, true})
  {
    std::vector<double> left;
    int index = 0;
    for (double rightValue : {0.0, 0.9, -1e6, inf, nan})
    {
      auto plug = MakePlugin();
      SetOversampling(VelmoraTestAccess::State(*plug), oversampling);
      Stereo in = base;
      in.ch[1].assign(in.size(), rightValue);
      const Stereo out = Process(*plug, in);
      // The first pass, with a silent right channel, supplies the reference; the others must match
      // it bit for bit, even with infinities or NaN on the right.
      if (index++ == 0)
      {
        left = out.ch[0];
      }
      else
      {
        EXPECT_EQ(FirstDifference(left, out.ch[0]), -1) << "right channel " << rightValue;
      }
    }
  }
}

TEST(PreampSignal, InPlaceBuffersGiveTheSameResult)
{
  for (bool oversampling : {false, true})
  {
    auto separate = MakePlugin();
    auto inPlace = MakePlugin();
    SetOversampling(VelmoraTestAccess::State(*separate), oversampling);
    SetOversampling(VelmoraTestAccess::State(*inPlace), oversampling);
    // The instances are kept across the blocks, so a state that went wrong in one block would also
    // show in the next ones.
    for (int block = 0; block < 5; ++block)
    {
      const Stereo in = Noise(333, 0.7, 10 + block);
      const Stereo out = Process(*separate, in);
      // The copy is needed because the in-place call overwrites its input.
      Stereo buffer = in;
      inPlace->ProcessBlock(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(FirstDifference(out.ch[c], buffer.ch[c]), -1) << "block " << block;
    }
  }
}

TEST(PreampReset, ClearsOnlyTheResamplingFilters)
{
  auto plug = MakePlugin();
  PreampState& v = VelmoraTestAccess::State(*plug);
  SetOversampling(v, true);
  Process(*plug, Noise(1001, 0.5, 5)); // an odd number of oversampled frames
  // These are copies taken before the reset, while the pointers in now[] read the live filters
  // after it. Both lists must name the filters in the same order.
  SVF svfs[8] = {v.mHpfL, v.mHpfR, v.mLpfL, v.mLpfR, v.mPreShelfL, v.mPreShelfR, v.mDeShelfL, v.mDeShelfR};
  const double dc[4] = {v.mDcX1L, v.mDcX1R, v.mDcY1L, v.mDcY1R};
  const double offset = v.mDenormalOffset;
  const double upOffset = v.mUpsamplerL.mOffset;

  plug->OnReset();

  const SVF* now[8] = {&v.mHpfL,      &v.mHpfR,      &v.mLpfL,     &v.mLpfR,
                       &v.mPreShelfL, &v.mPreShelfR, &v.mDeShelfL, &v.mDeShelfR};
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(SameObjectBits(svfs[i], *now[i])) << "SVF " << i;
  EXPECT_EQ(dc[0], v.mDcX1L);
  EXPECT_EQ(dc[1], v.mDcX1R);
  EXPECT_EQ(dc[2], v.mDcY1L);
  EXPECT_EQ(dc[3], v.mDcY1R);
  EXPECT_EQ(offset, v.mDenormalOffset);
  // The reset clears filter memory, not settings: oversampling stays on.
  EXPECT_EQ(v.mOversampleFactor.load(), 2);
  for (int c = 0; c < 2; ++c)
  {
    for (double h : Channel(v, c).decimator.mHistory)
      ASSERT_EQ(h, 0.0);
    for (const OSAA* f : {&Channel(v, c).upsampler, &Channel(v, c).downsampler})
    {
      for (double h : f->mHistory)
        ASSERT_EQ(h, 0.0);
      // 2002 calls since construction: the offset is back to positive and
      // the reset leaves it alone.
      EXPECT_EQ(f->mOffset, upOffset);
      EXPECT_EQ(f->mOffset, 1e-15);
    }
  }
}

// Two instances run side by side, one fed the bad samples and one fed zeros in their place.
// Outputs and states must agree, in dry mode as well as processed, because a NaN that entered a
// recursive filter would stay in it.
TEST(PreampGuard, NonFiniteInputCountsAsSilence)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double bad : {nan, -nan, inf, -inf})
  {
    for (int engaged : {1, 0})
    {
      for (bool oversampling : {false, true})
      {
        SCOPED_TRACE(testing::Message() << bad << " engaged " << engaged << " os " << oversampling);
        auto guarded = MakePlugin();
        auto clean = MakePlugin();
        for (Velmora* p : {guarded.get(), clean.get()})
        {
          PreampState& v = VelmoraTestAccess::State(*p);
          v.mEngaged.store(engaged);
          SetOversampling(v, oversampling);
        }
        Stereo in = Noise(2000, 0.5, 6);
        Stereo zeroed = in;
        // The first and last samples, two neighbours and one in between are bad on the left. On
        // the right only sample 500 is, where the left keeps its value in both inputs, so
        // silencing both channels for one bad sample would fail.
        for (int i : {0, 17, 999, 1000, 1999})
        {
          in.ch[0][i] = bad;
          zeroed.ch[0][i] = 0.0;
        }
        in.ch[1][500] = bad;
        zeroed.ch[1][500] = 0.0;
        const Stereo out = Process(*guarded, in);
        const Stereo expected = Process(*clean, zeroed);
        for (int c = 0; c < 2; ++c)
        {
          EXPECT_EQ(FirstDifference(out.ch[c], expected.ch[c]), -1);
          for (double x : out.ch[c])
            ASSERT_TRUE(std::isfinite(x));
        }
        EXPECT_EQ(StateDifference(VelmoraTestAccess::State(*guarded), VelmoraTestAccess::State(*clean)), "");
        // The samples after the bad ones are processed normally.
        const Stereo more = Noise(500, 0.5, 7);
        // Both instances go on from the states just compared with the same new block. The order in
        // which the two arguments are evaluated does not matter, as each call touches only its own
        // instance.
        EXPECT_EQ(FirstDifference(Process(*guarded, more).ch[0], Process(*clean, more).ch[0]), -1);
      }
    }
  }
}

} // namespace
