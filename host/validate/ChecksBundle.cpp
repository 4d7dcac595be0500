// Checks of loading and unloading the bundle and of many instances at once.

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostParams.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

namespace vhost::checks {

// Each pass of the loop ends by destroying the instance and then the bundle, in reverse order of
// declaration, so this function holds nothing loaded when the next Load begins.
std::string CheckLoadCold(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  const int loads = ctx.Count(100);
  // Copied out of each bundle because the probe after the loop needs the path once no bundle is
  // left to ask.
  std::string module;
  for (int i = 0; i < loads; ++i)
  {
    auto bundle = HostBundle::Load(ctx.Options().bundle);
    module = bundle->ModulePath();
    // Read before an instance is made, so that a failed registration step is named as the cause
    // instead of surfacing as a broken instance. Only the first report goes into the message.
    const auto reports = bundle->AssertionReports();
    if (!reports.empty())
      Fail("load " + std::to_string(i + 1) + ": the registration reported a failed step: " + reports.front());
    HostInstance instance(bundle, 2, 48000.0);
    RequireCleanAudio(instance, rng, "load " + std::to_string(i + 1));
  }
  // Whether the last release really unmapped the module.
  std::string openPath = module.find('/') == std::string::npos ? "./" + module : module;
  // RTLD_NOLOAD maps nothing: it yields a handle only if the module is still resident. That handle
  // counts as a reference, hence the dlclose. The "./" matters because dlopen looks up a name
  // without a slash in the library search path. The outcome only changes the returned text; a
  // resident module is no failure.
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
  auto held = HostBundle::Load(ctx.Options().bundle);
  HostInstance heldInstance(held, 2, 48000.0);
  RequireCleanAudio(heldInstance, rng, "the first bundle's instance");
  for (int i = 0; i < loads; ++i)
  {
    auto again = HostBundle::Load(ctx.Options().bundle);
    HostInstance instance(again, 1 + (i % 2), 44100.0);
    RequireCleanAudio(instance, rng, "warm load " + std::to_string(i + 1));
    // Renders while the second load is still alive. The unload comes at the end of the pass, so
    // its effect on the held instance shows in the next pass, and for the last one in the check
    // after the loop.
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
  // Filled once, before any rendering, and given to mono and stereo instances alike, so outputs
  // can be compared bit for bit.
  Buffers in(2, kFrames);
  in.FillNoise(rng);

  // Every instance renders the same input once: fresh instances that share
  // no state give identical output per channel configuration.
  auto reference = [&](int channels) {
    HostInstance one(bundle, channels, 48000.0);
    Buffers out(channels, kFrames);
    one.Render(in.Pointers(), out.Pointers(), kFrames);
    return out;
  };
  const Buffers refMono = reference(1), refStereo = reference(2);

  {
    std::vector<std::unique_ptr<HostInstance>> instances;
    // All instances exist before the first one renders, so state leaking between them would show
    // as a difference. Even indices are mono, odd ones stereo.
    for (int i = 0; i < count; ++i)
      instances.push_back(std::make_unique<HostInstance>(bundle, 1 + (i % 2), 48000.0));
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
    std::shuffle(instances.begin(), instances.end(), rng);
    instances.clear(); // released in random order
  }

  // The same again, created, used and released on four threads at once.
  constexpr int kThreads = 4;
  std::mutex failureMutex;
  std::string failure;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // An exception leaving a thread's function would end the whole process, so each worker
      // catches its own and hands over the text.
      try
      {
        std::vector<std::unique_ptr<HostInstance>> mine;
        // Strides share out the indices without overlap: with a count of 100, thread 1 takes 1, 5,
        // ... 97, which is 25 instances. As the stride is even, threads 0 and 2 make only mono
        // instances, 1 and 3 only stereo.
        for (int i = t; i < count; i += kThreads)
          mine.push_back(std::make_unique<HostInstance>(bundle, 1 + (i % 2), 48000.0));
        for (auto& instance : mine)
        {
          Buffers out(instance->Channels(), kFrames);
          instance->Render(in.Pointers(), out.Pointers(), kFrames);
          if (!out.SameBits(instance->Channels() == 1 ? refMono : refStereo))
            throw CheckFailure("an instance created on a second thread renders differently from a lone instance");
        }
      }
      catch (const std::exception& e)
      {
        std::lock_guard<std::mutex> lock(failureMutex);
        // The first failure to get the lock is kept; later ones are dropped.
        if (failure.empty())
          failure = e.what();
      }
    });
  // The workers use this function's locals by reference, so they must finish before it returns or
  // throws. After the joins, failure can be read without the lock.
  for (auto& thread : threads)
    thread.join();
  if (!failure.empty())
    Fail(failure);
  return std::to_string(count) + " instances alive at once, then " + std::to_string(count) + " created on " +
         std::to_string(kThreads) + " threads at once; all render like a lone instance";
}

} // namespace vhost::checks
