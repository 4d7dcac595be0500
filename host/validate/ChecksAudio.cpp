// Checks of the audio itself: every rate and block size, silence, non-finite
// input and the reported latency.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostParams.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

namespace vhost::checks {

// Feeds the same blocks to two instances with equal settings, one rendering into a separate buffer
// and one in place, and requires identical bits. Both keep their state from block to block, so
// each must see every size in the same order. If Count(24) gives 24, the 9 x 2 x 2 combinations
// run 12 + 24 sizes each, 1296 blocks in all.
std::string CheckRatesAndBlocks(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  const double rates[] = {22050, 44100, 48000, 88200, 96000, 192000, 384000, 1234.5678, 123456.78};
  // Includes the empty block, single samples and the sizes on either side of 512.
  const int listed[] = {0, 1, 2, 3, 7, 64, 511, 512, 513, 1024, 4096, 8192};
  const int randomSizes = ctx.Count(24);
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  long long frames = 0;
  int blocks = 0;

  for (double rate : rates)
    for (int channels = 1; channels <= 2; ++channels)
      for (int settings = 0; settings < 2; ++settings)
      {
        HostInstance outOfPlace(bundle, channels, rate), inPlace(bundle, channels, rate);
        if (settings == 1)
        {
          // Drawn once and applied to both instances; a second draw would give them different
          // settings and make the comparison meaningless.
          const auto set = RandomSet(outOfPlace, rng);
          ApplySet(outOfPlace, set);
          ApplySet(inPlace, set);
        }
        std::vector<int> sizes(std::begin(listed), std::end(listed));
        // Both ends are included, so random sizes can be 0 as well.
        std::uniform_int_distribution<int> size(0, 8192);
        for (int i = 0; i < randomSizes; ++i)
          sizes.push_back(size(rng));

        for (int n : sizes)
        {
          const std::string where = Num(rate) + " Hz, " + (channels == 1 ? "mono" : "stereo") + ", " +
                                    (settings ? "settings " + DescribeSettings(outOfPlace) : "default settings") +
                                    ", block of " + std::to_string(n);
          // Here in is what gets rendered, keep is the untouched copy it is compared with
          // afterwards, and io serves as both input and output of the second instance.
          Buffers in(channels, n), keep(channels, n), out(channels, n), io(channels, n);
          in.FillNoise(rng);
          for (int c = 0; c < channels; ++c)
          {
            std::copy(in.Channel(c), in.Channel(c) + n, keep.Channel(c));
            std::copy(in.Channel(c), in.Channel(c) + n, io.Channel(c));
          }
          RenderChecked(outOfPlace, in, out, where);
          if (!in.SameBits(keep))
            Fail(where + ": rendering changed the input buffer (" + in.FirstDifference(keep) + ")");
          // A plain Render is enough: out has already passed the test for unclean samples, and io
          // must match it bit for bit.
          inPlace.Render(io.Pointers(), io.Pointers(), n);
          if (!io.SameBits(out))
            Fail(where + ": in-place rendering differs from out-of-place (" + io.FirstDifference(out) + ")");
          frames += n;
          ++blocks;
        }
      }
  return std::to_string(blocks) + " blocks (" + std::to_string(frames) +
         " frames) at 9 sample rates, mono and stereo, default and random settings: clean output, "
         "in-place equals out-of-place, input untouched";
}

// --- silence, non-finite input, latency ------------------------------------

namespace {

// The steady output for silent input is the denormal offset d of about
// 1e-15 (-300 dBFS): the one added at the output, lifted by the DC blocker
// by the factor 2 / 1.999 at the Nyquist rate, plus what is left of the
// input's offset after the processed chain, which passes the Nyquist rate at
// no more than unity gain and which the OUTPUT gain G then scales. So the
// floor is at most 1.0005 (1 + G) d with the processed signal selected, and
// 1.0005 d with the dry one. The limit is that bound with 5 % of margin: it
// catches any growth or accumulation of the offsets.
constexpr double kOffset = 1e-15;
constexpr double kSilenceMargin = 1.05;

} // namespace

// Renders two seconds of silence per case and measures the peak of the second one, when the
// start-up has died away, against a limit computed from that case's settings.
std::string CheckSilence(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  struct Case
  {
    double rate;
    std::vector<std::pair<const char*, double>> values;
  };
  // Each case names only what it changes; on a fresh instance everything else keeps its default.
  std::vector<Case> cases = {
    {48000, {}},
    {44100, {}},
    {96000, {}},
    {48000, {{"Oversampling", 1}}},
    {48000, {{"BYPASS", 0}}},
    {48000, {{"MODE", 1}}},
    {48000, {{"MODE", 2}}},
    {48000, {{"MODE", 3}, {"Oversampling", 1}}},
    {48000, {{"PHASE INVERT", 1}}},
    {48000, {{"PHASE INVERT", 1}, {"MODE", 3}, {"OUTPUT", 18}}},
    {22050, {{"PHASE INVERT", 1}, {"OUTPUT", 18}}},
    {48000, {{"BOOST", 64}, {"OUTPUT", 18}, {"PAD", 1}, {"PHASE INVERT", 1}, {"HPF", 1}, {"LPF", 1}}},
  };
  const int randoms = ctx.Count(6);
  double worstDb = -1000.0, worstShare = 0.0;
  // The listed cases come first and use no random numbers, so the seed affects only the ones after
  // them.
  for (int k = 0; k < static_cast<int>(cases.size()) + randoms; ++k)
  {
    const bool random = k >= static_cast<int>(cases.size());
    const double rate = random ? 48000.0 : cases[static_cast<size_t>(k)].rate;
    HostInstance instance(bundle, 2, rate);
    if (random)
      ApplySet(instance, RandomSet(instance, rng));
    else
      for (const auto& [name, value] : cases[static_cast<size_t>(k)].values)
        SetValue(instance, name, value);
    const std::string where = Num(rate) + " Hz " + DescribeSettings(instance);
    const int second = static_cast<int>(rate);
    constexpr int kBlock = 480;
    // The input starts out zeroed and is never filled, which makes it the silence under test.
    Buffers in(2, kBlock), out(2, kBlock);
    double peak = 0.0;
    // Blocks that start within the first second are rendered and checked for unclean samples but
    // not measured. At 44100 Hz measuring begins at frame 44160, the first multiple of 480 past
    // the second.
    for (int done = 0; done < 2 * second; done += kBlock)
    {
      RenderChecked(instance, in, out, where + ", frame " + std::to_string(done));
      if (done < second)
        continue;
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
          peak = std::max(peak, std::fabs(static_cast<double>(out.Channel(c)[i])));
    }
    // An all-zero output has no logarithm, so -1000 dB stands for it.
    const double db = peak > 0.0 ? 20.0 * std::log10(peak) : -1000.0;
    // In this plug-in BYPASS at 1 selects the processed signal and 0 the dry one.
    const bool processed = instance.Value(RequireParameter(instance, "BYPASS")) >= 0.5;
    const double outputGain = std::pow(10.0, instance.Value(RequireParameter(instance, "OUTPUT")) / 20.0);
    // With OUTPUT at 18 dB the gain is about 7.94, so the limit is 1e-15 x 1.0005 x 8.94 x 1.05,
    // about 9.4e-15. With the dry signal selected the gain drops out and about 1.05e-15 is left.
    const double limit = kOffset * (2.0 / 1.999) * (1.0 + (processed ? outputGain : 0.0)) * kSilenceMargin;
    if (peak > limit)
      Fail(where + ": silence in gives a peak of " + Num(peak) + " (" + Num(db) +
           " dBFS) after the first second; the offsets allow " + Num(limit) + " here");
    // Kept apart because the loudest case need not be the one closest to its own limit.
    worstDb = std::max(worstDb, db);
    worstShare = std::max(worstShare, peak / limit);
  }
  char text[96];
  std::snprintf(text, sizeof text, "%.3f dBFS at most, and at most %.0f %% of the offsets' bound", worstDb,
                100.0 * worstShare);
  return std::to_string(cases.size() + static_cast<size_t>(randoms)) +
         " settings: after the first second of silence the output peaks at " + text;
}

// Sends one bad block through a fresh instance and requires every block after it to be clean,
// which shows that no NaN or infinity stays in the filters' memory. Three bad values, four
// settings and two extents make 24 cases.
std::string CheckNonFiniteInput(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  const float bads[] = {std::nanf(""), INFINITY, -INFINITY};
  const char* badNames[] = {"a NaN", "+infinity", "-infinity"};
  const std::vector<std::pair<const char*, double>> settings[] = {
    {}, {{"BYPASS", 0}}, {{"Oversampling", 1}}, {{"MODE", 3}, {"BOOST", 64}}};
  const int after = ctx.Count(20);
  int cases = 0;
  for (size_t b = 0; b < std::size(bads); ++b)
    for (const auto& values : settings)
      for (int whole = 0; whole < 2; ++whole)
      {
        HostInstance instance(bundle, 2, 48000.0);
        for (const auto& [name, value] : values)
          SetValue(instance, name, value);
        const std::string where = std::string(badNames[b]) +
                                  (whole ? " in every sample of a block" : " in one sample") + " with " +
                                  DescribeSettings(instance);
        constexpr int kBlock = 256;
        Buffers in(2, kBlock), out(2, kBlock);
        // A clean block goes first, so a fault that was there without the bad input is reported as
        // such.
        in.FillNoise(rng, 0.5f);
        RenderChecked(instance, in, out, where + ", the block before");
        in.FillNoise(rng, 0.5f);
        // The single bad sample goes into the first channel only, in mid-block; the second channel
        // carries plain noise.
        if (whole)
          in.Fill(bads[b]);
        else
          in.Channel(0)[100] = bads[b];
        // Rendered without the output test, since this block's own output may be unclean; only the
        // later ones are judged.
        instance.Render(in.Pointers(), out.Pointers(), kBlock);
        for (int k = 0; k < after; ++k)
        {
          in.FillNoise(rng, 0.5f);
          RenderChecked(instance, in, out, where + ", block " + std::to_string(k + 1) + " after it");
        }
        ++cases;
      }
  return std::to_string(cases) + " cases of NaN and infinite input: every later block comes out clean";
}

namespace {

// The output sample of the largest magnitude.
int PeakIndex(const Buffers& out, int channel)
{
  // The strict comparison keeps the earliest of equal peaks, and a silent channel gives 0.
  int best = 0;
  for (int i = 1; i < out.Frames(); ++i)
    if (std::fabs(out.Channel(channel)[i]) > std::fabs(out.Channel(channel)[best]))
      best = i;
  return best;
}

} // namespace

// Compares the latency the plug-in reports with the position at which an impulse really comes out,
// for each combination of BYPASS, Oversampling and the host's bypass.
std::string CheckLatency(CheckContext& ctx)
{
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  std::string summary;
  for (int bypass = 0; bypass < 2; ++bypass)
    for (int oversampling = 0; oversampling < 2; ++oversampling)
      for (int hostBypass = 0; hostBypass < 2; ++hostBypass)
      {
        HostInstance instance(bundle, 2, 48000.0);
        SetValue(instance, "BYPASS", bypass);
        SetValue(instance, "Oversampling", oversampling);
        constexpr int kBlock = 512;
        Buffers in(2, kBlock), out(2, kBlock);
        instance.Render(in.Pointers(), out.Pointers(), kBlock); // the first block reports the latency
        const int reported = instance.Controller().Latency();
        // Switched on only after the latency was read, so the bypassed path has to show the same
        // delay as the one reported before.
        if (hostBypass)
          instance.SetHostBypass(true);
        // The impulse sits at sample 0, so the index of the output's peak is the delay itself: a
        // reported 40 needs the peak at index 40. It has to come out within this one block, which
        // limits the measurable delay to 511 samples. The level is low because a small signal
        // passes the preamp at unity gain.
        in.Channel(0)[0] = 0.001f;
        in.Channel(1)[0] = 0.001f;
        instance.Render(in.Pointers(), out.Pointers(), kBlock);
        const std::string where = std::string("BYPASS ") + std::to_string(bypass) + ", Oversampling " +
                                  std::to_string(oversampling) + (hostBypass ? ", with the host's bypass on" : "");
        if (instance.Controller().Latency() != reported)
          Fail(where + ": the reported latency changed from " + std::to_string(reported) + " to " +
               std::to_string(instance.Controller().Latency()) + " without a parameter change");
        for (int c = 0; c < 2; ++c)
        {
          const int measured = PeakIndex(out, c);
          if (measured != reported)
            Fail(where + ": the latency reported is " + std::to_string(reported) +
                 " samples, but an impulse on channel " + std::to_string(c + 1) + " comes out after " +
                 std::to_string(measured));
        }
        // Runs with the host's bypass must match the same number, so only the others are listed:
        // four values, with Oversampling changing fastest.
        if (!hostBypass)
          summary += (summary.empty() ? "" : ", ") + std::to_string(reported);
      }
  return "reported latency equals the impulse delay for BYPASS 0/1 x Oversampling 0/1 (" + summary +
         " samples), also with the host's bypass";
}

} // namespace vhost::checks
