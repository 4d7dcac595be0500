// Registration keeps no state of its own: hosts may register from several
// threads at once and each gets the whole description.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "RecordingCollection.h"
#include "aax/ACFAPI.h"

namespace {

// Four threads share one host object and register fifty times each, counting only the rounds whose
// definition holds one effect with two components and one name. A failed round is skipped, so it
// shows as a count below 50.
TEST(ConcurrentRegistration, ThreadsRegisteringAtOnceEachGetTheWholeDescription)
{
  regtest::RecordingHostServices host;
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  // One slot per thread, so the threads write to different elements and need no lock.
  std::vector<int> complete(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
      {
        IACFPluginDefinition* definition = nullptr;
        if (ACFRegisterPlugin(&host, &definition) != ACF_OK || !definition)
          continue;
        const auto& effects = definition->GetPluginRecord().mEffects;
        if (effects.size() == 1 && effects[0].mComponents.size() == 2 && effects[0].mNames.size() == 1)
          ++complete[static_cast<size_t>(t)];
        definition->Release();
      }
    });
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(complete[static_cast<size_t>(t)], kRounds) << t;
  // Succeeds only when the rounds have released the definitions they got.
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_OK);
}

} // namespace
