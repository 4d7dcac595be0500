#pragma once
// CACFUnknown: the SDK's reference-counted base of every object a host keeps.
//
// The count starts at zero. The host takes a reference with AddRef when it
// receives an object from a factory and gives it back with Release; the
// release that brings the count to zero runs FinalRelease and then
// ReclaimMemory, which deletes the object through its virtual destructor.

#include <atomic>
#include <cstdint>

class CACFUnknown
{
public:
  CACFUnknown() = default;
  CACFUnknown(const CACFUnknown&) = delete;
  CACFUnknown& operator=(const CACFUnknown&) = delete;
  virtual ~CACFUnknown() = default;

  // The host's entry points; both return the count after the change.
  virtual uint32_t AddRef() { return InternalAddRef(); }
  virtual uint32_t Release() { return InternalRelease(); }

  uint32_t InternalAddRef();
  uint32_t InternalRelease();
  uint32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }

protected:
  // Runs once, just before the memory is reclaimed.
  virtual void FinalRelease() {}
  // Deletes the object; the destructors of every class above run.
  virtual void ReclaimMemory() { delete this; }

private:
  std::atomic<uint32_t> mRefCount{0};
};
