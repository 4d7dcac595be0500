/*
 * Refuses and counts the system calls of a chosen thread. TrapThisThreadsSyscalls makes sure the
 * process-wide SIGSYS handler is in place, then loads a seccomp filter on the calling thread. From
 * then on a refused call raises SIGSYS there, and OnTrappedSyscall records it and writes the
 * answer the caller sees. The two counters are shared by all trapped threads; relaxed order is
 * enough because no other data is published through them.
 */
#include "HostSyscallTrap.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VHOST_SANITIZED_RUNTIME 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VHOST_SANITIZED_RUNTIME 1
#endif
#endif

#if defined(__x86_64__)
#define VHOST_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define VHOST_AUDIT_ARCH AUDIT_ARCH_AARCH64
#endif

namespace vhost {

namespace {

std::atomic<uint64_t> sTrapped{0};
std::atomic<long> sFirst{-1};

// The trapped call does not run; the thread carries on as if the kernel had
// answered ENOSYS, or for brk, whose failure is the break left where it was,
// as if it had refused to move the break (so that the allocator falls back
// cleanly instead of taking an error code for an address).
extern "C" void OnTrappedSyscall(int, siginfo_t* info, void* context)
{
  constexpr int kBySeccomp = 1; // si_code SYS_SECCOMP
  // A SIGSYS sent by other means has no refused call behind it, so there is no result to fill in.
  if (info->si_code != kBySeccomp)
    return;
  long expected = -1;
  // The exchange succeeds only while the slot holds -1, so later calls leave the first number
  // alone. Zero could not mark an empty slot, being a real call number (read on x86-64).
  sFirst.compare_exchange_strong(expected, static_cast<long>(info->si_syscall), std::memory_order_relaxed);
  sTrapped.fetch_add(1, std::memory_order_relaxed);
  auto* uc = static_cast<ucontext_t*>(context);
  // sbrk(0) reads the C library's record of the break; it makes no call.
  const long answer = info->si_syscall == __NR_brk ? reinterpret_cast<long>(sbrk(0)) : -ENOSYS;
#if defined(__x86_64__)
  // Returning from the handler restores this saved context, so the value in the result register is
  // what the refused call seems to return.
  uc->uc_mcontext.gregs[REG_RAX] = answer;
#elif defined(__aarch64__)
  uc->uc_mcontext.regs[0] = static_cast<unsigned long long>(answer);
#else
  (void)uc;
#endif
}

} // namespace

bool SyscallTrapAvailable(std::string* whyNot)
{
#if defined(VHOST_SANITIZED_RUNTIME)
  if (whyNot)
    *whyNot = "this host is built with a sanitizer, whose run-time makes system calls of its own on every thread";
  return false;
#elif !defined(VHOST_AUDIT_ARCH)
  if (whyNot)
    *whyNot = "trapping system calls is not supported on this processor";
  return false;
#else
  static const bool installed = [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnTrappedSyscall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGSYS, &action, nullptr) == 0;
  }();
  if (!installed && whyNot)
    *whyNot = "the handler of SIGSYS could not be installed";
  return installed;
#endif
}

bool TrapThisThreadsSyscalls(std::string* whyNot)
{
#if defined(VHOST_SANITIZED_RUNTIME) || !defined(VHOST_AUDIT_ARCH)
  return SyscallTrapAvailable(whyNot);
#else
  if (!SyscallTrapAvailable(whyNot))
    return false;
  sigset_t sys;
  sigemptyset(&sys);
  sigaddset(&sys, SIGSYS);
  // This must precede the filter: the kernel ends the process if a seccomp trap finds SIGSYS
  // blocked, and under the filter this call would itself be trapped.
  pthread_sigmask(SIG_UNBLOCK, &sys, nullptr);

  // Jump counts are relative to the next instruction, so adding or removing a line means
  // recounting them. For getrusage, the matching architecture skips the first trap, the
  // rt_sigreturn test falls through, and the getrusage test skips 2 instructions (the exit test
  // and the trap) to reach ALLOW. The architecture is tested first because call numbers differ
  // between architectures.
  sock_filter filter[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, VHOST_AUDIT_ARCH, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigreturn, 3, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_getrusage, 2, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without new privileges the filter needs no capability. Both settings
  // apply to this thread only.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
  {
    // The || stops at the first failure, so errno belongs to the call that failed.
    if (whyNot)
      *whyNot = std::string("the kernel refused a seccomp filter: ") + std::strerror(errno);
    return false;
  }
  return true;
#endif
}

uint64_t TrappedSyscalls()
{
  return sTrapped.load(std::memory_order_relaxed);
}

long FirstTrappedSyscall()
{
  return sFirst.load(std::memory_order_relaxed);
}

void ResetTrappedSyscalls()
{
  sTrapped.store(0, std::memory_order_relaxed);
  sFirst.store(-1, std::memory_order_relaxed);
}

long VoluntaryContextSwitches()
{
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0)
    return -1;
  return usage.ru_nvcsw;
}

void EndTrappedThread()
{
  // The raw call ends just this thread, where the C library's exit would end the process.
  // Destructors of the thread's locals and thread-locals do not run.
  for (;;)
    syscall(SYS_exit, 0);
}

std::string SyscallName(long number)
{
  struct Name
  {
    long number;
    const char* name;
  };
  // Calls that some architectures lack, such as open on aarch64, sit under #ifdef so that the
  // table compiles there too.
  static const Name names[] = {
    {SYS_read, "read"},
    {SYS_write, "write"},
    {SYS_openat, "openat"},
    {SYS_close, "close"},
    {SYS_mmap, "mmap"},
    {SYS_munmap, "munmap"},
    {SYS_mprotect, "mprotect"},
    {SYS_madvise, "madvise"},
    {SYS_brk, "brk"},
    {SYS_futex, "futex"},
    {SYS_nanosleep, "nanosleep"},
    {SYS_clock_nanosleep, "clock_nanosleep"},
    {SYS_clock_gettime, "clock_gettime"},
    {SYS_sched_yield, "sched_yield"},
    {SYS_getpid, "getpid"},
    {SYS_gettid, "gettid"},
    {SYS_ioctl, "ioctl"},
    {SYS_ppoll, "ppoll"},
    {SYS_pselect6, "pselect6"},
    {SYS_rt_sigprocmask, "rt_sigprocmask"},
    {SYS_tgkill, "tgkill"},
    {SYS_writev, "writev"},
#ifdef SYS_open
    {SYS_open, "open"},
#endif
#ifdef SYS_poll
    {SYS_poll, "poll"},
#endif
#ifdef SYS_select
    {SYS_select, "select"},
#endif
  };
  for (const Name& n : names)
    if (n.number == number)
      return std::string(n.name) + " (" + std::to_string(number) + ")";
  return "system call " + std::to_string(number);
}

} // namespace vhost
