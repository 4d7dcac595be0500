// A state restored and saved while audio renders on another thread. Runs
// under ThreadSanitizer as well.

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakeHost.h"
#include "support/VelmoraTestAccess.h"

namespace {

using velmora::test::HostChunk;
using velmora::test::HostedInstance;

// The values are copied in one piece, 72 bytes for nine doubles, so this function and the 84
// depend on the parameter count.
std::vector<uint8_t> State(float scale, const std::array<double, kNumParams>& values)
{
  std::vector<uint8_t> b(84);
  const int32_t w = 1043, h = 243;
  std::memcpy(&b[0], &w, 4);
  std::memcpy(&b[4], &h, 4);
  std::memcpy(&b[8], &scale, 4);
  std::memcpy(&b[12], values.data(), 72);
  return b;
}

TEST(StateConcurrency, RestoreAndSaveWhileAudioRenders)
{
  HostedInstance host;
  const std::vector<uint8_t> states[] = {
    State(1.0f, {20, 0, 0, 1, 0, 0, 0, 0, 0}),
    State(1.5f, {64, 18, 3, 1, 1, 1, 1, 1, 1}),
    State(0.5f, {42, -18, 2, 0, 1, 0, 1, 0, 1}),
    {1, 2, 3}, // short: parameters keep their values
  };
  const AAX_CTypeID vel1 = AAX_FourCC("Vel1");

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    std::vector<std::vector<float>> buffers(2, std::vector<float>(128));
    int n = 0;
    // Goes on to at least 50 blocks even if the restores finish first, so a fast main thread can't
    // leave the audio side almost untested.
    while (!stop.load() || blocks.load() < 50)
    {
      for (auto& ch : buffers)
        for (float& v : ch)
          v = std::sin(0.05f * static_cast<float>(n++)) * 0.5f;
      host.Render(buffers, 128);
      for (const auto& ch : buffers)
        for (float v : ch)
          if (!std::isfinite(v))
            finite = false;
      blocks.fetch_add(1);
    }
  });

  // Each of the four states comes round 100 times. After the 3-byte one the parameters still hold
  // the third state's values, and a save must again give 84 bytes.
  for (int i = 0; i < 400; ++i)
  {
    HostChunk chunk = HostChunk::WithData(states[i % 4]);
    ASSERT_EQ(host->SetChunk(vel1, chunk.Get()), AAX_SUCCESS);
    uint32_t size = 0;
    host->GetChunkSize(vel1, &size);
    HostChunk saved = HostChunk::WithRoom(size);
    ASSERT_EQ(host->GetChunk(vel1, saved.Get()), AAX_SUCCESS);
    ASSERT_EQ(saved.Get()->fSize, 84);
  }
  // The loop ends on the short chunk, at i = 399, so a complete state is restored to give the
  // final comparison a known result.
  HostChunk last = HostChunk::WithData(states[1]);
  host->SetChunk(vel1, last.Get());
  stop = true;
  // Joined before the results are read, so that no block is being rendered during the checks
  // below.
  audio.join();

  EXPECT_TRUE(finite.load());
  HostChunk saved = HostChunk::WithRoom(84);
  host->GetChunk(vel1, saved.Get());
  EXPECT_EQ(saved.Data(), states[1]);
  VelmoraSettings expected = kDefaultSettings;
  {
    // The settings of the last restored state, computed on a quiet instance.
    HostedInstance quiet;
    HostChunk again = HostChunk::WithData(states[1]);
    quiet->SetChunk(vel1, again.Get());
    expected = VelmoraTestAccess::Settings(quiet.Plug());
  }
  // Rendering alongside 400 restores must leave the same settings as a single restore without
  // audio.
  EXPECT_EQ(VelmoraTestAccess::Settings(host.Plug()), expected);
}

} // namespace
