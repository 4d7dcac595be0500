#pragma once
// Counting what real-time code must never do: allocate, free or take a lock.
//
// The host executable replaces malloc, free, calloc, realloc, the aligned
// allocators and the pthread mutex and rwlock lock calls with thin wrappers
// that forward to the C library and, while the calling thread has a
// RtCountScope open, count the call. The plug-in module is loaded into the
// host's process, so its calls (operator new and std::mutex included) land
// in the same wrappers. Other threads and code outside a scope are not
// counted.
//
// Under AddressSanitizer or ThreadSanitizer the sanitizer owns these
// functions, so nothing is replaced and counting reports itself unavailable.

#include <cstdint>
#include <string>

namespace vhost {

struct RtCounts
{
  uint64_t allocations = 0; // malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign
  uint64_t frees = 0;       // free of a non-null pointer (realloc's release included in realloc)
  uint64_t locks = 0;       // pthread_mutex_lock / trylock, pthread_rwlock_rdlock / wrlock

  uint64_t Total() const { return allocations + frees + locks; }
  // "2 allocations, 1 free, 0 locks"
  std::string Text() const;
};

// True when the wrappers are in place; otherwise false with the reason.
bool RtCountingAvailable(std::string* whyNot = nullptr);

// Counts of calls made inside scopes since the last reset, on any thread.
RtCounts RtCountsSoFar();
void ResetRtCounts();

// Counts the calling thread's allocations, frees and locks while it lives.
// Scopes nest. Opening and closing a scope allocates nothing.
class RtCountScope
{
public:
  RtCountScope();
  ~RtCountScope();
  RtCountScope(const RtCountScope&) = delete;
  RtCountScope& operator=(const RtCountScope&) = delete;
};

} // namespace vhost
