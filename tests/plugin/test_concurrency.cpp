// Settings written while blocks render on another thread: host changes and
// editor edits against the audio thread, with no lock. Runs under
// ThreadSanitizer as well.

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakeHost.h"
#include "support/VelmoraTestAccess.h"

namespace {

using velmora::test::HostedInstance;

// Puts instances under load from several threads and judges the result in the main thread after
// the joins. First an audio thread renders noise while an automation and an editor thread write
// parameters of the same instance; then six threads each create, render and destroy instances of
// their own.
TEST(Concurrency, SettingsChangeWhileBlocksRender)
{
  HostedInstance host;
  Velmora& plug = host.Plug();
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<bool> finite{true};

  std::thread audio([&] {
    std::vector<std::vector<float>> buffers(2, std::vector<float>(256));
    uint32_t x = 1;
    // Both conditions must be met to leave, so at least 50 blocks render even if the writers
    // finish first.
    while (!stop.load() || blocks.load() < 50)
    {
      for (auto& ch : buffers)
        for (float& v : ch)
        {
          x = x * 1664525u + 1013904223u;
          // The top 24 bits fit a float exactly and give noise from -0.5 to just under 0.5.
          v = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
        }
      host.Render(buffers, 256);
      for (const auto& ch : buffers)
        for (float v : ch)
          if (!std::isfinite(v))
            finite = false;
      blocks.fetch_add(1);
    }
  });

  std::thread automation([&] {
    for (int i = 0; i < 4000; ++i)
      host.SetNormalized(i % kNumParams, (i * 37 % 101) / 100.0);
  });
  std::thread editor([&] {
    for (int i = 0; i < 4000; ++i)
    {
      const int idx = (i * 5) % kNumParams;
      plug.BeginInformHostOfParamChangeFromUI(idx);
      // i * 13 % 17 runs through 0 to 16, so both ends, 0.0 and 1.0, are sent.
      plug.SendParameterValueFromUI(idx, (i * 13 % 17) / 16.0);
      plug.EndInformHostOfParamChangeFromUI(idx);
      plug.OnTimer();
    }
  });
  automation.join();
  editor.join();
  // Set only after both writers are done, so rendering goes on until their last change; joining
  // audio then leaves no thread using the plug-in when the settings are read.
  stop = true;
  audio.join();

  EXPECT_TRUE(finite.load());
  // Every setting holds a value its table gives, never a torn one.
  const VelmoraSettings s = VelmoraTestAccess::Settings(plug);
  EXPECT_TRUE(s.pad == 1.0 || s.pad == 0.10000000000000456);
  EXPECT_TRUE(s.phase == 1.0 || s.phase == -1.0);
  EXPECT_TRUE(s.hpfFreq == 6 || s.hpfFreq == 10);
  EXPECT_TRUE(s.oversampleFactor == 0 || s.oversampleFactor == 2);
  EXPECT_TRUE(std::set<double>({40.0, 60.0, 100.0, 200.0}).count(s.shelfFreq));
  // drive follows a continuous parameter, so it gets a range; the upper end is its value at BOOST
  // 1.0.
  EXPECT_GE(s.drive, 0.031622776601685956);
  EXPECT_LE(s.drive, 5.623413251903298);
}

TEST(Concurrency, InstancesCreatedOnManyThreads)
{
  std::vector<std::thread> threads;
  std::atomic<int> made{0};
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i)
      {
        HostedInstance host;
        if (host.InitResult() == AAX_SUCCESS)
          made.fetch_add(1);
        std::vector<std::vector<float>> audio(1, std::vector<float>(32, 0.25f));
        host.Render(audio, 32);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(made.load(), 30);
}

} // namespace
