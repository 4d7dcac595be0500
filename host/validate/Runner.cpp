/*
 * Runs the checks one after another and turns each into a CheckResult. With isolation on, RunCheck
 * forks a child for each check, so a crash or a hang costs that check and not the whole run. The
 * child sends a header line and the detail through a pipe; the parent reads until the pipe closes
 * or the time is up, reaps the child and only then judges the result. Without isolation, or when
 * no pipe or child can be had, the check runs in the calling process with no time limit.
 */
#include "HostValidate.h"

#include "HostBundle.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

namespace vhost {

// The first letters must stay distinct: RunCheck sends only that letter from the child to the
// parent.
const char* OutcomeText(CheckOutcome outcome)
{
  switch (outcome)
  {
    case CheckOutcome::Pass: return "PASS";
    case CheckOutcome::Skip: return "SKIP";
    default: return "FAIL";
  }
}

// Scales a check's full count: 500 at strictness 5 and a count scale of 1 gives 250. The floor of
// 1 keeps a check from passing without doing anything, as 30 × 0.1 × 0.1 would round to 0.
int CheckContext::Count(int full) const
{
  const double scaled = full * (std::clamp(mOptions.strictness, 1, 10) / 10.0) * mOptions.countScale;
  return std::max(1, static_cast<int>(std::lround(scaled)));
}

// An empty result means every sample is normal or zero. The message counts channels from 1 but
// samples from 0.
std::string FirstNonNormalSample(const float* const* channels, int nChannels, int nFrames)
{
  for (int c = 0; c < nChannels; ++c)
    for (int i = 0; i < nFrames; ++i)
    {
      const float x = channels[c][i];
      const int kind = std::fpclassify(x);
      if (kind == FP_NORMAL || kind == FP_ZERO)
        continue;
      char text[96];
      std::snprintf(text, sizeof text, "channel %d, sample %d: %s%g", c + 1, i,
                    kind == FP_SUBNORMAL ? "subnormal " : "", static_cast<double>(x));
      return text;
    }
  return {};
}

namespace {

using Clock = std::chrono::steady_clock;

// The skip handler stands before the general one so that a skipped check is not reported as
// failed.
CheckResult RunInProcess(const CheckDefinition& check, const ValidateOptions& options, uint64_t seed)
{
  CheckResult result;
  result.name = check.name;
  const auto start = Clock::now();
  try
  {
    CheckContext context(options, seed);
    result.detail = check.run(context);
    result.outcome = CheckOutcome::Pass;
  }
  catch (const CheckSkipped& e)
  {
    result.outcome = CheckOutcome::Skip;
    result.detail = e.what();
  }
  catch (const std::exception& e)
  {
    result.outcome = CheckOutcome::Fail;
    result.detail = e.what();
  }
  catch (...)
  {
    result.outcome = CheckOutcome::Fail;
    result.detail = "an unknown exception escaped";
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

// A write to a pipe may take only part of the text or be interrupted by a signal, so it continues
// from where it stopped.
bool WriteAll(int fd, const std::string& text)
{
  size_t done = 0;
  while (done < text.size())
  {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string SignalText(int sig)
{
  // The name comes without its prefix, or null for an unknown number: 11 becomes "signal 11
  // (SIGSEGV)" on Linux.
  const char* name = sigabbrev_np(sig);
  return std::string("signal ") + std::to_string(sig) + (name ? std::string(" (SIG") + name + ")" : "");
}

} // namespace

CheckResult RunCheck(const CheckDefinition& check, const ValidateOptions& options, uint64_t seed)
{
  if (!options.isolate)
    return RunInProcess(check, options, seed);

  int fds[2];
  if (pipe(fds) != 0)
    return RunInProcess(check, options, seed);
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0)
  {
    close(fds[0]);
    close(fds[1]);
    return RunInProcess(check, options, seed);
  }
  if (child == 0)
  {
    close(fds[0]);
    const CheckResult result = RunInProcess(check, options, seed);
    char header[64];
    // Sends for example "P 1.250000", a newline, then the detail. The parent splits at the first
    // newline, so the detail may hold more of them.
    std::snprintf(header, sizeof header, "%c %.6f\n", OutcomeText(result.outcome)[0], result.seconds);
    WriteAll(fds[1], header + result.detail);
    close(fds[1]);
    // Leaves without running the exit handlers inherited from the parent. The status is 0 even for
    // a failed check; any other status means the process itself went wrong.
    _exit(0);
  }

  // While the parent held its own write end open, read would not report the end of the data.
  close(fds[1]);
  std::string reply;
  char buf[4096];
  bool timedOut = false;
  for (;;)
  {
    const double left = options.timeoutSeconds - std::chrono::duration<double>(Clock::now() - start).count();
    if (left <= 0)
    {
      timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fds[0], &readable);
    // Waits at most a second at a time, then looks at the limit again: 5 s left waits 1 s, 0.4 s
    // left waits 400000 microseconds.
    timeval wait{static_cast<time_t>(std::min(left, 1.0)), 0};
    if (wait.tv_sec == 0)
      wait.tv_usec = static_cast<suseconds_t>(std::max(left, 0.001) * 1e6);
    const int ready = select(fds[0] + 1, &readable, nullptr, nullptr, &wait);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      continue;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    reply.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // Also collects a child killed for the timeout, which would otherwise remain as a zombie.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR)
  {
  }

  CheckResult result;
  result.name = check.name;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Stays set through every early return below and is cleared only once a complete header has
  // arrived.
  result.abnormal = true;
  if (timedOut)
  {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", options.timeoutSeconds);
    result.detail = std::string("did not finish within ") + limit + " s (--timeout)";
    return result;
  }
  if (WIFSIGNALED(status))
  {
    result.detail = "the check's process crashed with " + SignalText(WTERMSIG(status));
    return result;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
  {
    result.detail = "the check's process exited with status " + std::to_string(WEXITSTATUS(status));
    if (!reply.empty())
      result.detail += ": " + reply;
    return result;
  }
  const size_t newline = reply.find('\n');
  if (reply.empty() || newline == std::string::npos)
  {
    result.detail = "the check's process ended without a result";
    return result;
  }
  result.abnormal = false;
  result.outcome = reply[0] == 'P' ? CheckOutcome::Pass : reply[0] == 'S' ? CheckOutcome::Skip : CheckOutcome::Fail;
  // Skips the letter and the space; the child's own time replaces the parent's, which includes the
  // fork and the pipe.
  result.seconds = std::atof(reply.c_str() + 2);
  result.detail = reply.substr(newline + 1);
  return result;
}

// Loading goes through RunCheck like any check, so with isolation on a bundle that crashes while
// loading is reported instead of ending the host.
CheckResult ProbeBundleLoad(const ValidateOptions& options)
{
  const CheckDefinition load{"bundle.load", [](CheckContext& ctx) {
                               HostBundle::Load(ctx.Options().bundle);
                               return std::string("the bundle loads and registers");
                             }};
  CheckResult result = RunCheck(load, options, options.seed);
  if (result.abnormal)
    result.detail = "loading and registering the bundle: " + result.detail;
  return result;
}

std::vector<CheckResult> RunValidation(const ValidateOptions& options,
                                       const std::function<void(const CheckResult&)>& onResult)
{
  std::vector<CheckResult> results;
  const auto& checks = ValidationChecks();
  for (size_t i = 0; i < checks.size(); ++i)
  {
    const CheckDefinition& check = checks[i];
    if (!options.only.empty() && std::none_of(options.only.begin(), options.only.end(), [&](const std::string& part) {
          return check.name.find(part) != std::string::npos;
        }))
      continue;
    // Each check draws from a seed of its own, so selecting a subset of the
    // checks does not change what any one of them does.
    const uint64_t seed = options.seed * 0x9E3779B97F4A7C15ull + (i + 1) * 0xBF58476D1CE4E5B9ull;
    results.push_back(RunCheck(check, options, seed));
    if (onResult)
      onResult(results.back());
  }
  return results;
}

} // namespace vhost
