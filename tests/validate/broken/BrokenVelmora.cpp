// Deliberately broken builds of the plug-in, for the tests of the
// validation battery only: each is the plug-in's own objects with this
// factory in place of its own, making a subclass with one fault, chosen by
// one VELMORA_FAULT_* definition. The real bundle never contains this file.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "plugin/Velmora.h"
#include "wdl/mutex.h"

namespace {

class BrokenVelmora final : public Velmora
{
public:
  explicit BrokenVelmora(const iplug::InstanceInfo& info) : Velmora(info) {}
  using Velmora::OnParamChange;

#if defined(VELMORA_FAULT_RESTORE_KEEPS_PROCESSING)
  // A restore sets the parameters' values, but the processing never hears of it.
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override
  {
    tRestoring = true;
    const int pos = Velmora::UnserializeState(chunk, startPos);
    tRestoring = false;
    return pos;
  }
  void OnParamChange(int paramIdx) override
  {
    if (!tRestoring)
      Velmora::OnParamChange(paramIdx);
  }
  static inline thread_local bool tRestoring = false;

#elif defined(VELMORA_FAULT_RESTORE_DROPS_EDITOR)
  // A restore reads past the editor's size and scale without keeping them.
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override
  {
    int width = 0, height = 0;
    float scale = 0.f;
    int pos = chunk.Get(&width, startPos);
    pos = chunk.Get(&height, pos);
    pos = chunk.Get(&scale, pos);
    return UnserializeParams(chunk, pos);
  }

#elif defined(VELMORA_FAULT_PAD_IGNORED)
  // "PAD" does nothing.
  void OnParamChange(int paramIdx) override
  {
    if (paramIdx != kPad)
      Velmora::OnParamChange(paramIdx);
  }

#elif defined(VELMORA_FAULT_DRY_PHASE_INVERT)
  // "PHASE INVERT" also turns the dry signal over.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    Velmora::ProcessBlock(inputs, outputs, nFrames);
    if (GetParam(kBypass)->Value() < 0.5 && GetParam(kPhaseInvert)->Value() >= 0.5)
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < nFrames; ++i)
          outputs[c][i] = -outputs[c][i];
  }

#elif defined(VELMORA_FAULT_SPIN_LOCK)
  // Parameter changes and the audio share a spin lock that yields the
  // processor while it waits.
  void OnParamChange(int paramIdx) override
  {
    Lock();
    Velmora::OnParamChange(paramIdx);
    mLock.clear(std::memory_order_release);
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    Lock();
    Velmora::ProcessBlock(inputs, outputs, nFrames);
    mLock.clear(std::memory_order_release);
  }
  void Lock()
  {
    while (mLock.test_and_set(std::memory_order_acquire))
      sched_yield();
  }
  std::atomic_flag mLock = ATOMIC_FLAG_INIT;

#elif defined(VELMORA_FAULT_WRITE_AND_SLEEP)
  // Every block writes a byte to a file and sleeps 200 microseconds.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    Velmora::ProcessBlock(inputs, outputs, nFrames);
    if (mLog >= 0)
      (void)!write(mLog, ".", 1);
    usleep(200);
  }
  int mLog = open("/dev/null", O_WRONLY | O_CLOEXEC);

#elif defined(VELMORA_FAULT_NAN_AFTER_BLOCKS)
  // After 50 blocks every block starts with a NaN.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    Velmora::ProcessBlock(inputs, outputs, nFrames);
    if (++mBlocks > 50 && nFrames > 0)
      outputs[0][0] = std::nan("");
  }
  int mBlocks = 0;

#elif defined(VELMORA_FAULT_HANGS)
  // After 50 blocks a block never ends.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    Velmora::ProcessBlock(inputs, outputs, nFrames);
    if (++mBlocks > 50)
      for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  int mBlocks = 0;

#else
#error "define one VELMORA_FAULT_*"
#endif
};

} // namespace

namespace iplug {

IPlugAAX* MakePlug(const InstanceInfo& info)
{
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  return new BrokenVelmora(info);
}

} // namespace iplug
