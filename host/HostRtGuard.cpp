/*
 * Defines the C library's allocation and lock functions in the host itself, so that calls by name
 * from the host and the modules it loads can bind to them. The wrappers add to one of three
 * process-wide counters while the calling thread's scope depth is above zero. The work itself is
 * done by glibc's __libc_ functions for memory and by the next definition dlsym finds for locks.
 * In a sanitizer build the wrappers are left out and the counters stay at zero.
 */
#include "HostRtGuard.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VHOST_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Both tests may hold at once; defining the macro twice with the same text is allowed.
#define VHOST_SANITIZED_ALLOCATOR 1
#endif

#ifndef VHOST_SANITIZED_ALLOCATOR
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#endif

namespace vhost {

namespace {

// Plain zero-initialised globals: usable before any constructor has run, as
// the C library allocates during start-up.
std::atomic<uint64_t> sAllocations{0};
std::atomic<uint64_t> sFrees{0};
std::atomic<uint64_t> sLocks{0};

// Initial-exec TLS: reading it never allocates or calls into the loader.
__attribute__((tls_model("initial-exec"))) thread_local int tScopeDepth = 0;

} // namespace

std::string RtCounts::Text() const
{
  auto plural = [](uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return plural(allocations, "allocation", "allocations") + ", " + plural(frees, "free", "frees") + ", " +
         plural(locks, "lock", "locks");
}

bool RtCountingAvailable(std::string* whyNot)
{
#ifdef VHOST_SANITIZED_ALLOCATOR
  if (whyNot)
    *whyNot = "this host is built with a sanitizer, which owns the allocator and the lock calls";
  return false;
#else
  return true;
#endif
}

// The three loads are separate, so while other threads are counting the result is not a snapshot
// of one moment.
RtCounts RtCountsSoFar()
{
  RtCounts counts;
  counts.allocations = sAllocations.load(std::memory_order_relaxed);
  counts.frees = sFrees.load(std::memory_order_relaxed);
  counts.locks = sLocks.load(std::memory_order_relaxed);
  return counts;
}

void ResetRtCounts()
{
  sAllocations.store(0, std::memory_order_relaxed);
  sFrees.store(0, std::memory_order_relaxed);
  sLocks.store(0, std::memory_order_relaxed);
}

RtCountScope::RtCountScope()
{
  // A depth and not a flag, so that the end of an inner scope leaves the outer one counting. It
  // belongs to the thread, so a scope must end on the thread that opened it.
  ++tScopeDepth;
}
RtCountScope::~RtCountScope()
{
  --tScopeDepth;
}

} // namespace vhost

#ifndef VHOST_SANITIZED_ALLOCATOR

// glibc's own entry points, which the wrappers forward to without going
// through the dynamic loader.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* ptr);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Runs inside the wrappers, so it must not allocate or lock itself, or it would call itself
// without end. Relaxed order is enough, as the counters guard no other data.
inline void Count(std::atomic<uint64_t>& counter)
{
  if (vhost::tScopeDepth > 0)
    counter.fetch_add(1, std::memory_order_relaxed);
}

using LockProc = int (*)(pthread_mutex_t*);
using RwLockProc = int (*)(pthread_rwlock_t*);

// Finds the definition that comes after this one, since a call by plain name would return to the
// wrapper. Two threads may both do the lookup; they store the same address, so no lock is needed.
template <class Proc>
Proc NextSymbol(std::atomic<Proc>& cache, const char* name)
{
  Proc proc = cache.load(std::memory_order_acquire);
  if (!proc)
  {
    proc = reinterpret_cast<Proc>(dlsym(RTLD_NEXT, name));
    cache.store(proc, std::memory_order_release);
  }
  return proc;
}

// Constant-initialised, so a lock call made before sResolved has run finds null and does the
// lookup itself.
std::atomic<LockProc> sMutexLock{nullptr};
std::atomic<LockProc> sMutexTryLock{nullptr};
std::atomic<RwLockProc> sRdLock{nullptr};
std::atomic<RwLockProc> sWrLock{nullptr};

// Resolve the lock functions before main, while only one thread runs.
[[maybe_unused]] const bool sResolved = [] {
  NextSymbol(sMutexLock, "pthread_mutex_lock");
  NextSymbol(sMutexTryLock, "pthread_mutex_trylock");
  NextSymbol(sRdLock, "pthread_rwlock_rdlock");
  NextSymbol(sWrLock, "pthread_rwlock_wrlock");
  return true;
}();

} // namespace

#define VHOST_EXPORT extern "C" __attribute__((visibility("default")))

VHOST_EXPORT void* malloc(size_t size) noexcept
{
  Count(vhost::sAllocations);
  return __libc_malloc(size);
}

VHOST_EXPORT void free(void* ptr) noexcept
{
  // free(nullptr) releases nothing and is not counted.
  if (ptr)
    Count(vhost::sFrees);
  __libc_free(ptr);
}

VHOST_EXPORT void* calloc(size_t count, size_t size) noexcept
{
  Count(vhost::sAllocations);
  return __libc_calloc(count, size);
}

VHOST_EXPORT void* realloc(void* ptr, size_t size) noexcept
{
  // Counted once, even when the block moves: glibc releases the old block without passing through
  // the free above.
  Count(vhost::sAllocations);
  return __libc_realloc(ptr, size);
}

VHOST_EXPORT void* memalign(size_t alignment, size_t size) noexcept
{
  Count(vhost::sAllocations);
  return __libc_memalign(alignment, size);
}

VHOST_EXPORT void* aligned_alloc(size_t alignment, size_t size) noexcept
{
  Count(vhost::sAllocations);
  return __libc_memalign(alignment, size);
}

VHOST_EXPORT int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
  Count(vhost::sAllocations);
  // The alignment must be a power of two and at least the size of a pointer: on a 64-bit system 8
  // and 16 pass, 4 and 24 do not.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  void* ptr = __libc_memalign(alignment, size);
  // The return value tells of the failure, and *out keeps its old content.
  if (!ptr && size != 0)
    return ENOMEM;
  *out = ptr;
  return 0;
}

VHOST_EXPORT int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
  Count(vhost::sLocks);
  return NextSymbol(sMutexLock, "pthread_mutex_lock")(mutex);
}

VHOST_EXPORT int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
{
  // Counted before the outcome is known, so a try that finds the mutex busy counts too.
  Count(vhost::sLocks);
  return NextSymbol(sMutexTryLock, "pthread_mutex_trylock")(mutex);
}

VHOST_EXPORT int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
  Count(vhost::sLocks);
  return NextSymbol(sRdLock, "pthread_rwlock_rdlock")(lock);
}

VHOST_EXPORT int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
  Count(vhost::sLocks);
  return NextSymbol(sWrLock, "pthread_rwlock_wrlock")(lock);
}

#endif
