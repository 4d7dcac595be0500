#include "aax/CACFUnknown.h"

uint32_t CACFUnknown::InternalAddRef()
{
  return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t CACFUnknown::InternalRelease()
{
  // acq_rel: whatever another thread did with the object before its release
  // happens before the destruction that the last release runs.
  const uint32_t remaining = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0)
  {
    FinalRelease();
    ReclaimMemory();
  }
  return remaining;
}
