#pragma once
// UISizeMirror: whether an editor is open, with its width, height and scale,
// copied out of the graphics context by the thread that opens, resizes or
// closes it. Another thread (the host's save) reads the copy and never
// touches the context, which the main thread may delete at any moment.
//
// A read returns the values of one write, never a mix of two, and takes no
// lock: it reads again only when a write ran at the same time.

#include <atomic>
#include <cstdint>

namespace iplug {
namespace igraphics {

class UISizeMirror
{
public:
  struct Size
  {
    bool open = false;
    int width = 0;
    int height = 0;
    float scale = 0.f;
  };

  void Store(const Size& size)
  {
    // Writers take turns on an odd sequence number; readers retry across it.
    uint32_t seq = mSequence.load(std::memory_order_relaxed);
    while ((seq & 1u) != 0 ||
           !mSequence.compare_exchange_weak(seq, seq + 1u, std::memory_order_acquire, std::memory_order_relaxed))
      seq = mSequence.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    mOpen.store(size.open, std::memory_order_relaxed);
    mWidth.store(size.width, std::memory_order_relaxed);
    mHeight.store(size.height, std::memory_order_relaxed);
    mScale.store(size.scale, std::memory_order_relaxed);
    mSequence.store(seq + 2u, std::memory_order_release);
  }

  Size Load() const
  {
    for (;;)
    {
      const uint32_t before = mSequence.load(std::memory_order_acquire);
      Size size;
      size.open = mOpen.load(std::memory_order_relaxed);
      size.width = mWidth.load(std::memory_order_relaxed);
      size.height = mHeight.load(std::memory_order_relaxed);
      size.scale = mScale.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if ((before & 1u) == 0 && mSequence.load(std::memory_order_relaxed) == before)
        return size;
    }
  }

private:
  std::atomic<uint32_t> mSequence{0};
  std::atomic<bool> mOpen{false};
  std::atomic<int> mWidth{0};
  std::atomic<int> mHeight{0};
  std::atomic<float> mScale{0.f};
};

} // namespace igraphics
} // namespace iplug
