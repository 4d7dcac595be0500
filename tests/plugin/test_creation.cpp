// Instance creation under the factory lock, watched through the global
// allocator: constructions on two threads never overlap, a construction
// that fails part-way leaves nothing behind and the lock free, and the last
// release returns every byte.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakeHost.h"

namespace {

// Allocation watch. Only counters and a fixed log: nothing here allocates.
std::atomic<bool> gWatching{false};
std::atomic<long> gLive{0};    // allocations not yet freed, while watching
std::atomic<long> gCount{0};   // allocations while watching
std::atomic<long> gFailAt{-1}; // the allocation (by count) that throws
constexpr int kLogSize = 1 << 16;
std::atomic<size_t> gLogThread[kLogSize];
std::atomic<int> gLogLength{0};

size_t ThisThread()
{
  return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

void* Allocate(std::size_t size)
{
  if (gWatching.load(std::memory_order_acquire))
  {
    const long n = gCount.fetch_add(1);
    if (n == gFailAt.load())
      throw std::bad_alloc();
    const int slot = gLogLength.fetch_add(1);
    if (slot < kLogSize)
      gLogThread[slot].store(ThisThread());
  }
  // The header remembers whether the block was counted.
  void* raw = std::malloc(size + 16);
  if (!raw)
    throw std::bad_alloc();
  const bool counted = gWatching.load(std::memory_order_acquire);
  *static_cast<long*>(raw) = counted ? 1 : 0;
  if (counted)
    gLive.fetch_add(1);
  return static_cast<char*>(raw) + 16;
}

void Free(void* p)
{
  if (!p)
    return;
  void* raw = static_cast<char*>(p) - 16;
  if (*static_cast<long*>(raw) == 1)
    gLive.fetch_sub(1);
  std::free(raw);
}

struct Watch
{
  explicit Watch(long failAt = -1)
  {
    gCount = 0;
    gLive = 0;
    gLogLength = 0;
    gFailAt = failAt;
    gWatching.store(true, std::memory_order_release);
  }
  ~Watch() { Stop(); }
  void Stop() { gWatching.store(false, std::memory_order_release); }
};

} // namespace

void* operator new(std::size_t size)
{
  return Allocate(size);
}
void* operator new[](std::size_t size)
{
  return Allocate(size);
}
void operator delete(void* p) noexcept
{
  Free(p);
}
void operator delete[](void* p) noexcept
{
  Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  Free(p);
}

namespace {

long AllocationsOfOneCreation()
{
  Watch watch;
  AAX_IEffectParameters* instance = iplug::IPlugAAX::Create();
  watch.Stop();
  const long count = gCount.load();
  instance->AddRef();
  instance->Release();
  return count;
}

// Creation on another thread finishes: the factory lock is free.
bool CreationOnAnotherThreadSucceeds()
{
  auto done = std::async(std::launch::async, [] {
    velmora::test::InstanceRef ref(iplug::IPlugAAX::Create());
    return ref.p != nullptr;
  });
  return done.wait_for(std::chrono::seconds(20)) == std::future_status::ready && done.get();
}

TEST(Creation, LastReleaseReturnsEveryAllocation)
{
  Watch watch;
  {
    velmora::test::HostedInstance host;
    std::vector<std::vector<float>> audio(2, std::vector<float>(64, 0.0f));
    host.Render(audio, 64);
    EXPECT_GT(gLive.load(), 0);

    // An earlier release leaves the object alive and usable.
    host->AddRef();
    EXPECT_EQ(host->Release(), 1u);
    int32_t count = 0;
    EXPECT_EQ(host->GetNumberOfParameters(&count), AAX_SUCCESS);
    EXPECT_EQ(count, 10);
  }
  EXPECT_EQ(gLive.load(), 0);
}

TEST(Creation, FailingConstructionLeavesNothingAndTheLockFree)
{
  const long total = AllocationsOfOneCreation();
  ASSERT_GT(total, 3);
  // The first allocation, one inside the framework base, the last one (in
  // the plug-in's own constructor body, after the base was built).
  for (long failAt : {0L, total / 2, total - 1})
  {
    SCOPED_TRACE(failAt);
    {
      Watch watch(failAt);
      EXPECT_THROW(iplug::IPlugAAX::Create(), std::bad_alloc);
      watch.Stop();
      EXPECT_EQ(gLive.load(), 0) << "memory left behind";
    }
    EXPECT_TRUE(CreationOnAnotherThreadSucceeds());
  }
}

// The audio thread's calls and the parameter hook allocate nothing, also
// when the latency changes, the block grows or the host bypasses.
TEST(Creation, RenderingAndParameterChangesDoNotAllocate)
{
  velmora::test::HostedInstance host;
  std::vector<std::vector<float>> audio(2, std::vector<float>(4096, 0.1f));
  host.Render(audio, 256); // first block: latency report
  Watch watch;
  for (int i = 0; i < 8; ++i)
  {
    host->UpdateParameterNormalizedValue("9", i % 2, AAX_eUpdateSource_Parameter); // oversampling: new latency
    host->UpdateParameterNormalizedValue("4", (i / 2) % 2, AAX_eUpdateSource_Parameter);
    host->UpdateParameterNormalizedValue("1", 0.1 * i, AAX_eUpdateSource_Parameter);
    host->UpdateParameterNormalizedValue("3", 0.3 * i, AAX_eUpdateSource_Parameter);
    host->UpdateParameterNormalizedValue("MasterBypass", i == 5, AAX_eUpdateSource_Parameter);
    host.Render(audio, 256 + 512 * i); // longer blocks: block size raised, reset
  }
  watch.Stop();
  EXPECT_EQ(gCount.load(), 0);
}

// Each construction's allocations form one run in the log: the second
// construction starts only after the first has finished.
TEST(Creation, ConcurrentConstructionsRunOneAfterAnother)
{
  for (int round = 0; round < 20; ++round)
  {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    AAX_IEffectParameters* made[2] = {nullptr, nullptr};
    size_t ids[2] = {0, 0};
    std::vector<std::thread> threads;
    Watch watch;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        ids[t] = ThisThread();
        ready.fetch_add(1);
        while (!go.load())
        {
        }
        made[t] = iplug::IPlugAAX::Create();
      });
    while (ready.load() < 2)
    {
    }
    go = true;
    for (auto& t : threads)
      t.join();
    watch.Stop();

    int runs = 0;
    size_t last = 0;
    const int length = std::min(gLogLength.load(), kLogSize);
    for (int i = 0; i < length; ++i)
    {
      const size_t id = gLogThread[i].load();
      if (id != ids[0] && id != ids[1])
        continue;
      if (id != last)
        ++runs;
      last = id;
    }
    EXPECT_EQ(runs, 2) << "round " << round;
    for (auto* instance : made)
    {
      instance->AddRef();
      instance->Release();
    }
  }
}

} // namespace
