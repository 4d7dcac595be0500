// The checks of the validation battery. Each one loads the bundle itself,
// drives instances only through the host interfaces, and either returns a
// line saying what it did or throws CheckFailure with the first fault.

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostError.h"
#include "HostInstance.h"
#include "HostParams.h"
#include "HostRtGuard.h"
#include "HostValidate.h"
#include "aax/AAX_CString.h"
#include "aax/AAX_IEffectGUI.h"
#include "aax/AAX_IViewContainer.h"
#include "igraphics/IGraphicsOffscreen.h"

namespace vhost {

namespace {

using Rng = std::mt19937_64;

// Never returns, so the code after a failed test may rely on the tested condition. It throws, and
// an exception that leaves a std::thread function ends the process, so a thread body that can
// reach this has to catch inside the thread, as RenderWhile does.
[[noreturn]] void Fail(const std::string& reason)
{
  throw CheckFailure(reason);
}

// Ten significant digits without trailing zeros: 48000.0 prints as 48000 and 1.0f as 1. Two values
// that differ only in their last bits can print alike, so compare the numbers themselves, not this
// text.
std::string Num(double value)
{
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// --- audio buffers -----------------------------------------------------------

class Buffers
{
public:
  // All samples start at zero, so a Buffers that nobody fills is silence. At least one sample is
  // stored per channel, because an empty vector may hand out a null data pointer; a block of 0
  // frames thus still has real addresses while mFrames stays 0.
  Buffers(int channels, int frames) : mFrames(frames), mData(static_cast<size_t>(channels))
  {
    for (auto& channel : mData)
      channel.assign(static_cast<size_t>(std::max(frames, 1)), 0.0f);
    // The pointers are taken after every channel has its final size, since a later resize could
    // move the storage. Moving a Buffers keeps them valid, because the heap blocks change owner
    // without changing address.
    for (auto& channel : mData)
      mPointers.push_back(channel.data());
  }

  int Channels() const { return static_cast<int>(mData.size()); }
  int Frames() const { return mFrames; }
  float* const* Pointers() { return mPointers.data(); }
  const float* const* Pointers() const { return mPointers.data(); }
  float* Channel(int c) { return mData[static_cast<size_t>(c)].data(); }
  const float* Channel(int c) const { return mData[static_cast<size_t>(c)].data(); }

  // Draws one number per sample, channel by channel, so the content depends on the seed and on
  // everything drawn from the generator before. Reordering the calls changes what a given seed
  // reproduces.
  void FillNoise(Rng& rng, float amplitude = 1.0f)
  {
    std::uniform_real_distribution<float> noise(-amplitude, amplitude);
    for (auto& channel : mData)
      for (int i = 0; i < mFrames; ++i)
        channel[static_cast<size_t>(i)] = noise(rng);
  }
  void Fill(float value)
  {
    for (auto& channel : mData)
      std::fill(channel.begin(), channel.end(), value);
  }

  // Bit-for-bit equality of the first mFrames samples of every channel.
  bool SameBits(const Buffers& other) const
  {
    // Comparing bytes instead of floats makes 0.0 and -0.0 differ, and makes two NaNs with the
    // same bits equal. This object's channel and frame counts set the extent, so the other one
    // must be at least as large.
    for (int c = 0; c < Channels(); ++c)
      if (std::memcmp(Channel(c), other.Channel(c), sizeof(float) * static_cast<size_t>(std::max(mFrames, 0))) != 0)
        return false;
    return true;
  }
  // "channel 2, sample 40" of the first difference, or "".
  std::string FirstDifference(const Buffers& other) const
  {
    // Searches channel by channel, so a late sample of channel 1 is reported before an early one
    // of channel 2. Channels are counted from 1 in the text and samples from 0.
    for (int c = 0; c < Channels(); ++c)
      for (int i = 0; i < mFrames; ++i)
        if (std::memcmp(&Channel(c)[i], &other.Channel(c)[i], sizeof(float)) != 0)
          return "channel " + std::to_string(c + 1) + ", sample " + std::to_string(i) + ": " +
                 Num(Channel(c)[i]) + " vs " + Num(other.Channel(c)[i]);
    return {};
  }

private:
  // The requested block length. It may be 0 while the storage holds one sample, so take the length
  // from here and not from the vectors.
  int mFrames;
  std::vector<std::vector<float>> mData;
  std::vector<float*> mPointers;
};

// Renders and fails on a NaN, an infinity or a subnormal in the output.
void RenderChecked(HostInstance& instance, Buffers& in, Buffers& out, const std::string& where)
{
  // The frame count comes from the input, while the scan below uses the output's own count. Both
  // buffers must therefore have the same length.
  instance.Render(in.Pointers(), out.Pointers(), in.Frames());
  const std::string bad = FirstNonNormalSample(out.Pointers(), out.Channels(), out.Frames());
  if (!bad.empty())
    Fail(where + ": output " + bad);
}

// --- parameters ------------------------------------------------------------

// A normalised value for each parameter: the bounds, the default or anything between.
std::vector<double> RandomSet(const HostInstance& instance, Rng& rng)
{
  std::vector<double> set;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const auto& parameter : instance.Parameters())
  {
    // The first draw picks the kind of value: 0 in 20 % of the cases, 1 in 20 %, the default in 10
    // %, else a fresh draw. With pick = 0.45 the default is taken. The second draw is needed
    // because reusing pick there would give values from 0.5 upwards only.
    const double pick = unit(rng);
    set.push_back(pick < 0.2 ? 0.0 : pick < 0.4 ? 1.0 : pick < 0.5 ? parameter.defaultNormalized : unit(rng));
  }
  // The values stand in the order of Parameters(), which is how ApplySet matches them again; that
  // lets one set go to several instances of the same bundle.
  return set;
}

void ApplySet(HostInstance& instance, const std::vector<double>& set)
{
  const auto& parameters = instance.Parameters();
  for (size_t i = 0; i < parameters.size() && i < set.size(); ++i)
    instance.SetNormalized(parameters[i], set[i]);
}

// "BOOST=35.5 OUTPUT=-3 ..." as the host sees the values.
std::string DescribeSettings(const HostInstance& instance)
{
  std::string text;
  // Reads the values back from the instance, so the text shows what the settings are now, not what
  // was asked for. In a failure message it has to be built before anything else changes the
  // parameters.
  for (const auto& parameter : instance.Parameters())
    text += (text.empty() ? "" : " ") + FoldName(parameter.name) + "=" + Num(instance.Value(parameter));
  return "[" + text + "]";
}

void SetValue(HostInstance& instance, const std::string& name, double value)
{
  // Takes a plain value, such as 18 for OUTPUT, and lets the plug-in's own mapping turn it into
  // the normalised one. RandomSet and ApplySet work with normalised values instead.
  const HostParameter& parameter = RequireParameter(instance, name);
  double normalized = 0.0;
  if (instance.Interface()->GetParameterNormalizedFromValue(parameter.id.c_str(), value, &normalized) != AAX_SUCCESS)
    Fail("the plug-in cannot map " + parameter.name + " = " + Num(value));
  instance.SetNormalized(parameter, normalized);
}

std::string MasterBypassID(const HostInstance& instance)
{
  AAX_CString id;
  instance.Interface()->GetMasterBypassParameter(&id);
  return id.StdString();
}

// Every host parameter's identifier: the plug-in's, then the master bypass.
std::vector<std::string> AllParameterIDs(const HostInstance& instance)
{
  std::vector<std::string> ids;
  for (const auto& parameter : instance.Parameters())
    ids.push_back(parameter.id);
  // The bypass goes last, so the indices before it still match Parameters(), and a random pick
  // from the list also reaches the host's bypass.
  ids.push_back(MasterBypassID(instance));
  return ids;
}

// The nine values a state chunk carries, checked: finite and within each
// parameter's range as the host sees it.
void RequireSaneState(const HostInstance& instance, const std::string& where)
{
  const std::vector<uint8_t> state = instance.SaveState();
  // The chunk starts with two 4-byte integers and a 4-byte float, followed by one 8-byte double
  // per parameter. Nine parameters give 12 + 8 * 9 = 84 bytes.
  constexpr size_t kEditorBytes = 12;
  const auto& parameters = instance.Parameters();
  if (state.size() != kEditorBytes + 8 * parameters.size())
    Fail(where + ": the state is " + std::to_string(state.size()) + " bytes, not " +
         std::to_string(kEditorBytes + 8 * parameters.size()));
  for (size_t i = 0; i < parameters.size(); ++i)
  {
    double value = 0.0;
    // Copied rather than read through a cast pointer: the first value sits at offset 12, which is
    // not a multiple of 8, so a double cannot be assumed to be aligned there.
    std::memcpy(&value, state.data() + kEditorBytes + 8 * i, sizeof value);
    // Sorting the two ends lets the range test work for a parameter whose minimum is the
    // numerically larger end.
    const double lo = std::min(parameters[i].minValue, parameters[i].maxValue);
    const double hi = std::max(parameters[i].minValue, parameters[i].maxValue);
    // The finiteness test is needed besides the two comparisons, because a NaN is neither below lo
    // nor above hi and would pass both.
    if (!std::isfinite(value) || value < lo || value > hi)
      Fail(where + ": " + parameters[i].name + " holds " + Num(value) + ", outside " + Num(lo) + ".." + Num(hi));
    // The saved bytes and the host's normalised value are read through separate calls, so both are
    // tested. The condition is a negated "in range", which also rejects a NaN.
    const double normalized = instance.Normalized(parameters[i]);
    if (!(normalized >= 0.0 && normalized <= 1.0))
      Fail(where + ": the host parameter of " + parameters[i].name + " holds " + Num(normalized));
  }
}

// A short block of noise through the instance must come out clean.
void RequireCleanAudio(HostInstance& instance, Rng& rng, const std::string& where, int frames = 64)
{
  // Rendering moves the instance's signal history on and draws from rng, so adding or removing a
  // call changes what later checks with the same seed see.
  Buffers in(instance.Channels(), frames), out(instance.Channels(), frames);
  in.FillNoise(rng);
  RenderChecked(instance, in, out, where);
}

// --- loading -----------------------------------------------------------------

std::string CheckLoadCold(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  const int loads = ctx.Count(100);
  std::string module;
  for (int i = 0; i < loads; ++i)
  {
    // The bundle is declared before the instance, so at the end of each pass the instance is
    // destroyed first and its module is still loaded while it goes.
    auto bundle = HostBundle::Load(ctx.Options().bundle);
    module = bundle->ModulePath();
    // Read before an instance exists, so a failed registration step is reported as such and not as
    // whatever trouble it causes later.
    const auto reports = bundle->AssertionReports();
    if (!reports.empty())
      Fail("load " + std::to_string(i + 1) + ": the registration reported a failed step: " + reports.front());
    HostInstance instance(bundle, 2, 48000.0);
    RequireCleanAudio(instance, rng, "load " + std::to_string(i + 1));
  }
  // Whether the last release really unmapped the module.
  std::string openPath = module.find('/') == std::string::npos ? "./" + module : module;
  // RTLD_NOLOAD returns a handle only if the module is already mapped and never maps it. Without a
  // slash dlopen would search the library path instead of the current directory, hence the "./"
  // above. A successful call adds a reference, which the dlclose below gives back. A resident
  // module is only mentioned in the result and does not fail the check.
  void* still = dlopen(openPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  const bool resident = still != nullptr;
  if (still)
    dlclose(still);
  return std::to_string(loads) + " loads, each with an instance and a block of audio, and unloads" +
         (resident ? " (the module stays mapped after its last unload)" : " (the module is unmapped each time)");
}

std::string CheckLoadWarm(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  const int loads = ctx.Count(100);
  // The bundle and its instance live through the whole loop, so each later load and unload happens
  // while the plug-in is in use.
  auto held = HostBundle::Load(ctx.Options().bundle);
  HostInstance heldInstance(held, 2, 48000.0);
  RequireCleanAudio(heldInstance, rng, "the first bundle's instance");
  for (int i = 0; i < loads; ++i)
  {
    auto again = HostBundle::Load(ctx.Options().bundle);
    // The channel count alternates between mono and stereo, at a rate other than the held
    // instance's, so state shared between instances has a chance to show.
    HostInstance instance(again, 1 + (i % 2), 44100.0);
    RequireCleanAudio(instance, rng, "warm load " + std::to_string(i + 1));
    // Rendering the held instance in every pass ties a fault to the load that caused it, instead
    // of finding it after the loop.
    RequireCleanAudio(heldInstance, rng, "the first bundle's instance during warm load " + std::to_string(i + 1));
  }
  // The bundle that stayed loaded still makes working instances.
  HostInstance late(held, 1, 96000.0);
  RequireCleanAudio(late, rng, "a new instance after the warm loads");
  RequireCleanAudio(heldInstance, rng, "the first bundle's instance after the warm loads");
  return std::to_string(loads) + " loads and unloads while the bundle stays loaded with a live instance";
}

std::string CheckManyInstances(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  const int count = ctx.Count(100);
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  constexpr int kFrames = 256;
  // One input serves every instance, and each one renders it as its very first block. Both are
  // needed for the bit comparison: another block length or an earlier block would leave a
  // different signal history.
  Buffers in(2, kFrames);
  in.FillNoise(rng);

  // Every instance renders the same input once: fresh instances that share
  // no state give identical output per channel configuration.
  auto reference = [&](int channels) {
    // The instance lives only inside the lambda, so the second reference is made after the first
    // instance is gone and both are truly lone.
    HostInstance one(bundle, channels, 48000.0);
    Buffers out(channels, kFrames);
    one.Render(in.Pointers(), out.Pointers(), kFrames);
    return out;
  };
  const Buffers refMono = reference(1), refStereo = reference(2);

  {
    // The scope releases this whole group before the threaded part begins, so the two parts do not
    // overlap.
    std::vector<std::unique_ptr<HostInstance>> instances;
    for (int i = 0; i < count; ++i)
      instances.push_back(std::make_unique<HostInstance>(bundle, 1 + (i % 2), 48000.0));
    // A second loop on purpose: rendering starts only when all the instances exist. In one loop
    // the first instance would render while it was still alone.
    for (int i = 0; i < count; ++i)
    {
      const int channels = instances[static_cast<size_t>(i)]->Channels();
      Buffers out(channels, kFrames);
      instances[static_cast<size_t>(i)]->Render(in.Pointers(), out.Pointers(), kFrames);
      const Buffers& ref = channels == 1 ? refMono : refStereo;
      if (!out.SameBits(ref))
        Fail("instance " + std::to_string(i + 1) + " of " + std::to_string(count) +
             " alive at once renders differently from a lone instance (" + out.FirstDifference(ref) + ")");
    }
    // The order comes from the seeded generator, so a fault that depends on the order of release
    // can be repeated with the same seed.
    std::shuffle(instances.begin(), instances.end(), rng);
    instances.clear(); // released in random order
  }

  // The same again, created, used and released on four threads at once.
  constexpr int kThreads = 4;
  // Guards the failure text, which all the threads may write. The first thread to take the lock
  // keeps its message and later ones are dropped.
  std::mutex failureMutex;
  std::string failure;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try
      {
        // Thread t takes every fourth index from t on: thread 1 makes instances 1, 5, 9 and so on.
        // As the step is even, threads 0 and 2 make mono instances and threads 1 and 3 stereo
        // ones.
        std::vector<std::unique_ptr<HostInstance>> mine;
        for (int i = t; i < count; i += kThreads)
          mine.push_back(std::make_unique<HostInstance>(bundle, 1 + (i % 2), 48000.0));
        for (auto& instance : mine)
        {
          // The output belongs to this thread, but the input and the two references are shared by
          // all four without a lock, so they must stay unchanged until the joins.
          Buffers out(instance->Channels(), kFrames);
          instance->Render(in.Pointers(), out.Pointers(), kFrames);
          if (!out.SameBits(instance->Channels() == 1 ? refMono : refStereo))
            throw CheckFailure("an instance created on a second thread renders differently from a lone instance");
        }
      }
      catch (const std::exception& e)
      {
        // Caught here because an exception may not leave the thread function. The text is carried
        // over and thrown again on the calling thread.
        std::lock_guard<std::mutex> lock(failureMutex);
        if (failure.empty())
          failure = e.what();
      }
    });
  // After the joins no thread can touch the failure text, so it is read without the lock. The
  // joins must also come before the locals that the threads capture go out of scope.
  for (auto& thread : threads)
    thread.join();
  if (!failure.empty())
    Fail(failure);
  return std::to_string(count) + " instances alive at once, then " + std::to_string(count) + " created on " +
         std::to_string(kThreads) + " threads at once; all render like a lone instance";
}

// --- audio -------------------------------------------------------------------

std::string CheckRatesAndBlocks(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  // The last two rates are fractional, so code that treats the rate as an integer gets exercised
  // too.
  const double rates[] = {22050, 44100, 48000, 88200, 96000, 192000, 384000, 1234.5678, 123456.78};
  // Holds an empty block, a single sample, and 512 and 1024 along with odd sizes around 512, where
  // loops over blocks tend to go wrong.
  const int listed[] = {0, 1, 2, 3, 7, 64, 511, 512, 513, 1024, 4096, 8192};
  const int randomSizes = ctx.Count(24);
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  long long frames = 0;
  int blocks = 0;

  // Nine rates, two channel counts and two kinds of settings make 36 pairs of instances. With 24
  // random sizes added to the 12 listed ones, each pair renders 36 blocks, 1296 in all.
  for (double rate : rates)
    for (int channels = 1; channels <= 2; ++channels)
      for (int settings = 0; settings < 2; ++settings)
      {
        // The two instances must get the same settings and the same blocks in the same order.
        // Their signal histories then stay equal, and a difference at any block comes from
        // rendering in place.
        HostInstance outOfPlace(bundle, channels, rate), inPlace(bundle, channels, rate);
        if (settings == 1)
        {
          // Drawn once and applied to both; two draws would give the pair different settings and
          // make the comparison meaningless.
          const auto set = RandomSet(outOfPlace, rng);
          ApplySet(outOfPlace, set);
          ApplySet(inPlace, set);
        }
        std::vector<int> sizes(std::begin(listed), std::end(listed));
        std::uniform_int_distribution<int> size(0, 8192);
        for (int i = 0; i < randomSizes; ++i)
          sizes.push_back(size(rng));

        for (int n : sizes)
        {
          const std::string where = Num(rate) + " Hz, " + (channels == 1 ? "mono" : "stereo") + ", " +
                                    (settings ? "settings " + DescribeSettings(outOfPlace) : "default settings") +
                                    ", block of " + std::to_string(n);
          // Four buffers per block: in is rendered from, keep is an untouched copy of it, out
          // takes the normal result, and io is both input and output of the second instance.
          Buffers in(channels, n), keep(channels, n), out(channels, n), io(channels, n);
          in.FillNoise(rng);
          for (int c = 0; c < channels; ++c)
          {
            std::copy(in.Channel(c), in.Channel(c) + n, keep.Channel(c));
            std::copy(in.Channel(c), in.Channel(c) + n, io.Channel(c));
          }
          RenderChecked(outOfPlace, in, out, where);
          // Compared before the in-place render, which works on io alone, so a change found here
          // was made by the out-of-place render.
          if (!in.SameBits(keep))
            Fail(where + ": rendering changed the input buffer (" + in.FirstDifference(keep) + ")");
          // Plain Render is enough here. The output is compared bit for bit with out, which has
          // already passed the scan for abnormal samples.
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

std::string CheckSubBlockAutomation(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  // Includes the master bypass, so the automation also switches the host's bypass on and off in
  // the middle of the stream.
  const std::vector<std::string> ids = AllParameterIDs(instance);

  const int subBlocks = ctx.Count(4000);
  // Both ends are included: a sub-block may see no change at all or up to ten, several of which
  // can hit the same parameter.
  std::uniform_int_distribution<int> changes(0, 10);
  std::uniform_int_distribution<size_t> which(0, ids.size() - 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Buffers in(2, 32), out(2, 32);
  long long applied = 0;
  for (int b = 0; b < subBlocks; ++b)
  {
    const int k = changes(rng);
    for (int j = 0; j < k; ++j)
    {
      const std::string& id = ids[which(rng)];
      // Splits the cases: 15 % give 0, 15 % give 1, 2 % give -0.25, 2 % give 1.25 and the other 66
      // % a fresh draw. A pick of 0.31 therefore sends -0.25.
      const double pick = unit(rng);
      // The bounds, now and then a host's value just outside them, else anything.
      const double value = pick < 0.15 ? 0.0 : pick < 0.3 ? 1.0 : pick < 0.32 ? -0.25 : pick < 0.34 ? 1.25 : unit(rng);
      const AAX_Result result =
        instance.Interface()->UpdateParameterNormalizedValue(id.c_str(), value, AAX_eUpdateSource_Parameter);
      // The values outside 0..1 must be accepted with success as well. That they do not stay out
      // of range is tested by RequireSaneState after the loop.
      if (result != AAX_SUCCESS)
        Fail("the update of parameter \"" + id + "\" to " + Num(value) + " failed with " + std::to_string(result));
      ++applied;
    }
    in.FillNoise(rng);
    // The one instance is kept for all sub-blocks, so each change lands in a running signal
    // instead of a fresh one.
    RenderChecked(instance, in, out, "sub-block " + std::to_string(b + 1) + " " + DescribeSettings(instance));
  }
  RequireSaneState(instance, "after the automation");
  return std::to_string(applied) + " random changes over " + std::to_string(subBlocks) + " sub-blocks of 32 frames";
}

std::string CheckRandomSets(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  const int sets = ctx.Count(50);
  std::uniform_int_distribution<int> size(1, 1024);
  for (int s = 0; s < sets; ++s)
  {
    const auto set = RandomSet(instance, rng);
    ApplySet(instance, set);
    const auto& parameters = instance.Parameters();
    // An exact comparison of doubles: the host's normalised value has to come back unrounded. It
    // runs after the whole set is applied, so a parameter that altered another one would be
    // noticed too.
    for (size_t i = 0; i < parameters.size(); ++i)
      if (instance.Normalized(parameters[i]) != set[i])
        Fail("set " + std::to_string(s + 1) + ": " + parameters[i].name + " was set to " + Num(set[i]) +
             " but reads back " + Num(instance.Normalized(parameters[i])));
    RequireSaneState(instance, "set " + std::to_string(s + 1));
    // The instance is reused from set to set, so the first of the five blocks also carries the
    // jump from the previous settings, and the block length changes each time.
    for (int b = 0; b < 5; ++b)
    {
      const int n = size(rng);
      Buffers in(2, n), out(2, n);
      in.FillNoise(rng);
      RenderChecked(instance, in, out, "set " + std::to_string(s + 1) + " " + DescribeSettings(instance));
    }
  }
  return std::to_string(sets) + " random parameter sets (bounds included), each over 5 blocks";
}

std::string CheckDisplayRoundTrip(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  AAX_IEffectParameters* plug = instance.Interface();
  int32_t count = 0;
  plug->GetNumberOfParameters(&count);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int samples = ctx.Count(40);
  int trips = 0;
  for (int32_t p = 0; p < count; ++p)
  {
    AAX_CString id;
    plug->GetParameterIDFromIndex(p, &id);
    double def = 0.0;
    plug->GetParameterDefaultNormalizedValue(id.Get(), &def);
    // Index and identifier agree, and a fresh instance holds the default.
    int32_t index = -1;
    if (plug->GetParameterIndex(id.Get(), &index) != AAX_SUCCESS || index != p)
      Fail("parameter \"" + id.StdString() + "\" at index " + std::to_string(p) + " reports index " +
           std::to_string(index));
    // Starts at -1, which is no valid normalised value, so a call that leaves it untouched fails
    // the comparison with the default below.
    double current = -1.0;
    plug->GetParameterNormalizedValue(id.Get(), &current);
    // The fresh value must equal the default exactly. The loops below only convert values and
    // never set a parameter, so the instance stays fresh for every parameter in turn.
    if (!(def >= 0.0 && def <= 1.0) || current != def)
      Fail("parameter \"" + id.StdString() + "\" of a fresh instance holds " + Num(current) + ", its default is " +
           Num(def));
    // A host's short text field gets at most that many characters.
    for (int32_t maxLength = 1; maxLength <= 8; ++maxLength)
    {
      // This call shows the current value, so what is shortened here is the text of the default.
      // Success alone is not enough; the length is measured as well.
      AAX_CString shortText;
      if (plug->GetParameterValueString(id.Get(), &shortText, maxLength) != AAX_SUCCESS ||
          shortText.Length() > static_cast<uint32_t>(maxLength))
        Fail("parameter \"" + id.StdString() + "\" shown in " + std::to_string(maxLength) + " characters gives \"" +
             shortText.StdString() + "\"");
    }
    // The two bounds and the default are tested in every run, whatever the seed; the random values
    // follow them.
    std::vector<double> values = {0.0, 1.0, def};
    for (int i = 0; i < samples; ++i)
      values.push_back(unit(rng));
    for (double n : values)
    {
      const std::string where = "parameter \"" + id.StdString() + "\" at normalised " + Num(n);
      AAX_CString text;
      if (plug->GetParameterStringFromValue(id.Get(), n, &text, 0) != AAX_SUCCESS || text.StdString().empty())
        Fail(where + ": no display text");
      // Goes from value to text to value. The result need not equal n, because the display rounds
      // and many normalised values share one text.
      double back = -1.0;
      if (plug->GetParameterValueFromString(id.Get(), &back, text) != AAX_SUCCESS)
        Fail(where + ": its own display \"" + text.StdString() + "\" does not read back");
      // The text is what has to be stable: showing the value that was read back must give the same
      // string, or a user who confirms a field without editing it would see it change.
      AAX_CString again;
      plug->GetParameterStringFromValue(id.Get(), back, &again, 0);
      if (again.StdString() != text.StdString())
        Fail(where + ": \"" + text.StdString() + "\" reads back as normalised " + Num(back) + ", shown as \"" +
             again.StdString() + "\"");
      // Compares plain values, since the rounding happens in that scale. A value of 12.344 shown
      // as 12.34 is off by 0.004 and passes. The relative term covers floating-point error in
      // large values, and the negated test lets a NaN fail.
      double v1 = 0.0, v2 = 0.0;
      plug->GetParameterValueFromNormalized(id.Get(), n, &v1);
      plug->GetParameterValueFromNormalized(id.Get(), back, &v2);
      // The display has two decimals at most: the value comes back within half of its last digit.
      if (!(std::fabs(v1 - v2) <= 0.005 + 1e-9 * std::fabs(v1)))
        Fail(where + ": value " + Num(v1) + " shown as \"" + text.StdString() + "\" reads back as " + Num(v2));
      ++trips;
    }
    // Text a user may type: refused, or read as a value in range.
    for (const char* typed : {"", " ", "abc", "nan", "-nan", "inf", "-inf", "1e400", "-1e400", "99999999999999999999",
                              "0x10", "1,5", "--1", "20.00dBdB"})
    {
      // A refusal passes whatever the text. If the call reports success, the result must lie in
      // 0..1; the starting value of -1 exposes a success that wrote nothing, and the negated range
      // exposes a NaN.
      double back = -1.0;
      if (plug->GetParameterValueFromString(id.Get(), &back, AAX_CString(typed)) == AAX_SUCCESS &&
          !(back >= 0.0 && back <= 1.0))
        Fail("parameter \"" + id.StdString() + "\": the text \"" + typed + "\" reads as normalised " + Num(back));
    }
  }
  return std::to_string(trips) + " display round trips over " + std::to_string(count) +
         " host parameters; typed nonsense is refused or read in range";
}

// --- state -------------------------------------------------------------------

std::string CheckStateRoundTrip(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  // One more than the random sets, because pass 0 keeps the defaults. A count of 50 gives 51
  // states.
  const int sets = ctx.Count(50) + 1;
  for (int s = 0; s < sets; ++s)
  {
    HostInstance first(bundle, 2, 48000.0);
    if (s > 0)
      ApplySet(first, RandomSet(first, rng));
    const std::string where = (s == 0 ? std::string("default settings") : "settings " + DescribeSettings(first));
    // Saved before any restore. This one chunk is the reference for the fresh instance and for
    // restoring the instance's own state below.
    const auto saved = first.SaveState();
    if (saved.size() != 84)
      Fail(where + ": the state is " + std::to_string(saved.size()) + " bytes, not 84");
    // A new instance holds the defaults, so a value that the restore skips shows up as soon as the
    // set differs from them.
    HostInstance fresh(bundle, 2, 48000.0);
    fresh.LoadState(saved);
    // Compares all bytes, the editor part included, so even a change from 0.0 to -0.0 counts as a
    // difference.
    const auto again = fresh.SaveState();
    if (again != saved)
      Fail(where + ": saved, restored into a fresh instance and saved again, the state differs");
    // Equal chunks do not prove that the host's parameters followed the restore, so their
    // displayed texts are compared as well.
    for (const auto& parameter : first.Parameters())
      if (first.HostDisplay(parameter) != fresh.HostDisplay(parameter))
        Fail(where + ": after the restore " + parameter.name + " shows \"" +
             fresh.HostDisplay(*fresh.FindParameter(parameter.name)) + "\", not \"" + first.HostDisplay(parameter) +
             "\"");
    // A restore over the same state has to change nothing. A value that was rounded or clamped a
    // little on every pass would drift here.
    first.LoadState(saved);
    if (first.SaveState() != saved)
      Fail(where + ": restoring an instance's own state changes it");
  }
  return std::to_string(sets) + " states (defaults and random sets) survive save, restore into a fresh instance "
                                "and save byte for byte";
}

std::vector<uint8_t> RandomBytes(Rng& rng, size_t n)
{
  std::vector<uint8_t> bytes(n);
  // One draw of 64 bits per byte, of which the low 8 are kept.
  for (auto& b : bytes)
    b = static_cast<uint8_t>(rng());
  return bytes;
}

// A chunk of the right shape whose values are awkward: non-finite, huge,
// subnormal, negative zero, just outside the bounds, or plain random.
std::vector<uint8_t> AwkwardChunk(const std::vector<uint8_t>& valid, Rng& rng)
{
  std::vector<uint8_t> chunk = valid;
  // Several values are meant for code that converts to integers. 0.49999999999999994 is the
  // largest double below 0.5, and adding 0.5 to it rounds up to 1. 2147483648 and -2147483649 lie
  // one step outside a 32-bit integer, and 1e19 is above the signed 64-bit range. 4.9e-324 is the
  // smallest subnormal.
  const double awkward[] = {std::nan(""), -std::nan(""), INFINITY, -INFINITY, 1e308, -1e308, 4.9e-324,
                            -0.0, -0.5, 0.49999999999999994, 0.5, 1.5, 2.5, 3.5, 64.05, 19.95, -18.05, 18.05,
                            2147483648.0, -2147483649.0, 1e19};
  std::uniform_int_distribution<size_t> pick(0, std::size(awkward) - 1);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  // Starts behind the 12-byte editor part and writes whole doubles only. An 84-byte chunk gets
  // nine of them, at offsets 12, 20 and so on up to 76.
  for (size_t offset = 12; offset + 8 <= chunk.size(); offset += 8)
  {
    const double value = (rng() % 3 == 0) ? wide(rng) : awkward[pick(rng)];
    std::memcpy(chunk.data() + offset, &value, sizeof value);
  }
  // The editor part: random, zero or sensible.
  const int32_t width = static_cast<int32_t>(rng()), height = static_cast<int32_t>(rng());
  const float scale = (rng() % 2) ? std::nanf("") : static_cast<float>(wide(rng));
  std::memcpy(chunk.data(), &width, 4);
  std::memcpy(chunk.data() + 4, &height, 4);
  std::memcpy(chunk.data() + 8, &scale, 4);
  return chunk;
}

std::string CheckMalformedState(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  ApplySet(instance, RandomSet(instance, rng));
  // Taken from random settings, so the truncated and extended chunks below carry values other than
  // the defaults.
  const std::vector<uint8_t> valid = instance.SaveState();
  int restores = 0;

  // All restores hit the same instance, so each one starts from what the previous one left. To
  // repeat a failure, run the whole sequence with the same seed, as the single chunk may not be
  // enough.
  auto restore = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
    instance.LoadState(bytes); // a failure result throws
    RequireSaneState(instance, "after restoring " + what);
    RequireCleanAudio(instance, rng, "after restoring " + what, 32);
    ++restores;
  };

  restore({}, "an empty chunk");
  // Tries every shorter length. For 84 bytes that is 1 to 83, including cuts through the editor
  // part and through the middle of a value.
  for (size_t n = 1; n < valid.size(); ++n)
    restore(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(n)),
            "the first " + std::to_string(n) + " bytes of a state");
  for (size_t extra : {1u, 7u, 100u, 4000u})
  {
    auto longer = valid;
    const auto tail = RandomBytes(rng, extra);
    longer.insert(longer.end(), tail.begin(), tail.end());
    restore(longer, "a state with " + std::to_string(extra) + " bytes more");
  }
  const int randoms = ctx.Count(5000);
  // Lengths from 0 to 200 fall on both sides of the real size, so random bytes arrive as short
  // chunks and as overlong ones.
  std::uniform_int_distribution<size_t> length(0, 200);
  for (int i = 0; i < randoms; ++i)
    restore(RandomBytes(rng, length(rng)), "random chunk " + std::to_string(i + 1));
  const int awkward = ctx.Count(2000);
  for (int i = 0; i < awkward; ++i)
  {
    const auto chunk = AwkwardChunk(valid, rng);
    // The failure text carries the whole chunk in hex, 168 digits for 84 bytes, because a
    // description of the awkward values would not be enough to rebuild it.
    std::ostringstream hex;
    for (uint8_t b : chunk)
    {
      char two[4];
      std::snprintf(two, sizeof two, "%02x", b);
      hex << two;
    }
    restore(chunk, "the chunk " + hex.str());
  }
  restore(RandomBytes(rng, 1 << 20), "1 MB of random bytes");

  // The host's record with a negative byte count, and a wrong chunk identifier.
  AAX_IEffectParameters* plug = instance.Interface();
  AAX_CTypeID chunkID = 0;
  plug->GetChunkIDFromIndex(0, &chunkID);
  // The exclusive or flips one bit in each of the four bytes, so the result differs from the real
  // identifier whatever that is.
  const AAX_CTypeID wrongID = chunkID ^ 0x01010101u;
  int32_t changesBefore = 0, changesAfter = 0;
  for (int32_t size : {-1, -84, INT32_MIN})
  {
    // The record is built by hand to give it a byte count of its own. 84 bytes of filler follow
    // the header, so the record is as long as a real one although its count says otherwise.
    std::vector<unsigned char> record(AAX_SPlugInChunk::HeaderSize() + 84, 0xA5);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = size;
    chunk->fChunkID = chunkID;
    // A negative count has to be taken as a successful restore, not refused, and must leave every
    // value in range.
    if (plug->SetChunk(chunkID, chunk) != AAX_SUCCESS)
      Fail("a restore with the byte count " + std::to_string(size) + " failed");
    RequireSaneState(instance, "after a restore with the byte count " + std::to_string(size));
    ++restores;
  }
  {
    std::vector<unsigned char> record(AAX_SPlugInChunk::HeaderSize() + valid.size(), 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = static_cast<int32_t>(valid.size());
    // The data behind the header is a valid state, so if the restore went ahead despite the
    // identifier, there would be real values to apply.
    std::memcpy(record.data() + AAX_SPlugInChunk::HeaderSize(), valid.data(), valid.size());
    // Two witnesses for "nothing happened": the saved bytes and the plug-in's change counter. The
    // counter also catches a restore that was applied and then undone.
    const auto before = instance.SaveState();
    plug->GetNumberOfChanges(&changesBefore);
    if (plug->SetChunk(wrongID, chunk) != AAX_ERROR_INVALID_CHUNK_ID)
      Fail("a restore with a wrong chunk identifier did not fail with AAX_ERROR_INVALID_CHUNK_ID");
    plug->GetNumberOfChanges(&changesAfter);
    if (instance.SaveState() != before || changesAfter != changesBefore)
      Fail("a restore with a wrong chunk identifier changed the state");
  }
  return std::to_string(restores) +
         " restores of empty, truncated, overlong, random and awkward chunks and 1 MB of random bytes: "
         "every one leaves finite in-range values and clean audio";
}

// Runs `audio` on a thread of its own, rendering 32-frame blocks of noise
// until `work` (on the calling thread) is done, and fails on unclean output.
template <class Work>
int RenderWhile(HostInstance& instance, uint64_t seed, int minBlocks, Work&& work)
{
  // Set by the calling thread when the work has ended. The audio thread looks at it between blocks
  // only, so a block that has begun is always finished.
  std::atomic<bool> done{false};
  std::atomic<int> rendered{0};
  std::string failure;
  std::thread audio([&] {
    // The thread has a generator of its own, seeded by the caller, because a generator shared by
    // two threads would be a data race.
    Rng rng(seed);
    Buffers in(instance.Channels(), 32), out(instance.Channels(), 32);
    try
    {
      // Stops when the work is done and the minimum is reached. With minBlocks = 100 and work that
      // ends after 7 blocks, another 93 are rendered.
      while (!done.load() || rendered.load() < minBlocks)
      {
        in.FillNoise(rng);
        RenderChecked(instance, in, out, "block " + std::to_string(rendered.load() + 1));
        rendered.fetch_add(1);
      }
    }
    catch (const std::exception& e)
    {
      failure = e.what();
    }
  });
  // The work starts once audio is flowing, so the two really overlap.
  while (rendered.load() == 0 && failure.empty() && !done.load())
    std::this_thread::yield();
  // A failure of the work is kept as text, not let through, because destroying a std::thread that
  // has not been joined ends the process.
  std::string workFailure;
  try
  {
    // The work is handed the running block count, so it can go on until enough audio has been
    // rendered.
    work(rendered);
  }
  catch (const std::exception& e)
  {
    workFailure = e.what();
  }
  // Must come before the join: without it the audio loop would never end and the join would wait
  // for ever.
  done.store(true);
  audio.join();
  // Reported before a failure of the work. The join has ended the audio thread, so its text can be
  // read here.
  if (!failure.empty())
    Fail("while the other thread worked, the audio thread's " + failure);
  if (!workFailure.empty())
    Fail(workFailure);
  return rendered.load();
}

std::string CheckStateWhileRendering(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  // Supplies valid chunks without touching the instance that will be rendering.
  HostInstance donor(bundle, 2, 48000.0);
  const int restores = ctx.Count(400);
  std::vector<std::vector<uint8_t>> chunks;
  for (int i = 0; i < restores; ++i)
  {
    // Every third chunk is 0 to 119 random bytes and the others are real states. All are prepared
    // up front, so the work below is nothing but restores, packed as closely as possible.
    if (i % 3 == 2)
      chunks.push_back(RandomBytes(rng, rng() % 120));
    else
    {
      ApplySet(donor, RandomSet(donor, rng));
      chunks.push_back(donor.SaveState());
    }
  }
  // The restores run on the calling thread and the audio on RenderWhile's own. At least 100 blocks
  // are rendered even if the restores finish sooner.
  const int blocks = RenderWhile(instance, rng(), 100, [&](const std::atomic<int>&) {
    for (const auto& chunk : chunks)
      instance.LoadState(chunk);
  });
  // The audio thread has been joined by now, so these last two tests look at the instance at rest.
  RequireSaneState(instance, "after the restores");
  RequireCleanAudio(instance, rng, "after the restores");
  return std::to_string(restores) + " restores from a second thread while " + std::to_string(blocks) +
         " blocks rendered";
}

// --- real time ---------------------------------------------------------------

std::string CheckRealTimeSafety(CheckContext& ctx)
{
  std::string why;
  // Where counting is not possible the check is skipped with the reason, so it is never taken for
  // a pass.
  if (!RtCountingAvailable(&why))
    throw CheckSkipped(why);

  // The counting itself must work, or a pass would mean nothing.
  {
    // The volatile pointers force the two calls to happen. A compiler may drop a malloc whose
    // block is only freed again, and the count would then be zero although the counting works.
    static void* (*volatile allocate)(size_t) = std::malloc;
    static void (*volatile release)(void*) = std::free;
    ResetRtCounts();
    {
      RtCountScope scope;
      release(allocate(24));
    }
    const RtCounts counts = RtCountsSoFar();
    // Both counts must have moved. If either stayed at zero, the zeros demanded further down would
    // prove nothing.
    if (counts.allocations == 0 || counts.frees == 0)
      Fail("the host's allocation counting is not in effect (" + counts.Text() + " counted for a malloc and a free)");
  }

  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  {
    // The module's own allocations reach the counting too.
    ResetRtCounts();
    {
      // Creating and destroying an instance is taken to allocate at least once. A count of zero
      // means the module's calls go past the counter, which would let every later test pass
      // unseen.
      RtCountScope scope;
      HostInstance probe(bundle, 2, 48000.0);
    }
    if (RtCountsSoFar().allocations == 0)
      Fail("the plug-in module's allocations bypass the host's counting");
  }

  HostInstance instance(bundle, 2, 48000.0);
  AAX_IEffectParameters* plug = instance.Interface();
  const std::vector<std::string> ids = AllParameterIDs(instance);
  const std::string bypassID = RequireParameter(instance, "BYPASS").id;
  const std::string oversamplingID = RequireParameter(instance, "Oversampling").id;

  constexpr int kMaxFrames = 20000; // beyond the framework's conversion buffers: a split render
  Buffers in(2, kMaxFrames), out(2, kMaxFrames);
  // The input is prepared once, before any counting, and rendered again in every round.
  in.FillNoise(rng);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<size_t> which(0, ids.size() - 1);

  // Growing blocks (each growth resets the resampling filters on the audio
  // thread), latency changes and the host's bypass, with parameter changes
  // between the blocks on the same thread.
  const int sizes[] = {0, 1, 32, 64, 511, 512, 513, 1024, 4096, 8192, kMaxFrames, 7, 300, 2048};
  // Each round goes through all 14 sizes, so 30 rounds make 420 renders. The instance is kept, so
  // from the second round on the largest sizes are no longer new to it.
  const int rounds = ctx.Count(30);
  RtCounts render, change;
  std::string firstRender, firstChange;
  // The counters are running totals. Subtracting two readings gives the share of one step, which
  // is how changes and renders are told apart without a reset in between.
  auto delta = [](const RtCounts& a, const RtCounts& b) {
    RtCounts d;
    d.allocations = b.allocations - a.allocations;
    d.frees = b.frees - a.frees;
    d.locks = b.locks - a.locks;
    return d;
  };
  auto add = [](RtCounts& sum, const RtCounts& d) {
    sum.allocations += d.allocations;
    sum.frees += d.frees;
    sum.locks += d.locks;
  };
  ResetRtCounts();
  for (int r = 0; r < rounds; ++r)
    for (int n : sizes)
    {
      // Declared outside the counted scope so that they outlive it. After the loop they hold the
      // last of the four changes, and that is the one the message names.
      const char* id = nullptr;
      double value = 0.0;
      const RtCounts beforeChange = RtCountsSoFar();
      {
        // The scope encloses the updates alone. Building the message allocates, so it has to stay
        // outside or the host's own work would be counted against the plug-in.
        RtCountScope scope;
        for (int j = 0; j < 4; ++j)
        {
          // Mostly the two switches that change the latency, and the host's bypass.
          const size_t k = which(rng);
          // The first change goes to BYPASS, the second to Oversampling and the last two to a
          // random identifier, which may be the master bypass.
          id = (j == 0) ? bypassID.c_str() : (j == 1) ? oversamplingID.c_str() : ids[k].c_str();
          // Half of the values are 0. Of the other half four fifths are 1, so 40 % in all, and the
          // last 10 % are anything between; a switch thus flips often.
          value = unit(rng) < 0.5 ? 0.0 : unit(rng) < 0.8 ? 1.0 : unit(rng);
          plug->UpdateParameterNormalizedValue(id, value, AAX_eUpdateSource_Parameter);
        }
      }
      const RtCounts afterChange = RtCountsSoFar();
      const RtCounts d1 = delta(beforeChange, afterChange);
      if (d1.Total() && firstChange.empty())
        firstChange = std::string("changing parameter \"") + id + "\" to " + Num(value);
      add(change, d1);
      {
        // Plain Render, because the scan for bad samples returns a string and would put the host's
        // own allocations inside the counted scope. The scan follows once the difference has been
        // taken.
        RtCountScope scope;
        instance.Render(in.Pointers(), out.Pointers(), n);
      }
      const RtCounts d2 = delta(afterChange, RtCountsSoFar());
      const std::string bad = FirstNonNormalSample(out.Pointers(), 2, n);
      if (!bad.empty())
        Fail("a block of " + std::to_string(n) + " frames in round " + std::to_string(r + 1) + ": output " + bad);
      // Only the first offending block is remembered. The loop runs to its end, so the failure
      // gives the total together with the place where it began.
      if (d2.Total() && firstRender.empty())
        firstRender = "rendering a block of " + std::to_string(n) + " frames in round " + std::to_string(r + 1);
      add(render, d2);
    }
  // Renders and changes are summed apart, so the message tells which of the two broke the rule.
  if (render.Total())
    Fail("rendering made " + render.Text() + " (first while " + firstRender + ")");
  if (change.Total())
    Fail("parameter changes while rendering made " + change.Text() + " (first while " + firstChange + ")");

  // Changes from a second thread, counted there, while this thread renders.
  ResetRtCounts();
  const int blocks = ctx.Count(500);
  std::atomic<bool> stop{false};
  std::atomic<long long> concurrentChanges{0};
  // The thread opens a scope of its own for its updates, and the rendering thread opens another
  // below. The generator keeps its state inside itself, so making it within the scope allocates
  // nothing.
  std::thread changer([&] {
    RtCountScope scope;
    Rng local(ctx.Seed() ^ 0x5A5A);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_int_distribution<size_t> w(0, ids.size() - 1);
    // Relaxed order is enough for the flag and the counter: they only say "stop" and "how many",
    // and no other data is published through them.
    while (!stop.load(std::memory_order_relaxed))
    {
      plug->UpdateParameterNormalizedValue(ids[w(local)].c_str(), u(local), AAX_eUpdateSource_Parameter);
      concurrentChanges.fetch_add(1, std::memory_order_relaxed);
    }
  });
  // Render until both the blocks and a good number of changes are done (the
  // changing thread may start late on a busy machine), within a bound.
  int renderedBlocks = 0;
  {
    RtCountScope scope;
    // Goes on until both goals are met: the asked number of blocks and 1000 changes. With blocks =
    // 500 it gives up waiting for changes after 500000 blocks, so a stalled thread cannot hold it
    // for ever.
    while (renderedBlocks < blocks || (concurrentChanges.load() < 1000 && renderedBlocks < 1000 * blocks))
    {
      instance.Render(in.Pointers(), out.Pointers(), 32);
      ++renderedBlocks;
    }
  }
  stop.store(true);
  changer.join();
  // Read after the join, when the second thread's scope has closed and its counts are complete.
  const RtCounts concurrent = RtCountsSoFar();
  if (concurrent.Total())
    Fail("rendering " + std::to_string(renderedBlocks) + " blocks while a second thread changed parameters made " +
         concurrent.Text());
  return std::to_string(rounds * static_cast<int>(std::size(sizes))) +
         " renders (growing blocks, latency changes, host bypass) with parameter changes between them, and " +
         std::to_string(renderedBlocks) + " blocks against " + std::to_string(concurrentChanges.load()) +
         " changes from a second thread: no allocation, free or lock";
}

// --- threads -----------------------------------------------------------------

std::string CheckParamThread(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  const std::vector<std::string> ids = AllParameterIDs(instance);
  const int blocks = ctx.Count(500);
  // A plain integer is enough: the work adds to it on the calling thread, and the audio thread
  // never touches it.
  long long changes = 0;
  // The argument called done is RenderWhile's count of rendered blocks, not a flag.
  const int rendered = RenderWhile(instance, rng(), blocks, [&](const std::atomic<int>& done) {
    Rng local(ctx.Seed() ^ 0xC0FFEE);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<size_t> which(0, ids.size() - 1);
    // At least the blocks and a good number of changes: audio renders until this ends.
    while (done.load() < blocks || changes < 2000)
    {
      const AAX_Result result = instance.Interface()->UpdateParameterNormalizedValue(
        ids[which(local)].c_str(), unit(local), AAX_eUpdateSource_Parameter);
      // Thrown on the calling thread inside the work. RenderWhile catches it, joins the audio
      // thread and then reports it.
      if (result != AAX_SUCCESS)
        throw CheckFailure("a parameter change from the second thread failed with " + std::to_string(result));
      ++changes;
    }
  });
  // Changes and audio have both stopped here, so a value left out of range or a signal that stays
  // broken is found without interference.
  RequireSaneState(instance, "after the changes");
  RequireCleanAudio(instance, rng, "after the changes");
  return std::to_string(changes) + " parameter changes from a second thread while " + std::to_string(rendered) +
         " blocks of 32 frames rendered";
}

// --- silence, non-finite input, latency ------------------------------------

// The steady output for silent input is the denormal offset d of about
// 1e-15 (-300 dBFS): the one added at the output, lifted by the DC blocker
// by the factor 2 / 1.999 at the Nyquist rate, plus what is left of the
// input's offset after the processed chain, which passes the Nyquist rate at
// no more than unity gain and which the OUTPUT gain G then scales. So the
// floor is at most 1.0005 (1 + G) d with the processed signal selected, and
// 1.0005 d with the dry one. The limit is that bound with 5 % of margin: it
// catches any growth or accumulation of the offsets.
constexpr double kOffset = 1e-15;
// A factor on the bound, not an amount in dB: 5 % is about 0.4 dB.
constexpr double kSilenceMargin = 1.05;

std::string CheckSilence(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  // Plain values by parameter name, set on top of the defaults; an empty list tests the defaults
  // themselves.
  struct Case
  {
    double rate;
    std::vector<std::pair<const char*, double>> values;
  };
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
  for (int k = 0; k < static_cast<int>(cases.size()) + randoms; ++k)
  {
    // The passes after the 12 listed cases use random settings at 48 kHz. With 6 of them there are
    // 18 passes.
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
    // The input is never filled and so stays at the zeros it was made with.
    Buffers in(2, kBlock), out(2, kBlock);
    double peak = 0.0;
    // Renders two seconds and measures the second one, so that the start-up has died away. At
    // 44100 Hz the measuring begins with the block at frame 44160, the first multiple of 480 past
    // one second.
    for (int done = 0; done < 2 * second; done += kBlock)
    {
      RenderChecked(instance, in, out, where + ", frame " + std::to_string(done));
      if (done < second)
        continue;
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
          peak = std::max(peak, std::fabs(static_cast<double>(out.Channel(c)[i])));
    }
    // The logarithm of zero would be minus infinity, so a fully silent output is shown as -1000
    // dBFS.
    const double db = peak > 0.0 ? 20.0 * std::log10(peak) : -1000.0;
    // A BYPASS value of 0.5 or more means that the processed signal is selected, and only then
    // does the OUTPUT gain enter the bound.
    const bool processed = instance.Value(RequireParameter(instance, "BYPASS")) >= 0.5;
    const double outputGain = std::pow(10.0, instance.Value(RequireParameter(instance, "OUTPUT")) / 20.0);
    // For the processed signal with OUTPUT at 0 the gain is 1 and the limit 1e-15 * 1.0005 * 2 *
    // 1.05, about 2.1e-15. At OUTPUT 18 the gain is 7.94 and the limit about 9.4e-15. The dry
    // signal is allowed about 1.05e-15.
    const double limit = kOffset * (2.0 / 1.999) * (1.0 + (processed ? outputGain : 0.0)) * kSilenceMargin;
    if (peak > limit)
      Fail(where + ": silence in gives a peak of " + Num(peak) + " (" + Num(db) +
           " dBFS) after the first second; the offsets allow " + Num(limit) + " here");
    worstDb = std::max(worstDb, db);
    // The loudest peak need not be the one nearest its limit, since the limit depends on the
    // settings. The two worst cases are therefore tracked apart.
    worstShare = std::max(worstShare, peak / limit);
  }
  char text[96];
  std::snprintf(text, sizeof text, "%.3f dBFS at most, and at most %.0f %% of the offsets' bound", worstDb,
                100.0 * worstShare);
  return std::to_string(cases.size() + static_cast<size_t>(randoms)) +
         " settings: after the first second of silence the output peaks at " + text;
}

std::string CheckNonFiniteInput(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  const float bads[] = {std::nanf(""), INFINITY, -INFINITY};
  const char* badNames[] = {"a NaN", "+infinity", "-infinity"};
  // Four settings, three bad values and two ways of placing them make 24 cases, each with an
  // instance of its own so that no damage carries over.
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
        const std::string where = std::string(badNames[b]) + (whole ? " in every sample of a block" : " in one sample") +
                                  " with " + DescribeSettings(instance);
        constexpr int kBlock = 256;
        Buffers in(2, kBlock), out(2, kBlock);
        in.FillNoise(rng, 0.5f);
        // A clean block goes first, so the bad value meets filters that already hold signal, and a
        // fault in the settings alone shows up before it.
        RenderChecked(instance, in, out, where + ", the block before");
        in.FillNoise(rng, 0.5f);
        // Either both channels are filled with the bad value or a single sample in the middle of
        // the first channel is replaced, with normal noise all around it.
        if (whole)
          in.Fill(bads[b]);
        else
          in.Channel(0)[100] = bads[b];
        // Rendered without the scan: the output of the bad block itself is not judged, only the
        // blocks that follow.
        instance.Render(in.Pointers(), out.Pointers(), kBlock);
        // A NaN that reaches a feedback path stays there for good, because every sum with it is
        // again NaN. Clean input alone cannot drive it out, so the following blocks reveal it.
        for (int k = 0; k < after; ++k)
        {
          in.FillNoise(rng, 0.5f);
          RenderChecked(instance, in, out, where + ", block " + std::to_string(k + 1) + " after it");
        }
        ++cases;
      }
  return std::to_string(cases) + " cases of NaN and infinite input: every later block comes out clean";
}

// The output sample of the largest magnitude.
int PeakIndex(const Buffers& out, int channel)
{
  // The strict comparison keeps the first of equal peaks: 0, 3, -3 gives index 1. A silent channel
  // gives 0, which looks the same as a peak without delay.
  int best = 0;
  for (int i = 1; i < out.Frames(); ++i)
    if (std::fabs(out.Channel(channel)[i]) > std::fabs(out.Channel(channel)[best]))
      best = i;
  return best;
}

std::string CheckLatency(CheckContext& ctx)
{
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  std::string summary;
  for (int bypass = 0; bypass < 2; ++bypass)
    for (int oversampling = 0; oversampling < 2; ++oversampling)
      for (int hostBypass = 0; hostBypass < 2; ++hostBypass)
      {
        HostInstance instance(bundle, 2, 48000.0);
        // These are set before the first render, so the latency read after that block already
        // belongs to the combination under test.
        SetValue(instance, "BYPASS", bypass);
        SetValue(instance, "Oversampling", oversampling);
        constexpr int kBlock = 512;
        Buffers in(2, kBlock), out(2, kBlock);
        instance.Render(in.Pointers(), out.Pointers(), kBlock); // the first block reports the latency
        const int reported = instance.Controller().Latency();
        // Switched on after the latency has been read, so the next block shows whether the host's
        // bypass keeps both the delay and the reported number.
        if (hostBypass)
          instance.SetHostBypass(true);
        // The impulse sits at sample 0, so the index of the output's peak is the delay itself. The
        // rest of the input is zero. The delay has to be below 512 samples to fall inside the one
        // block that is searched.
        in.Channel(0)[0] = 0.001f;
        in.Channel(1)[0] = 0.001f;
        instance.Render(in.Pointers(), out.Pointers(), kBlock);
        const std::string where = std::string("BYPASS ") + std::to_string(bypass) + ", Oversampling " +
                                  std::to_string(oversampling) + (hostBypass ? ", with the host's bypass on" : "");
        // Tested before the measurement, so a latency that moved by itself is not mistaken for a
        // wrong delay.
        if (instance.Controller().Latency() != reported)
          Fail(where + ": the reported latency changed from " + std::to_string(reported) + " to " +
               std::to_string(instance.Controller().Latency()) + " without a parameter change");
        for (int c = 0; c < 2; ++c)
        {
          const int measured = PeakIndex(out, c);
          if (measured != reported)
            Fail(where + ": the latency reported is " + std::to_string(reported) + " samples, but an impulse on channel " +
                 std::to_string(c + 1) + " comes out after " + std::to_string(measured));
        }
        // The host's bypass must not alter the number, so each pair is listed once. The four
        // numbers stand in the order 0/0, 0/1, 1/0, 1/1 of BYPASS and Oversampling.
        if (!hostBypass)
          summary += (summary.empty() ? "" : ", ") + std::to_string(reported);
      }
  return "reported latency equals the impulse delay for BYPASS 0/1 x Oversampling 0/1 (" + summary +
         " samples), also with the host's bypass";
}

// --- the editor ----------------------------------------------------------------

// The host's side of an editor opened with no window system: the editor
// draws off screen and the host holds its input and pictures.
class OffscreenContainer final : public AAX_IViewContainer
{
public:
  int32_t GetType() override { return AAX_eViewContainer_Type_Offscreen; }
  // Hands out the address of mParent, so it stays valid only as long as this container. The window
  // found there afterwards is how HostEditor tells open from closed.
  void* GetPtr() override { return &mParent; }
  // Reports that no modifier key is held, so simulated mouse input acts as a plain click or drag.
  AAX_Result GetModifiers(uint32_t* outModifiers) override
  {
    if (outModifiers)
      *outModifiers = 0;
    return AAX_SUCCESS;
  }
  // Agrees to whatever size the editor asks for; there is no real window that could refuse it.
  AAX_Result SetViewSize(AAX_Point& inSize) override
  {
    mSize = inSize;
    return AAX_SUCCESS;
  }
  // The editor handles every press itself.
  AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result HandleParameterMouseUp(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }

  // Null while no editor is open in the container, so test it before each use.
  iplug::igraphics::IOffscreenWindow* Window() const { return mParent.window; }

private:
  iplug::igraphics::IOffscreenParent mParent;
  AAX_Point mSize;
};

// One editor object of an instance, as a host holds it.
class HostEditor
{
public:
  // The editor is tied to the instance's interface here, so the instance and the bundle have to
  // outlive this object. Callers get that by declaring them first.
  HostEditor(HostBundle& bundle, HostInstance& instance)
  {
    auto create = reinterpret_cast<AAX_CreateEffectGUIProc>(bundle.EffectGUIFactory());
    mGui = create ? create() : nullptr;
    if (!mGui)
      Fail("the editor factory made no editor");
    mGui->AddRef();
    if (mGui->Initialize(instance.Interface()) != AAX_SUCCESS)
    {
      // Released by hand because a constructor that throws gets no destructor call, and the
      // reference just taken would be lost.
      mGui->Release();
      Fail("the editor did not initialise");
    }
  }
  // Closes the view, then cuts the link to the instance, then drops the reference. The view is
  // detached here even after Close, so that an editor left open by an exception is closed as well.
  // The container is a member and still exists while this runs.
  ~HostEditor()
  {
    mGui->SetViewContainer(nullptr);
    mGui->Uninitialize();
    mGui->Release();
  }
  // A copy would hold the same editor without a reference of its own, and two destructors would
  // release it twice.
  HostEditor(const HostEditor&) = delete;
  HostEditor& operator=(const HostEditor&) = delete;

  // Opens the editor and checks that it is there, with a size.
  void Open(const std::string& where)
  {
    if (mGui->SetViewContainer(&mContainer) != AAX_SUCCESS)
      Fail(where + ": the editor refused to open off screen");
    // Success from the call is not taken as proof: there has to be a window, and both sides of the
    // view have to be above zero.
    AAX_Point size;
    mGui->GetViewSize(&size);
    if (!mContainer.Window() || !(size.horz > 0 && size.vert > 0))
      Fail(where + ": the editor did not open (view " + Num(size.horz) + " x " + Num(size.vert) + ")");
    // A few ticks let the editor run its timer work before the caller goes on; with the pauses
    // this takes at least 15 ms.
    Tick(3);
  }
  void Close(const std::string& where)
  {
    mGui->SetViewContainer(nullptr);
    // Checked from both sides: the container must have lost its window and the editor must report
    // a size of zero. The same object can then be opened again.
    AAX_Point size;
    mGui->GetViewSize(&size);
    if (mContainer.Window() || size.horz != 0 || size.vert != 0)
      Fail(where + ": the editor is still open after it was closed");
  }
  // The host's main-loop ticks, 5 ms apart in the editor's clock.
  void Tick(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      // Each tick really sleeps, so the count passed in sets how long a check takes.
      mGui->TimerWakeup();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  AAX_IEffectGUI* Gui() const { return mGui; }
  OffscreenContainer& Container() { return mContainer; }

private:
  AAX_IEffectGUI* mGui = nullptr;
  OffscreenContainer mContainer;
};

// The variables are removed before the bundle loads, so code that runs during loading cannot see
// them either. They stay removed for the rest of the process.
std::shared_ptr<HostBundle> LoadBundleWithEditor(CheckContext& ctx)
{
  // Headless whatever the environment: no window system is reachable.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  // A bundle without an editor is a valid one, so the editor checks are skipped rather than
  // failed.
  if (!bundle->EffectGUIFactory())
    throw CheckSkipped("the bundle registers no editor factory");
  return bundle;
}

// The editor part of a state chunk: width, height, scale.
std::string EditorPart(const std::vector<uint8_t>& state)
{
  // A state shorter than the 12 bytes gives "0 x 0 at 0", so the caller's comparison fails with a
  // readable text.
  int32_t width = 0, height = 0;
  float scale = 0.0f;
  if (state.size() >= 12)
  {
    std::memcpy(&width, state.data(), 4);
    std::memcpy(&height, state.data() + 4, 4);
    std::memcpy(&scale, state.data() + 8, 4);
  }
  return std::to_string(width) + " x " + std::to_string(height) + " at " + Num(scale);
}

std::string CheckEditorOpenClose(CheckContext& ctx)
{
  auto bundle = LoadBundleWithEditor(ctx);
  const int warm = ctx.Count(20);
  HostInstance instance(bundle, 2, 48000.0);
  {
    // The scope destroys this editor object before the loop further down makes new ones for the
    // same instance.
    HostEditor editor(*bundle, instance);
    editor.Open("cold open");
    editor.Close("cold open");
    // Closed, the state carries the size the editor had.
    const std::string part = EditorPart(instance.SaveState());
    // Compared as text, which works because Num writes the scale 1.0 as "1".
    if (part != "1043 x 243 at 1")
      Fail("after the editor closed at its design size the state's editor part is " + part);
    for (int i = 0; i < warm; ++i)
    {
      // Opens the same object again and again, so whatever a close leaves behind piles up and can
      // show.
      editor.Open("warm open " + std::to_string(i + 1));
      editor.Close("warm open " + std::to_string(i + 1));
    }
  }
  // New editor objects of the same instance, and of new instances.
  for (int i = 0; i < warm; ++i)
  {
    HostInstance other(bundle, 1 + (i % 2), 44100.0);
    // Two editors of two instances are open at the same time. Neither is closed by hand: the
    // destructors do it, and they run before the new instance is destroyed.
    HostEditor first(*bundle, instance), second(*bundle, other);
    first.Open("a new editor " + std::to_string(i + 1));
    second.Open("the editor of a new instance " + std::to_string(i + 1));
  }
  return "opened and closed cold, then " + std::to_string(warm) + " times warm, and " + std::to_string(warm) +
         " new editors of old and new instances, all off screen";
}

std::string CheckEditorWhileRendering(CheckContext& ctx)
{
  auto bundle = LoadBundleWithEditor(ctx);
  Rng rng(ctx.Seed());
  HostInstance instance(bundle, 2, 48000.0);
  const int opens = ctx.Count(20);
  // Audio keeps going for the whole life of the editor object, its creation and destruction
  // included, because the editor lives inside the work.
  const int blocks = RenderWhile(instance, rng(), 200, [&](const std::atomic<int>&) {
    HostEditor editor(*bundle, instance);
    for (int i = 0; i < opens; ++i)
    {
      editor.Open("open " + std::to_string(i + 1) + " while audio renders");
      editor.Tick(2);
      editor.Close("open " + std::to_string(i + 1) + " while audio renders");
    }
  });
  return std::to_string(opens) + " opens and closes while " + std::to_string(blocks) + " blocks rendered";
}

std::string CheckEditorRandomSets(CheckContext& ctx)
{
  auto bundle = LoadBundleWithEditor(ctx);
  Rng rng(ctx.Seed());
  HostInstance instance(bundle, 2, 48000.0);
  HostEditor editor(*bundle, instance);
  editor.Open("open");
  const int sets = ctx.Count(100);
  // The press positions cover the design size of 1043 x 243, and a drag moves up to 60 units up or
  // down from there.
  std::uniform_real_distribution<float> x(0.0f, 1043.0f), y(0.0f, 243.0f), dy(-60.0f, 60.0f);
  for (int s = 0; s < sets; ++s)
  {
    ApplySet(instance, RandomSet(instance, rng));
    // Applying a set changes the plug-in, and the editor is then told about each parameter by its
    // identifier. The tick after the loop gives it the chance to act on all of them.
    for (const auto& parameter : instance.Parameters())
      editor.Gui()->ParameterUpdated(parameter.id.c_str());
    editor.Tick(1);
    // Now and then a press and drag somewhere on the panel.
    if (s % 10 == 0 && editor.Container().Window())
    {
      auto* window = editor.Container().Window();
      const float px = x(rng), py = y(rng);
      // The drag may end outside the panel: a press at y = 10 with a move of -60 ends at -50. The
      // button is released back at the position of the press.
      window->MouseDown(px, py, 0);
      window->MouseDrag(px, py + dy(rng), 0);
      window->MouseUp(px, py, 0);
      editor.Tick(1);
    }
    // A drag can change parameters by way of the editor, so the values are tested after it and not
    // right after the set.
    RequireSaneState(instance, "set " + std::to_string(s + 1) + " with the editor open");
  }
  RequireCleanAudio(instance, rng, "after the sets");
  // The editor still draws.
  char path[] = "/tmp/velmora-validate-XXXXXX";
  // mkstemp writes the unique name over the X characters, which is why path is an array and not a
  // pointer to a literal. It also creates the file, so no other process can get the same name.
  const int fd = mkstemp(path);
  if (fd < 0)
    Fail("cannot make a temporary file for the editor's picture");
  // Only the name is needed from here on, because the snapshot is written through the path.
  close(fd);
  // Zeroed so that the failure text below is a valid empty string if no window exists and nothing
  // is ever written to it.
  char error[256] = {0};
  const bool drawn = editor.Container().Window() && editor.Container().Window()->WriteSnapshot(path, error, sizeof error);
  unsigned char signature[8] = {0};
  if (FILE* f = std::fopen(path, "rb"))
  {
    // A short read clears the first byte, so a file with fewer than 8 bytes cannot match the
    // signature.
    if (std::fread(signature, 1, sizeof signature, f) != sizeof signature)
      signature[0] = 0;
    std::fclose(f);
  }
  // Removed before either test can throw, so a failure leaves no file behind.
  std::remove(path);
  if (!drawn)
    Fail(std::string("after the sets the editor cannot draw the panel: ") + error);
  // The first eight bytes are the fixed signature that every PNG file starts with. The picture's
  // content is not looked at.
  if (std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0)
    Fail("after the sets the editor's picture is not a PNG file");
  editor.Close("close");
  // A drag happens at sets 0, 10, 20 and so on, so the number is the tenth part rounded up: 100
  // sets give 10 drags and 25 give 3.
  return std::to_string(sets) + " random parameter sets (and " + std::to_string((sets + 9) / 10) +
         " mouse drags) with the editor open off screen; it still draws the panel";
}

} // namespace

const std::vector<CheckDefinition>& ValidationChecks()
{
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. C++ makes the first call safe against a second thread. A new check has to be
  // entered here to be part of the list.
  static const std::vector<CheckDefinition> checks = {
    {"bundle.load-unload-cold", CheckLoadCold},
    {"bundle.load-unload-warm", CheckLoadWarm},
    {"instances.many-at-once", CheckManyInstances},
    {"audio.rates-and-block-sizes", CheckRatesAndBlocks},
    {"automation.sub-block-changes", CheckSubBlockAutomation},
    {"automation.random-parameter-sets", CheckRandomSets},
    {"parameters.display-round-trip", CheckDisplayRoundTrip},
    {"state.round-trip", CheckStateRoundTrip},
    {"state.malformed-chunks", CheckMalformedState},
    {"state.restore-while-rendering", CheckStateWhileRendering},
    {"realtime.no-allocation-or-lock", CheckRealTimeSafety},
    {"threads.parameter-changes-while-rendering", CheckParamThread},
    {"audio.silence-floor", CheckSilence},
    {"audio.non-finite-input", CheckNonFiniteInput},
    {"latency.impulse-delay", CheckLatency},
    {"editor.open-close-headless", CheckEditorOpenClose},
    {"editor.open-while-rendering", CheckEditorWhileRendering},
    {"editor.random-parameter-sets", CheckEditorRandomSets},
  };
  return checks;
}

} // namespace vhost
