#pragma once
// Trapping the system calls of one thread. A seccomp filter on the calling
// thread alone refuses every system call it makes (with ENOSYS) and counts
// it, so code that must never enter the kernel, such as a plug-in's audio
// processing, can be run there and caught at the first call. Three calls
// stay allowed: rt_sigreturn (the end of the trap's own signal handler),
// getrusage (the thread reading its context switches) and exit (the thread
// ending).
//
// A filter cannot be removed: a trapped thread must end by EndTrappedThread,
// not by returning through the C library, whose thread exit makes calls of
// its own. Run it as a detached thread, and wait for it by a flag.
//
// The sanitizers' run-times make system calls of their own on any thread,
// so under them the trap reports itself unavailable.

#include <cstdint>
#include <string>

namespace vhost {

// True when this build and kernel can trap a thread's system calls;
// otherwise false with the reason. Installs the process's SIGSYS handler.
bool SyscallTrapAvailable(std::string* whyNot = nullptr);

// Puts the calling thread under the trap; false with the reason when the
// kernel refuses.
bool TrapThisThreadsSyscalls(std::string* whyNot = nullptr);

// Calls trapped since the last reset, on any trapped thread, and the number
// of the first of them (-1 for none).
uint64_t TrappedSyscalls();
long FirstTrappedSyscall();
void ResetTrappedSyscalls();

// The voluntary context switches of the calling thread so far.
long VoluntaryContextSwitches();

// Ends the calling (trapped) thread at once.
[[noreturn]] void EndTrappedThread();

// "write (1)", or "system call 999" for one this list does not name.
std::string SyscallName(long number);

} // namespace vhost
