#pragma once
// What the checks of the validation battery share: audio buffers, rendering
// with a test of the output, parameter sets, state sanity, and audio running
// on a thread of its own while other work goes on.

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HostInstance.h"
#include "HostValidate.h"

namespace vhost::checks {

using Rng = std::mt19937_64;

[[noreturn]] void Fail(const std::string& reason);
// A number in its shortest faithful text ("%.10g").
std::string Num(double value);

// --- audio buffers -----------------------------------------------------------

class Buffers
{
public:
  Buffers(int channels, int frames);

  int Channels() const { return static_cast<int>(mData.size()); }
  int Frames() const { return mFrames; }
  float* const* Pointers() { return mPointers.data(); }
  const float* const* Pointers() const { return mPointers.data(); }
  float* Channel(int c) { return mData[static_cast<size_t>(c)].data(); }
  const float* Channel(int c) const { return mData[static_cast<size_t>(c)].data(); }

  void FillNoise(Rng& rng, float amplitude = 1.0f);
  void Fill(float value);

  // Bit-for-bit equality of the first mFrames samples of every channel.
  bool SameBits(const Buffers& other) const;
  // "channel 2, sample 40" of the first difference, or "".
  std::string FirstDifference(const Buffers& other) const;

private:
  int mFrames;
  std::vector<std::vector<float>> mData;
  std::vector<float*> mPointers;
};

// Renders and fails on a NaN, an infinity or a subnormal in the output.
void RenderChecked(HostInstance& instance, Buffers& in, Buffers& out, const std::string& where);

// --- parameters ------------------------------------------------------------

// A normalised value for each parameter: the bounds, the default or anything between.
std::vector<double> RandomSet(const HostInstance& instance, Rng& rng);
void ApplySet(HostInstance& instance, const std::vector<double>& set);
// "[BOOST=35.5 OUTPUT=-3 ...]" as the host sees the values.
std::string DescribeSettings(const HostInstance& instance);
// Sets a parameter, by name, to a value in its own units.
void SetValue(HostInstance& instance, const std::string& name, double value);
std::string MasterBypassID(const HostInstance& instance);
// The plug-in's parameter identifiers, in order.
std::vector<std::string> PluginParameterIDs(const HostInstance& instance);
// Every host parameter's identifier: the plug-in's, then the master bypass.
std::vector<std::string> AllParameterIDs(const HostInstance& instance);

// The values a state chunk carries, checked: finite and within each
// parameter's range as the host sees it.
void RequireSaneState(const HostInstance& instance, const std::string& where);
// A short block of noise through the instance must come out clean.
void RequireCleanAudio(HostInstance& instance, Rng& rng, const std::string& where, int frames = 64);

std::vector<uint8_t> RandomBytes(Rng& rng, size_t n);

// --- a loud test signal ------------------------------------------------------------

// Broadband noise with a low sine in it, peaking near full scale, stereo at
// 48 kHz. The preamp passes a small signal at unity gain whatever BOOST and
// PAD are, so only a loud one shows what they do; the sine is what the
// high-pass filter acts on.
inline constexpr double kLoudSignalRate = 48000.0;
inline constexpr int kLoudSignalFrames = 24000; // half a second
inline constexpr double kLoudSignalSineHz = 30.0;
Buffers LoudTestSignal(uint64_t seed);

struct Rendered
{
  Buffers out;
  int latency = 0; // reported after the first block
};
// The signal through the instance in blocks of 512; fails on unclean output.
Rendered RenderSignal(HostInstance& instance, const Buffers& signal, const std::string& where);

// --- audio on a thread of its own ----------------------------------------------

// What the work beside the audio thread sees of it. Blocks() throws
// CheckFailure with the audio thread's fault once that thread has stopped
// on one, so work that waits for audio ends at once instead of waiting for
// blocks that never come.
class RenderProgress
{
public:
  int Blocks() const;
  void RequireRunning() const { (void)Blocks(); }

private:
  template <class Work>
  friend int RenderWhile(HostInstance& instance, uint64_t seed, int minBlocks, Work&& work);
  std::atomic<int> mBlocks{0};
  std::atomic<bool> mFailed{false};
  std::string mFailure; // written before mFailed is set
};

[[noreturn]] void FailFromAudioThread(const std::string& failure);

// Runs audio on a thread of its own, rendering 32-frame blocks of noise
// (at least minBlocks) until `work` (on the calling thread) is done, and
// fails on unclean output.
template <class Work>
int RenderWhile(HostInstance& instance, uint64_t seed, int minBlocks, Work&& work)
{
  RenderProgress progress;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    Rng rng(seed);
    Buffers in(instance.Channels(), 32), out(instance.Channels(), 32);
    try
    {
      while (!done.load() || progress.mBlocks.load() < minBlocks)
      {
        in.FillNoise(rng);
        RenderChecked(instance, in, out, "block " + std::to_string(progress.mBlocks.load() + 1));
        progress.mBlocks.fetch_add(1);
      }
    }
    catch (const std::exception& e)
    {
      progress.mFailure = e.what();
      progress.mFailed.store(true);
    }
  });
  // The work starts once audio is flowing, so the two really overlap.
  while (progress.mBlocks.load() == 0 && !progress.mFailed.load())
    std::this_thread::yield();
  std::string workFailure;
  try
  {
    if (!progress.mFailed.load())
      work(static_cast<const RenderProgress&>(progress));
  }
  catch (const std::exception& e)
  {
    workFailure = e.what();
  }
  done.store(true);
  audio.join();
  if (progress.mFailed.load())
    FailFromAudioThread(progress.mFailure);
  if (!workFailure.empty())
    Fail(workFailure);
  return progress.mBlocks.load();
}

} // namespace vhost::checks
