// Creating and destroying instances: the constructed state, the identity
// taken from the configuration record, reference counting.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "aax/CACFUnknown.h"
#include "plugin/VelmoraConfig.h"
#include "support/FakeHost.h"
#include "support/VelmoraTestAccess.h"
#include "wdl/mutex.h"

namespace {

using velmora::test::InstanceRef;

// Each test builds its own objects and reads them back through getters, with a test-access helper
// for the settings. Plug-in instances come either from the factory, held by an InstanceRef, or
// straight from the constructor where only getters are read. Reference counting is exercised on a
// small CACFUnknown subclass whose hooks bump counters living in the test, so the outcome can
// still be read once the object is gone. The threaded tests join their threads before checking
// what those threads did.
TEST(Instance, ConstructedStateBeforeTheHostInitialises)
{
  InstanceRef ref(iplug::IPlugAAX::Create());
  ASSERT_NE(ref.p, nullptr);
  Velmora& plug = ref.Plug();

  EXPECT_EQ(plug.GetSampleRate(), 48000.0);
  EXPECT_EQ(plug.GetBlockSize(), 512);
  EXPECT_EQ(plug.GetLatency(), 0);
  EXPECT_FALSE(plug.GetHostBypass());
  EXPECT_EQ(VelmoraTestAccess::Settings(plug), kDefaultSettings);
  // Listed by parameter index. Apart from BOOST at 20.0, only BYPASS starts away from zero, and
  // its 1 is the engaged state, so a new instance starts engaged.
  const double defaults[kNumParams] = {20.0, 0.0, 0, 1, 0, 0, 0, 0, 0};
  for (int idx = 0; idx < kNumParams; ++idx)
    EXPECT_EQ(plug.GetParam(idx)->Value(), defaults[idx]) << idx;

  // Editor: closed, design size within its limits, nothing remembered yet.
  EXPECT_EQ(plug.GetUI(), nullptr);
  EXPECT_EQ(plug.GetEditorWidth(), 1043);
  EXPECT_EQ(plug.GetEditorHeight(), 243);
  // The limits are half and twice the design size, with halves cut to whole numbers: 1043 / 2
  // gives 521 and 243 / 2 gives 121, while doubling gives 2086 and 486.
  EXPECT_EQ(plug.GetMinWidth(), 521);
  EXPECT_EQ(plug.GetMaxWidth(), 2086);
  EXPECT_EQ(plug.GetMinHeight(), 121);
  EXPECT_EQ(plug.GetMaxHeight(), 486);
  EXPECT_EQ(plug.GetLastWidth(), 0);
  EXPECT_EQ(plug.GetLastHeight(), 0);
  EXPECT_EQ(plug.GetLastScale(), 0.0f);
  EXPECT_TRUE(VelmoraTestAccess::HasEditorFactories(plug));

  // No host parameters before the host's initialisation.
  int32_t count = -1;
  ref->GetNumberOfParameters(&count);
  EXPECT_EQ(count, 0);
}

TEST(Instance, IdentityFromTheConfigurationRecord)
{
  Velmora plug{iplug::InstanceInfo{}};
  EXPECT_STREQ(plug.GetPluginName(), "Velmora");
  EXPECT_STREQ(plug.GetProductName(), "Velmora");
  EXPECT_STREQ(plug.GetMfrName(), "Dranwick");
  EXPECT_STREQ(plug.GetBundleID(), "com.Dranwick.aax.Velmora");
  EXPECT_EQ(static_cast<uint32_t>(plug.GetUniqueID()), 0x56656C31u); // 'Vel1'
  EXPECT_EQ(static_cast<uint32_t>(plug.GetMfrID()), 0x4472776Bu);    // 'Drwk'
  // The major number sits in the upper 16 bits: 0x00010000 >> 16 is 1, which agrees with the 1, 0,
  // 0 split read below.
  EXPECT_EQ(plug.GetPluginVersion(), 0x00010000);
  int major = -1, minor = -1, patch = -1;
  plug.GetPluginVersion(major, minor, patch);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(patch, 0);
  EXPECT_TRUE(plug.DoesStateChunks());
  EXPECT_TRUE(plug.HasUI());
  EXPECT_FALSE(plug.DoesMIDIIn());
  EXPECT_FALSE(plug.DoesMIDIOut());
  EXPECT_FALSE(plug.IsInstrument());
  EXPECT_EQ(plug.NPresets(), 1);
  EXPECT_FALSE(plug.GetPreset(0)->mInitialized);

  // "1-1 2-2": mono to mono and stereo to stereo.
  ASSERT_EQ(plug.NIOConfigs(), 2);
  for (int i = 0; i < 2; ++i)
  {
    const iplug::IOConfig& io = *plug.GetIOConfig(i);
    EXPECT_EQ(io.GetTotalNChannels(iplug::kInput), i + 1);
    EXPECT_EQ(io.GetTotalNChannels(iplug::kOutput), i + 1);
  }
  EXPECT_EQ(plug.MaxNChannels(iplug::kInput), 2);
  EXPECT_EQ(plug.MaxNChannels(iplug::kOutput), 2);
}

// The reference count: the release that brings it to zero runs the final
// release and reclaims the memory, each exactly once.
class Counted : public CACFUnknown
{
public:
  // The counters are held by reference and must stay in scope until the last release, because both
  // hooks write to them.
  Counted(int& finals, int& destroyed) : mFinals(finals), mDestroyed(destroyed) {}
  ~Counted() override { ++mDestroyed; }

protected:
  void FinalRelease() override { ++mFinals; }

private:
  int& mFinals;
  int& mDestroyed;
};

TEST(Instance, LastReleaseDestroysExactlyOnce)
{
  int finals = 0, destroyed = 0;
  auto* object = new Counted(finals, destroyed);
  // A new object starts at zero, not one, so its creator has to call AddRef before the first
  // Release.
  EXPECT_EQ(object->GetRefCount(), 0u);
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->AddRef(), 3u);
  EXPECT_EQ(object->Release(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(finals, 0);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(destroyed, 1);
}

TEST(Instance, ReleasesFromManyThreadsDestroyOnce)
{
  // Plain ints are enough here: only the thread making the last release reaches the hooks, and the
  // joins make its writes visible to the checks.
  int finals = 0, destroyed = 0;
  auto* object = new Counted(finals, destroyed);
  // Must be divisible by the 4 threads: 64 / 4 is 16 releases each, 64 in all. A remainder would
  // leave the object alive and both counters at 0.
  constexpr int kRefs = 64;
  for (int i = 0; i < kRefs; ++i)
    object->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([object] {
      for (int i = 0; i < kRefs / 4; ++i)
        object->Release();
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(destroyed, 1);
}

// Two instances made at once from two threads are separate objects that
// share no state.
TEST(Instance, ConcurrentCreationGivesIndependentInstances)
{
  AAX_IEffectParameters* made[2] = {nullptr, nullptr};
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      // Each thread counts itself in and spins until the other has too, so the two Create calls
      // start as close together as possible.
      ready.fetch_add(1);
      while (ready.load() < 2)
      {
      }
      made[t] = iplug::IPlugAAX::Create();
    });
  for (auto& t : threads)
    t.join();
  InstanceRef a(made[0]), b(made[1]);
  ASSERT_NE(a.p, nullptr);
  ASSERT_NE(b.p, nullptr);
  ASSERT_NE(&a.Plug(), &b.Plug());

  velmora::test::FakeController controller;
  a->Initialize(&controller);
  b->Initialize(&controller);
  // Only the first instance is edited, so values of 20.0 and 0.0 on the second show that nothing
  // leaked across.
  a->UpdateParameterNormalizedValue("1", 1.0, AAX_eUpdateSource_Parameter);
  a->UpdateParameterNormalizedValue("3", 1.0, AAX_eUpdateSource_Parameter);
  a.Plug().SetLastSize(800, 200, 1.25f);
  EXPECT_EQ(b.Plug().GetParam(kBoost)->Value(), 20.0);
  EXPECT_EQ(b.Plug().GetParam(kMode)->Value(), 0.0);
  EXPECT_EQ(VelmoraTestAccess::Settings(b.Plug()), kDefaultSettings);
  EXPECT_EQ(b.Plug().GetLastWidth(), 0);
  double n = -1;
  b->GetParameterNormalizedValue("1", &n);
  EXPECT_EQ(n, 0.0);
}

TEST(Instance, FactoryLockIsRecursive)
{
  WDL_Mutex mutex;
  WDL_MutexLock outer(&mutex);
  {
    WDL_MutexLock inner(&mutex); // the same thread does not block itself
    EXPECT_TRUE(mutex.TryEnter());
    mutex.Leave();
  }
  // Starts true, so a false at the end proves that the thread ran and was refused.
  std::atomic<bool> otherGotIt{true};
  std::thread other([&] {
    // TryEnter rather than a blocking lock: the main thread keeps the outer lock while it waits in
    // join, so blocking here would hang the test.
    otherGotIt = mutex.TryEnter();
    if (otherGotIt)
      mutex.Leave();
  });
  other.join();
  EXPECT_FALSE(otherGotIt);
}

} // namespace
