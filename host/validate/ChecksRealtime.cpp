// Checks of the real-time rules on the audio thread.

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

#include <cstdlib>

#include "HostRtGuard.h"

namespace vhost::checks {

std::string CheckRealTimeSafety(CheckContext& ctx)
{
  std::string why;
  if (!RtCountingAvailable(&why))
    throw CheckSkipped(why);

  // The counting itself must work, or a pass would mean nothing.
  {
    static void* (*volatile allocate)(size_t) = std::malloc;
    static void (*volatile release)(void*) = std::free;
    ResetRtCounts();
    {
      RtCountScope scope;
      release(allocate(24));
    }
    const RtCounts counts = RtCountsSoFar();
    if (counts.allocations == 0 || counts.frees == 0)
      Fail("the host's allocation counting is not in effect (" + counts.Text() + " counted for a malloc and a free)");
  }

  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  {
    // The module's own allocations reach the counting too.
    ResetRtCounts();
    {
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
  in.FillNoise(rng);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<size_t> which(0, ids.size() - 1);

  // Growing blocks (each growth resets the resampling filters on the audio
  // thread), latency changes and the host's bypass, with parameter changes
  // between the blocks on the same thread.
  const int sizes[] = {0, 1, 32, 64, 511, 512, 513, 1024, 4096, 8192, kMaxFrames, 7, 300, 2048};
  const int rounds = ctx.Count(30);
  RtCounts render, change;
  std::string firstRender, firstChange;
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
      const char* id = nullptr;
      double value = 0.0;
      const RtCounts beforeChange = RtCountsSoFar();
      {
        RtCountScope scope;
        for (int j = 0; j < 4; ++j)
        {
          // Mostly the two switches that change the latency, and the host's bypass.
          const size_t k = which(rng);
          id = (j == 0) ? bypassID.c_str() : (j == 1) ? oversamplingID.c_str() : ids[k].c_str();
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
        RtCountScope scope;
        instance.Render(in.Pointers(), out.Pointers(), n);
      }
      const RtCounts d2 = delta(afterChange, RtCountsSoFar());
      const std::string bad = FirstNonNormalSample(out.Pointers(), 2, n);
      if (!bad.empty())
        Fail("a block of " + std::to_string(n) + " frames in round " + std::to_string(r + 1) + ": output " + bad);
      if (d2.Total() && firstRender.empty())
        firstRender = "rendering a block of " + std::to_string(n) + " frames in round " + std::to_string(r + 1);
      add(render, d2);
    }
  if (render.Total())
    Fail("rendering made " + render.Text() + " (first while " + firstRender + ")");
  if (change.Total())
    Fail("parameter changes while rendering made " + change.Text() + " (first while " + firstChange + ")");

  // Changes from a second thread, counted there, while this thread renders.
  ResetRtCounts();
  const int blocks = ctx.Count(500);
  std::atomic<bool> stop{false};
  std::atomic<long long> concurrentChanges{0};
  std::thread changer([&] {
    RtCountScope scope;
    Rng local(ctx.Seed() ^ 0x5A5A);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_int_distribution<size_t> w(0, ids.size() - 1);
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
    while (renderedBlocks < blocks || (concurrentChanges.load() < 1000 && renderedBlocks < 1000 * blocks))
    {
      instance.Render(in.Pointers(), out.Pointers(), 32);
      ++renderedBlocks;
    }
  }
  stop.store(true);
  changer.join();
  const RtCounts concurrent = RtCountsSoFar();
  if (concurrent.Total())
    Fail("rendering " + std::to_string(renderedBlocks) + " blocks while a second thread changed parameters made " +
         concurrent.Text());
  return std::to_string(rounds * static_cast<int>(std::size(sizes))) +
         " renders (growing blocks, latency changes, host bypass) with parameter changes between them, and " +
         std::to_string(renderedBlocks) + " blocks against " + std::to_string(concurrentChanges.load()) +
         " changes from a second thread: no allocation, free or lock";
}

} // namespace vhost::checks
