// The validation battery's own parts: the real-time counting, the sample
// classification, the isolation of checks, the count scaling and the
// command's errors.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>

#include "HostRtGuard.h"
#include "HostSyscallTrap.h"
#include "HostValidate.h"
#include "support/RunProgram.h"

namespace {

using vhost::CheckOutcome;

// Through volatile pointers, so the compiler cannot drop a paired allocation.
void* (*volatile gMalloc)(size_t) = std::malloc;
void (*volatile gFree)(void*) = std::free;
// The cast picks the one-argument form, since operator new and operator delete are overloaded and
// their bare addresses would be ambiguous.
void* (*volatile gNew)(std::size_t) = static_cast<void* (*)(std::size_t)>(&::operator new);
void (*volatile gDelete)(void*) noexcept = static_cast<void (*)(void*) noexcept>(&::operator delete);

// Makes the same calls before and inside a scope and compares the totals, so both a missed call
// and a call counted too early show up.
TEST(RtCounting, CountsAllocationsFreesAndLocksOnlyInsideAScope)
{
  std::string why;
  if (!vhost::RtCountingAvailable(&why))
    GTEST_SKIP() << why;

  // Counts left by earlier tests in the same process would otherwise spoil the zero expected
  // below.
  vhost::ResetRtCounts();
  gFree(gMalloc(32));
  std::mutex outside;
  outside.lock();
  outside.unlock();
  EXPECT_EQ(vhost::RtCountsSoFar().Total(), 0u) << "calls outside a scope are not counted";

  std::mutex m;
  {
    vhost::RtCountScope scope;
    gFree(gMalloc(32));
    gDelete(gNew(48));
    m.lock();
    m.unlock();
  }
  // Read after the scope has closed, so the counts must outlive it.
  const vhost::RtCounts counts = vhost::RtCountsSoFar();
  // malloc and operator new give one each: a new that gets its memory through malloc must not
  // count twice.
  EXPECT_EQ(counts.allocations, 2u);
  EXPECT_EQ(counts.frees, 2u);
  // Only taking the mutex counts; the unlock adds nothing.
  EXPECT_EQ(counts.locks, 1u);
  EXPECT_EQ(counts.Text(), "2 allocations, 2 frees, 1 lock");
}

TEST(RtCounting, AnotherThreadsCallsAreNotCountedInThisThreadsScope)
{
  std::string why;
  if (!vhost::RtCountingAvailable(&why))
    GTEST_SKIP() << why;

  // Handshake: this thread sets 1 once its scope is open, the other allocates and sets 2, and only
  // then does the scope close. The foreign malloc and free therefore surely fall within the
  // scope's lifetime.
  std::atomic<int> stage{0};
  // Started before the reset and the scope, because creating a thread may itself allocate on this
  // thread.
  std::thread other([&] {
    while (stage.load() != 1)
      std::this_thread::yield();
    gFree(gMalloc(64));
    stage.store(2);
  });
  vhost::ResetRtCounts();
  {
    vhost::RtCountScope scope;
    stage.store(1);
    // An empty spin rather than a yield, so this thread makes no library call of its own while it
    // is being counted.
    while (stage.load() != 2)
    {
    }
  }
  other.join();
  EXPECT_EQ(vhost::RtCountsSoFar().Total(), 0u);
}

// What a thread under the system-call trap saw of its calls.
struct TrappedCalls
{
  // Publishes the plain fields below: they are written before it is set and read only after it is
  // seen true.
  std::atomic<bool> done{false};
  // Stays false if the pipe or the trap could not be set up, which the test asserts before it
  // looks at the other fields.
  bool trapped = false;
  int writeErrno = 0;      // of a write to a pipe that is open
  bool brkRefused = false; // sbrk failed cleanly, the break unmoved
  long switches = -1;      // getrusage still answers
};

// Leaves through EndTrappedThread instead of returning a value, as the thread is still under the
// trap at that point.
void* RunTrappedCalls(void* arg)
{
  auto* calls = static_cast<TrappedCalls*>(arg);
  int fds[2] = {-1, -1};
  // The pipe has to come first, since creating it is a system call that the trap would refuse.
  if (pipe(fds) == 0 && vhost::TrapThisThreadsSyscalls())
  {
    calls->trapped = true;
    errno = 0;
    // One byte into an empty open pipe would normally succeed, so an error here comes from the
    // trap.
    if (write(fds[1], "x", 1) < 0)
      calls->writeErrno = errno;
    // Asks for 1 MiB more; sbrk reports failure as the pointer value -1.
    calls->brkRefused = sbrk(1 << 20) == reinterpret_cast<void*>(-1);
    calls->switches = vhost::VoluntaryContextSwitches();
  }
  // Must be the last use of calls: it lives on the test's stack and may be gone as soon as the
  // test sees the flag.
  calls->done.store(true);
  vhost::EndTrappedThread();
}

TEST(SyscallTrap, RefusesAndCountsTheCallsOfTheTrappedThreadOnly)
{
  std::string why;
  if (!vhost::SyscallTrapAvailable(&why))
    GTEST_SKIP() << why;
  // sbrk(0) only reports the break, so it can be compared after the refused request.
  const void* breakBefore = sbrk(0);
  vhost::ResetTrappedSyscalls();
  TrappedCalls calls;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, nullptr, RunTrappedCalls, &calls), 0);
  // A detached thread cannot be joined, which leaves the done flag as the only sign that its
  // results are ready.
  pthread_detach(thread);
  while (!calls.done.load())
    std::this_thread::yield(); // a system call here, on an untrapped thread
  ASSERT_TRUE(calls.trapped);
  EXPECT_EQ(calls.writeErrno, ENOSYS);
  EXPECT_TRUE(calls.brkRefused);
  EXPECT_EQ(sbrk(0), breakBefore);
  EXPECT_GE(calls.switches, 0);
  // The getrusage query of the trapped thread is not in this count either, although it ran under
  // the trap.
  EXPECT_EQ(vhost::TrappedSyscalls(), 2u) << "the write and the brk, nothing of this thread";
  // The write was made before the brk, so it is the one remembered as first.
  EXPECT_EQ(vhost::FirstTrappedSyscall(), SYS_write);
  EXPECT_EQ(vhost::SyscallName(SYS_write), "write (1)");
  // A number without a known name falls back to plain text.
  EXPECT_EQ(vhost::SyscallName(99999), "system call 99999");
}

TEST(FirstNonNormalSample, NamesTheFirstBadSampleOrNothing)
{
  struct Case
  {
    float value;
    const char* expected; // "" for a clean buffer
  };
  // Zeros of both signs and the smallest normal float pass, as does 1e-15, which is tiny but still
  // normal. The step below normal, NaN and both infinities are reported.
  const Case cases[] = {
    {0.0f, ""},
    {-0.0f, ""},
    {1e-15f, ""},
    {std::numeric_limits<float>::min(), ""},
    {std::numeric_limits<float>::denorm_min(), "channel 2, sample 3: subnormal 1.4013e-45"},
    {std::nanf(""), "channel 2, sample 3: nan"},
    {INFINITY, "channel 2, sample 3: inf"},
    {-INFINITY, "channel 2, sample 3: -inf"},
  };
  for (const auto& c : cases)
  {
    float left[5] = {0.5f, -0.5f, 0.25f, 1.0f, 0.0f};
    // The tested value sits in the second channel at index 3 and is reported as "channel 2, sample
    // 3": channels count from 1, samples from 0. Reading one sample too many would make the clean
    // cases fail on the NaN.
    float right[5] = {0.1f, 0.2f, 0.3f, c.value, std::nanf("")}; // the last one lies beyond n
    const float* channels[] = {left, right};
    EXPECT_EQ(vhost::FirstNonNormalSample(channels, 2, 4), c.expected) << c.value;
  }
}

// Runs a single function as a check named test.check with the fixed seed 7, which the tests can
// expect back in the result.
vhost::CheckResult RunOne(vhost::CheckFunction fn, bool isolate = true, double timeout = 60.0)
{
  vhost::ValidateOptions options;
  options.isolate = isolate;
  options.timeoutSeconds = timeout;
  return vhost::RunCheck({"test.check", std::move(fn)}, options, 7);
}

TEST(RunCheck, ReportsPassFailAndSkipFromTheCheck)
{
  // Outcome and detail must be the same whether the check runs isolated or directly in the caller.
  for (bool isolate : {true, false})
  {
    // The string a check returns becomes the detail of its pass.
    auto pass = RunOne([](vhost::CheckContext& ctx) { return "seed " + std::to_string(ctx.Seed()); }, isolate);
    EXPECT_EQ(pass.outcome, CheckOutcome::Pass);
    EXPECT_EQ(pass.detail, "seed 7");
    EXPECT_EQ(pass.name, "test.check");

    auto fail =
      RunOne([](vhost::CheckContext&) -> std::string { throw vhost::CheckFailure("block 3: output nan"); }, isolate);
    EXPECT_EQ(fail.outcome, CheckOutcome::Fail);
    EXPECT_EQ(fail.detail, "block 3: output nan");

    // An ordinary exception counts as a failure too, with its message as the detail.
    auto other = RunOne([](vhost::CheckContext&) -> std::string { throw std::runtime_error("cannot load"); }, isolate);
    EXPECT_EQ(other.outcome, CheckOutcome::Fail);
    EXPECT_EQ(other.detail, "cannot load");

    auto skip = RunOne([](vhost::CheckContext&) -> std::string { throw vhost::CheckSkipped("no editor"); }, isolate);
    EXPECT_EQ(skip.outcome, CheckOutcome::Skip);
    EXPECT_EQ(skip.detail, "no editor");
  }
}

TEST(RunCheck, ACrashOrAHangOfAnIsolatedCheckIsAFailureAndTheCallerCarriesOn)
{
  // Depends on the default isolation: SIGKILL cannot be caught, so raised in this process it would
  // end the whole test program.
  auto crash = RunOne([](vhost::CheckContext&) -> std::string {
    raise(SIGKILL);
    return "unreachable";
  });
  EXPECT_EQ(crash.outcome, CheckOutcome::Fail);
  EXPECT_NE(crash.detail.find("crashed with signal 9 (SIGKILL)"), std::string::npos) << crash.detail;

  // The check sleeps for 30 seconds against a limit of half a second, so it can end in time only
  // by being stopped.
  auto hang = RunOne(
    [](vhost::CheckContext&) -> std::string {
      sleep(30);
      return "unreachable";
    },
    true, 0.5);
  EXPECT_EQ(hang.outcome, CheckOutcome::Fail);
  EXPECT_NE(hang.detail.find("did not finish"), std::string::npos) << hang.detail;
  // Well below the 30 seconds of sleep, which shows the caller did not wait for the check, yet
  // with room for a slow machine.
  EXPECT_LT(hang.seconds, 10.0);
}

TEST(CheckContext, CountsScaleWithStrictnessAndTheEnvironmentFactorButStayAtLeastOne)
{
  struct Case
  {
    int strictness;
    double scale;
    int full;
    int expected;
  };
  // The count is full * strictness / 10 * scale. For {1, 0.25, 100} that is 2.5, expected as 3;
  // {10, 0.01, 20} gives 0.2 and is lifted to 1. Strictness 12 gives the same 100 as 10, so it is
  // capped there.
  const Case cases[] = {
    {10, 1.0, 100, 100}, {5, 1.0, 100, 50}, {1, 1.0, 100, 10}, {10, 0.25, 5000, 1250},
    {1, 0.25, 100, 3},   {1, 1.0, 4, 1},    {10, 0.01, 20, 1}, {12, 1.0, 100, 100},
  };
  for (const auto& c : cases)
  {
    vhost::ValidateOptions options;
    options.strictness = c.strictness;
    options.countScale = c.scale;
    vhost::CheckContext ctx(options, 1);
    EXPECT_EQ(ctx.Count(c.full), c.expected) << c.strictness << " " << c.scale << " " << c.full;
  }
}

TEST(CheckNames, AreUniqueAndCoverEveryAreaOfTheBattery)
{
  std::set<std::string> names;
  // insert reports false in second when the name is already present, so a duplicate fails with its
  // name.
  for (const auto& check : vhost::ValidationChecks())
    EXPECT_TRUE(names.insert(check.name).second) << check.name;
  // rfind from position 0 matches only at the start, so an area must be a prefix of some check's
  // name.
  for (const char* area : {"bundle.", "instances.", "audio.", "automation.", "parameters.", "sound.", "state.",
                           "realtime.", "threads.", "latency.", "editor."})
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(area, 0) == 0; }))
      << area;
}

// --- the command --------------------------------------------------------------

struct Outcome
{
  int status;
  std::string output; // stdout and stderr
};

// velmora-host validate with the arguments, and the environment variables
// given as NAME=VALUE.
Outcome RunHost(const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
{
  std::vector<std::string> argv{VELMORA_HOST_EXE, "validate"};
  argv.insert(argv.end(), args.begin(), args.end());
  velmora::test::ProgramOptions options;
  // Splits at the first '=', so a value may itself contain one: "VELMORA_VALIDATE_SCALE=2" becomes
  // that name and "2". Each setting needs an '=', or the whole text would serve as both name and
  // value.
  for (const std::string& setting : environment)
    options.env[setting.substr(0, setting.find('='))] = setting.substr(setting.find('=') + 1);
  const velmora::test::ProgramResult r = velmora::test::RunProgram(argv, options);
  return {r.status, r.Both()};
}

TEST(ValidateCommand, UserErrorsGetAClearMessageAndANonZeroExit)
{
  struct Case
  {
    std::vector<std::string> args;
    std::vector<std::string> environment;
    // In these cases 2 goes with an option value that is refused, 1 with a missing bundle, an
    // empty selection or a bad environment setting.
    int status;
    std::string message;
  };
  const std::string bundle = VELMORA_BUNDLE_PATH;
  const std::string badScale = "VELMORA_VALIDATE_SCALE must be a number above 0";
  // Strictness 0 and 11 are errors here, although CheckContext itself accepts 12 and caps it.
  const Case cases[] = {
    {{"/no/such/Velmora.aaxplugin"}, {}, 1, "no such bundle: /no/such/Velmora.aaxplugin"},
    {{bundle, "--strictness", "0"}, {}, 2, "--strictness"},
    {{bundle, "--strictness", "11"}, {}, 2, "--strictness"},
    {{bundle, "--seed", "many"}, {}, 2, "--seed"},
    {{bundle, "--seed", "-1"}, {}, 2, "--seed: the value -1 is not a whole number of 0 or more"},
    {{bundle, "--timeout", "0"}, {}, 2, "--timeout: the value 0 is not a finite number above 0"},
    {{bundle, "--timeout", "nan"}, {}, 2, "--timeout"},
    {{bundle, "--check", "no-such-check"}, {}, 1, "no check matches the --check selection"},
    {{bundle, "--check", "latency"}, {"VELMORA_VALIDATE_SCALE=2"}, 1, badScale},
    {{bundle, "--check", "latency"}, {"VELMORA_VALIDATE_SCALE=abc"}, 1, badScale},
  };
  for (const auto& c : cases)
  {
    const Outcome outcome = RunHost(c.args, c.environment);
    EXPECT_EQ(outcome.status, c.status) << c.args.back() << "\n" << outcome.output;
    // A substring search, so the message may stand among other output.
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.args.back() << "\n" << outcome.output;
  }
}

TEST(ValidateCommand, PrintsALinePerCheckAndASummaryOrOneJsonObject)
{
  const std::string bundle = VELMORA_BUNDLE_PATH;
  // Repeated --check options add up: the two prefixes together select the two checks counted in
  // the summary.
  const Outcome text =
    RunHost({bundle, "--check", "latency.", "--check", "parameters.", "--seed", "3", "--strictness", "2"});
  EXPECT_EQ(text.status, 0) << text.output;
  EXPECT_NE(text.output.find("PASS  latency.impulse-delay"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("PASS  parameters.display-round-trip"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("validate: 2 checks, 2 passed, 0 failed, 0 skipped (seed 3, strictness 2)"),
            std::string::npos)
    << text.output;

  // Output holds stdout and stderr together, so the match at position 0 below also requires that
  // nothing is printed ahead of the object.
  const Outcome json = RunHost({bundle, "--check", "latency.", "--json"});
  EXPECT_EQ(json.status, 0) << json.output;
  EXPECT_EQ(json.output.rfind("{\"bundle\":", 0), 0u) << json.output;
  EXPECT_NE(json.output.find("\"name\":\"latency.impulse-delay\",\"result\":\"PASS\""), std::string::npos)
    << json.output;
  EXPECT_NE(json.output.find("\"passed\":1,\"failed\":0,\"skipped\":0}"), std::string::npos) << json.output;
}

} // namespace
