// Checks of the real-time rules on the audio thread.

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostParams.h"
#include "HostRtGuard.h"
#include "HostSyscallTrap.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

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

namespace {

// A body run on a thread of its own under the system-call trap. The thread
// is detached and ends by EndTrappedThread; the caller waits for `finished`.
struct TrappedThread
{
  std::function<void()> body;
  std::atomic<bool> finished{false};
  std::string failure; // why the trap could not be set, or the body's exception; written before finished

  static void* Run(void* self)
  {
    auto* t = static_cast<TrappedThread*>(self);
    std::string why;
    if (!TrapThisThreadsSyscalls(&why))
      t->failure = "cannot trap the thread's system calls: " + why;
    else
    {
      try
      {
        t->body();
      }
      catch (const std::exception& e)
      {
        t->failure = e.what();
      }
      catch (...)
      {
        t->failure = "an unknown exception";
      }
    }
    t->finished.store(true);
    EndTrappedThread();
  }
};

// Whether the first n samples of each channel are normal numbers or zero;
// allocates nothing.
bool AllNormalOrZero(const Buffers& out, int n)
{
  for (int c = 0; c < out.Channels(); ++c)
    for (int i = 0; i < n; ++i)
    {
      const int kind = std::fpclassify(out.Channel(c)[i]);
      if (kind != FP_NORMAL && kind != FP_ZERO)
        return false;
    }
  return true;
}

// A pause of the processor in a spin loop.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// The longest gap the audio thread leaves between blocks, in spins.
constexpr int kGapSpins = 20000;

// Starts the thread; `whileRunning` runs on the calling thread until it has finished.
void RunTrapped(TrappedThread& thread, const std::function<void()>& whileRunning)
{
  pthread_t handle;
  if (pthread_create(&handle, nullptr, &TrappedThread::Run, &thread) != 0)
    Fail("cannot start the audio thread");
  pthread_detach(handle);
  while (!thread.finished.load())
    whileRunning();
}

} // namespace

std::string CheckNoSystemCallOrWait(CheckContext& ctx)
{
  std::string why;
  if (!SyscallTrapAvailable(&why))
    throw CheckSkipped(why);

  // The trap itself must work, or a pass would mean nothing.
  {
    ResetTrappedSyscalls();
    TrappedThread probe;
    probe.body = [] { (void)syscall(SYS_getppid); };
    RunTrapped(probe, [] { std::this_thread::yield(); });
    if (!probe.failure.empty())
      throw CheckSkipped(probe.failure);
    if (TrappedSyscalls() != 1)
      Fail("the system-call trap is not in effect (" + std::to_string(TrappedSyscalls()) + " calls trapped for one)");
  }

  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  AAX_IEffectParameters* plug = instance.Interface();
  const std::vector<std::string> ids = AllParameterIDs(instance);
  const std::string bypassID = RequireParameter(instance, "BYPASS").id;
  const std::string oversamplingID = RequireParameter(instance, "Oversampling").id;

  constexpr int kMaxFrames = 20000; // beyond the framework's conversion buffers: a split render
  const int sizes[] = {1, 32, 64, 511, 512, 513, 1024, 4096, kMaxFrames, 7, 300, 2048};
  Buffers in(2, kMaxFrames), out(2, kMaxFrames);
  in.FillNoise(rng);
  const int minBlocks = ctx.Count(2000);
  const long long minChanges = ctx.Count(4000);
  std::atomic<long long> changes{0};
  std::atomic<int> blocks{0};
  long switches = 0;
  int uncleanBlock = -1, uncleanFrames = 0;

  TrappedThread audio;
  audio.body = [&] {
    // Trapped from the first block on: the thread is new, and the plug-in
    // gets no chance to set up anything on it first. Nothing here may
    // allocate or print: the trap would refuse the memory.
    const long before = VoluntaryContextSwitches();
    while (blocks.load() < minBlocks || (changes.load() < minChanges && blocks.load() < 1000 * minBlocks))
      for (int n : sizes)
      {
        instance.Render(in.Pointers(), out.Pointers(), n);
        if (uncleanBlock < 0 && !AllNormalOrZero(out, n))
        {
          uncleanBlock = blocks.load() + 1;
          uncleanFrames = n;
        }
        blocks.fetch_add(1);
        // A host's audio thread leaves gaps between its blocks; here it
        // waits for the next parameter change, so that changes fall
        // between and into the blocks and anything the two share is
        // contended. Spinning only, with a bound.
        const long long seen = changes.load();
        for (int spin = 0; spin < kGapSpins && changes.load() == seen; ++spin)
          CpuRelax();
      }
    switches = VoluntaryContextSwitches() - before;
  };

  // Parameter changes from this thread while the audio renders: mostly the
  // two switches that change the latency, and the host's bypass.
  ResetTrappedSyscalls();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<size_t> which(0, ids.size() - 1);
  RunTrapped(audio, [&] {
    const long long k = changes.load();
    const std::string& id = k % 4 == 0 ? bypassID : k % 4 == 1 ? oversamplingID : ids[which(rng)];
    const double value = unit(rng) < 0.5 ? 0.0 : unit(rng) < 0.8 ? 1.0 : unit(rng);
    plug->UpdateParameterNormalizedValue(id.c_str(), value, AAX_eUpdateSource_Parameter);
    changes.fetch_add(1);
  });
  const uint64_t calls = TrappedSyscalls();
  const long first = FirstTrappedSyscall();
  if (!audio.failure.empty())
    Fail("the audio thread stopped: " + audio.failure);
  const std::string what = std::to_string(blocks.load()) + " blocks against " + std::to_string(changes.load()) +
                           " parameter changes from another thread";
  if (calls != 0)
    Fail("the audio thread made " + std::to_string(calls) + " system call" + (calls == 1 ? "" : "s") + " (first " +
         SyscallName(first) + ") while rendering " + what);
  if (switches != 0)
    Fail("the audio thread gave up the processor " + std::to_string(switches) +
         " times of its own accord (it waited) while rendering " + what);
  if (uncleanBlock >= 0)
    Fail("block " + std::to_string(uncleanBlock) + " of " + std::to_string(uncleanFrames) + " frames: unclean output " +
         FirstNonNormalSample(out.Pointers(), 2, uncleanFrames));
  return what + ": the audio thread made no system call and never waited";
}

} // namespace vhost::checks
