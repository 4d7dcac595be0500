// Settings written from another thread while blocks render: the hand-over is
// lock-free through relaxed atomics and the output stays finite whatever mix
// of old and new settings a block sees.

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "PreampTestSupport.h"

namespace {

using namespace velmora::test;

// A writer thread keeps storing randomly chosen settings straight into the plug-in's state while
// the test thread renders up to 400 blocks and checks each output for NaN and infinity. The stores
// of one group are separate relaxed writes, so a block may meet a new frequency with an old Q.
// Setting done ends the writer, and the join comes before the latency is read.
TEST(PreampConcurrency, SettingsChangingWhileBlocksRender)
{
  auto plug = MakePlugin();
  PreampState& view = VelmoraTestAccess::State(*plug);
  std::atomic<bool> done{false};

  std::thread writer([&] {
    std::mt19937 rng(11);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    constexpr auto rlx = std::memory_order_relaxed;
    while (!done.load(std::memory_order_acquire))
    {
      // One parameter's members at a time, in the hook's order.
      switch (pick(9))
      {
        // The factor is ln(10) / 20, which turns decibels into a gain: pick(46) - 30 spans -30 to
        // 15 dB, and 15 dB gives exp(1.727), about 5.62.
        case 0: view.mDrive.store(std::exp(0.1151292546497 * (pick(46) - 30)), rlx); break;
        case 1: view.mOutputGain.store(std::exp(0.1151292546497 * (pick(37) - 18)), rlx); break;
        case 2:
        {
          const ModeRow& m = kModes[pick(4)];
          view.mShelfGainDb.store(m.shelfGainDb, rlx);
          view.mShelfFreq.store(m.shelfFreq, rlx);
          view.mShelfQ.store(m.shelfQ, rlx);
          view.mModeGain.store(m.modeGain, rlx);
          break;
        }
        case 3: view.mEngaged.store(pick(2), rlx); break;
        case 4:
        {
          const bool on = pick(2);
          view.mHpfFreq.store(on ? 10 : 6, rlx);
          view.mHpfQ.store(on ? 0.107 : 0.407, rlx);
          break;
        }
        case 5:
        {
          const bool on = pick(2);
          view.mLpfFreq.store(on ? 10000 : 22000, rlx);
          view.mLpfQ.store(on ? 0.407 : 0.807, rlx);
          break;
        }
        case 6: view.mPad.store(pick(2) ? 0.10000000000000456 : 1.0, rlx); break;
        case 7: view.mPhase.store(pick(2) ? -1.0 : 1.0, rlx); break;
        case 8:
        {
          const bool on = pick(2);
          view.mOversampleFactor.store(on ? 2 : 0, rlx);
          view.mLatencySamples.store(on ? 80 : 16, rlx);
          break;
        }
      }
      std::this_thread::yield();
    }
  });

  // A plain flag ends the loop where an ASSERT would return from the test: leaving with the writer
  // still joinable would call std::terminate.
  bool allFinite = true;
  for (int block = 0; block < 400 && allFinite; ++block)
  {
    Stereo in = Noise(256, 1.0, static_cast<uint32_t>(block));
    // Counting from 256 * block keeps the sine's phase running across block edges.
    for (size_t i = 0; i < in.size(); ++i)
      in.ch[0][i] += 0.5 * std::sin(0.01 * static_cast<double>(i + 256 * block));
    Stereo out(in.size());
    plug->ProcessBlock(in.data(), out.data(), static_cast<int>(in.size()));
    for (int c = 0; c < 2; ++c)
      for (double x : out.ch[c])
        allFinite = allFinite && std::isfinite(x);
  }
  done.store(true, std::memory_order_release);
  writer.join();
  EXPECT_TRUE(allFinite);
  const int latency = plug->GetLatency();
  EXPECT_TRUE(latency == 0 || latency == 16 || latency == 80) << latency;
}

} // namespace
