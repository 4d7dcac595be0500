// Saves and restores of the state on the host's thread while the editor
// opens, resizes and closes on the main thread. Runs under ThreadSanitizer
// and AddressSanitizer: a save or restore that reached a context being
// deleted shows up as a race or as a use after free.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#include "EditorTestSupport.h"

namespace edtest {
namespace {

constexpr AAX_CTypeID kVel1 = AAX_FourCC("Vel1");

struct EditorSize
{
  int32_t width, height;
  float scale;
  bool operator==(const EditorSize&) const = default;
};

// Sizes the editor takes in turn; each differs from the others in all three
// values, so a save that mixed two of them would show.
const EditorSize kSizes[] = {{800, 200, 1.5f}, {1043, 243, 0.5f}, {2000, 400, 2.0f}};
// What a save can find besides those: nothing remembered yet, or a new
// context at its design size.
const EditorSize kOtherSizes[] = {{0, 0, 0.f}, {1043, 243, 1.f}};

bool IsExpected(const EditorSize& s)
{
  for (const EditorSize& e : kSizes)
    if (s == e)
      return true;
  for (const EditorSize& e : kOtherSizes)
    if (s == e)
      return true;
  return false;
}

EditorSize SavedEditorPart(velmora::test::HostedInstance& instance)
{
  auto chunk = velmora::test::HostChunk::WithRoom(84);
  EXPECT_EQ(instance->GetChunk(kVel1, chunk.Get()), AAX_SUCCESS);
  const std::vector<uint8_t> data = chunk.Data();
  EditorSize s{};
  if (data.size() < 12)
    return s;
  std::memcpy(&s.width, &data[0], 4);
  std::memcpy(&s.height, &data[4], 4);
  std::memcpy(&s.scale, &data[8], 4);
  return s;
}

std::vector<uint8_t> StateWithSize(const EditorSize& s, double boost)
{
  std::vector<uint8_t> data(84, 0);
  std::memcpy(&data[0], &s.width, 4);
  std::memcpy(&data[4], &s.height, 4);
  std::memcpy(&data[8], &s.scale, 4);
  const double values[kNumParams] = {boost, 0, 1, 1, 0, 1, 0, 0, 1};
  std::memcpy(&data[12], values, sizeof(values));
  return data;
}

// The host's thread: saves (and restores, when asked) until told to stop,
// counting editor parts that are none of the sizes the editor had.
class HostThread
{
public:
  HostThread(velmora::test::HostedInstance& instance, bool restore)
    : mThread([this, &instance, restore] {
        int i = 0;
        while (!mStop.load())
        {
          if (restore)
          {
            auto chunk = velmora::test::HostChunk::WithData(StateWithSize(kSizes[i % 3], 20.0 + i % 40));
            if (instance->SetChunk(kVel1, chunk.Get()) != AAX_SUCCESS)
              mFailures.fetch_add(1);
          }
          if (!IsExpected(SavedEditorPart(instance)))
            mUnexpected.fetch_add(1);
          mRounds.fetch_add(1);
          ++i;
        }
      })
  {
  }
  ~HostThread() { Stop(); }
  void Stop()
  {
    mStop = true;
    if (mThread.joinable())
      mThread.join();
  }
  long Rounds() const { return mRounds.load(); }
  int Unexpected() const { return mUnexpected.load(); }
  int Failures() const { return mFailures.load(); }

private:
  std::atomic<bool> mStop{false};
  std::atomic<long> mRounds{0};
  std::atomic<int> mUnexpected{0};
  std::atomic<int> mFailures{0};
  std::thread mThread;
};

// Mesa's software renderer draws with worker threads whose own hand-overs
// ThreadSanitizer cannot see; drawing on the calling thread keeps its
// reports to this program's threads.
void DrawOnTheCallingThread()
{
  ::setenv("LP_NUM_THREADS", "0", 1);
}

// Lets the host thread go round at least once more.
void WaitForARound(const HostThread& hostThread)
{
  const long before = hostThread.Rounds();
  while (hostThread.Rounds() == before)
    std::this_thread::yield();
}

// Opens and closes the editor a number of times; the host thread goes round
// while it is open and while it is closed, and meets its opening and closing.
void OpenAndClose(EditorHost& host, const HostThread& hostThread, bool resize)
{
  for (int cycle = 0; cycle < 16; ++cycle)
  {
    host.Open();
    if (resize)
      for (const EditorSize& s : kSizes)
        host.G().Resize(s.width, s.height, s.scale);
    WaitForARound(hostThread);
    host.Close();
    WaitForARound(hostThread);
  }
}

TEST(EditorStateThreads, SavesWhileTheEditorOpensResizesAndCloses)
{
  DrawOnTheCallingThread();
  MusicFolder music;
  music.AddArt();
  EditorHost host;
  HostThread saver(host.Instance(), false);
  OpenAndClose(host, saver, true);
  saver.Stop();
  EXPECT_EQ(saver.Unexpected(), 0) << "of " << saver.Rounds() << " saves";
  // Closed at the last size: a save carries it.
  EXPECT_EQ(SavedEditorPart(host.Instance()), kSizes[2]);
}

TEST(EditorStateThreads, RestoresWhileTheEditorOpensAndCloses)
{
  DrawOnTheCallingThread();
  MusicFolder music;
  music.AddArt();
  EditorHost host;
  HostThread restorer(host.Instance(), true);
  OpenAndClose(host, restorer, false);
  restorer.Stop();
  EXPECT_EQ(restorer.Failures(), 0);
  EXPECT_EQ(restorer.Unexpected(), 0) << "of " << restorer.Rounds() << " rounds";

  // Afterwards an open editor still follows a restore, and a closed one
  // remembers it for the next opening.
  host.Open();
  auto chunk = velmora::test::HostChunk::WithData(StateWithSize(kSizes[0], 33.0));
  ASSERT_EQ(host.Instance()->SetChunk(kVel1, chunk.Get()), AAX_SUCCESS);
  EXPECT_EQ(std::make_tuple(host.G().Width(), host.G().Height(), host.G().GetDrawScale()),
            std::make_tuple(kSizes[0].width, kSizes[0].height, kSizes[0].scale));
  EXPECT_DOUBLE_EQ(host.Control(0)->GetValue(), host.Normalized(kBoost));
  host.Close();
  chunk = velmora::test::HostChunk::WithData(StateWithSize(kSizes[1], 33.0));
  ASSERT_EQ(host.Instance()->SetChunk(kVel1, chunk.Get()), AAX_SUCCESS);
  host.Open();
  EXPECT_EQ(std::make_tuple(host.G().Width(), host.G().Height(), host.G().GetDrawScale()),
            std::make_tuple(kSizes[1].width, kSizes[1].height, kSizes[1].scale));
  host.Close();
}

} // namespace
} // namespace edtest
