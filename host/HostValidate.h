#pragma once
// The validation battery: checks that a bundle holds up the way the
// established plug-in validators test plug-ins (loading, many instances,
// audio at every rate and block size, automation, state, real-time safety,
// threads, silence, non-finite input, latency, the editor).
//
// Each check runs in a child process of its own by default, so a check that
// crashes or hangs is reported as a failure and the rest still run.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vhost {

struct ValidateOptions
{
  std::string bundle;
  uint64_t seed = 1;
  int strictness = 10;           // 1..10: the share of the full counts (10 = all)
  double countScale = 1.0;       // a further factor on the counts, from VELMORA_VALIDATE_SCALE
  std::vector<std::string> only; // run only the checks whose names contain one of these
  bool isolate = true;           // one child process per check
  double timeoutSeconds = 600.0;
};

enum class CheckOutcome
{
  Pass,
  Fail,
  Skip
};

const char* OutcomeText(CheckOutcome outcome); // "PASS", "FAIL", "SKIP"

struct CheckResult
{
  std::string name;
  CheckOutcome outcome = CheckOutcome::Fail;
  std::string detail; // what was done (PASS), the reason (FAIL, SKIP)
  double seconds = 0.0;
  // The check did not end by itself: its process crashed, hung past the
  // timeout or ended without a result.
  bool abnormal = false;
};

// What a check is handed: the options, a seed of its own and the counts.
class CheckContext
{
public:
  CheckContext(const ValidateOptions& options, uint64_t seed) : mOptions(options), mSeed(seed) {}
  const ValidateOptions& Options() const { return mOptions; }
  uint64_t Seed() const { return mSeed; }
  // A full-strictness count scaled down by strictness and countScale, at least 1.
  int Count(int full) const;

private:
  const ValidateOptions& mOptions;
  uint64_t mSeed;
};

// A check returns the detail of a pass, or throws CheckFailure / CheckSkipped
// (any other exception also counts as a failure, with its message).
using CheckFunction = std::function<std::string(CheckContext&)>;

struct CheckFailure : std::runtime_error
{
  using std::runtime_error::runtime_error;
};
struct CheckSkipped : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

struct CheckDefinition
{
  std::string name;
  CheckFunction run;
};

// The battery, in the order it runs.
const std::vector<CheckDefinition>& ValidationChecks();

// Runs one check, in a child process when isolate is set: a crash, a hang
// beyond the timeout or an escaped exception becomes a failure.
CheckResult RunCheck(const CheckDefinition& check, const ValidateOptions& options, uint64_t seed);

// Loads the bundle once, as the checks will, in a child process when isolate
// is set: a bundle that crashes or hangs while it loads and registers is an
// abnormal failure ("bundle.load"), one that is refused a plain failure
// with the reason.
CheckResult ProbeBundleLoad(const ValidateOptions& options);

// Runs every selected check, reporting each result as it arrives.
std::vector<CheckResult> RunValidation(const ValidateOptions& options,
                                       const std::function<void(const CheckResult&)>& onResult);

// The first NaN, infinity or subnormal among n samples of each channel, as
// "channel 1, sample 17: nan", or "" when every sample is a normal number or zero.
std::string FirstNonNormalSample(const float* const* channels, int nChannels, int nFrames);

} // namespace vhost
