// velmora-host validate BUNDLE [--seed N] [--strictness 1..10] [--check PART ...]
//   [--timeout SECONDS] [--json]:
// runs the validation battery against a bundle, one line per check and a
// summary; the exit status is 1 when a check fails.
//
// VELMORA_VALIDATE_SCALE (a number above 0, at most 1) scales the battery's
// counts down further, for slow builds such as the sanitizer trees.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostCliValidators.h"
#include "HostError.h"
#include "HostJson.h"
#include "HostValidate.h"
#include "cmd/Commands.h"

namespace vhost {
namespace {

struct Options
{
  std::string bundle;
  uint64_t seed = 1;
  int strictness = 10;
  std::vector<std::string> checks;
  bool json = false;
  bool inProcess = false;
  double timeoutSeconds = 600.0;
};

double CountScaleFromEnvironment()
{
  const char* text = std::getenv("VELMORA_VALIDATE_SCALE");
  if (!text || !*text)
    return 1.0;
  errno = 0;
  char* end = nullptr;
  const double scale = std::strtod(text, &end);
  if (errno != 0 || *end != '\0' || !(scale > 0.0 && scale <= 1.0))
    throw HostError(std::string("VELMORA_VALIDATE_SCALE must be a number above 0 and at most 1, not \"") + text + "\"");
  return scale;
}

int RunValidate(const Options& o)
{
  ValidateOptions options;
  options.bundle = o.bundle;
  options.seed = o.seed;
  options.strictness = o.strictness;
  options.countScale = CountScaleFromEnvironment();
  options.only = o.checks;
  options.isolate = !o.inProcess;
  options.timeoutSeconds = o.timeoutSeconds;

  int passed = 0, failed = 0, skipped = 0;
  auto onResult = [&](const CheckResult& r) {
    (r.outcome == CheckOutcome::Pass ? passed : r.outcome == CheckOutcome::Fail ? failed : skipped)++;
    if (o.json)
      return;
    std::printf("%s  %-42s %s (%.2f s)\n", OutcomeText(r.outcome), r.name.c_str(), r.detail.c_str(), r.seconds);
    std::fflush(stdout);
  };
  // A bundle that is refused is the user's error, said once, not a failure
  // of every check. One that crashes while it loads is a failure reported
  // as one: it loads in a child process first.
  std::vector<CheckResult> results;
  const CheckResult load = ProbeBundleLoad(options);
  if (load.outcome == CheckOutcome::Fail && !load.abnormal)
    throw HostError(load.detail);
  if (load.outcome == CheckOutcome::Fail)
  {
    results.push_back(load);
    onResult(load);
  }
  else
    results = RunValidation(options, onResult);
  if (results.empty())
    throw HostError("no check matches the --check selection");

  if (o.json)
  {
    JsonWriter json;
    json.BeginObject().String("bundle", o.bundle).Integer("seed", static_cast<int64_t>(o.seed));
    json.Integer("strictness", o.strictness).Number("countScale", options.countScale);
    json.BeginArray("checks");
    for (const auto& r : results)
      json.BeginObject()
        .String("name", r.name)
        .String("result", OutcomeText(r.outcome))
        .String("detail", r.detail)
        .Number("seconds", r.seconds)
        .EndObject();
    json.EndArray();
    json.Integer("passed", passed).Integer("failed", failed).Integer("skipped", skipped).EndObject();
    std::printf("%s\n", json.Text().c_str());
  }
  else
  {
    std::printf("validate: %zu checks, %d passed, %d failed, %d skipped (seed %llu, strictness %d", results.size(),
                passed, failed, skipped, static_cast<unsigned long long>(o.seed), o.strictness);
    if (options.countScale != 1.0)
      std::printf(", counts scaled by %g", options.countScale);
    std::printf(")\n");
  }
  return failed ? 1 : 0;
}

} // namespace

CommandInfo ValidateCommand()
{
  return CommandInfo{
    "validate", "Run the validation battery against a bundle", [](CLI::App& sub) -> CommandRun {
      auto o = std::make_shared<Options>();
      sub.add_option("bundle", o->bundle, "Plug-in bundle (NAME.aaxplugin) or module")->required();
      sub.add_option("--seed", o->seed, "Seed of the random cases (the same seed repeats the same run)")
        ->check(UnsignedNumber());
      sub.add_option("--strictness", o->strictness, "1 to 10: the share of the full counts to run (10 = all)")
        ->check(CLI::Range(1, 10));
      sub.add_option("--check", o->checks, "Run only the checks whose names contain this text (repeatable)")
        ->allow_extra_args(false)
        ->take_all();
      sub
        .add_option("--timeout", o->timeoutSeconds,
                    "Seconds each check may take before it counts as hung and fails (default 600)")
        ->check(PositiveFiniteNumber());
      sub.add_flag("--json", o->json, "Write the results as one JSON object");
      sub.add_flag("--in-process", o->inProcess,
                   "Run the checks in this process rather than one child process each (for debuggers)");
      return [o] { return RunValidate(*o); };
    }};
}

} // namespace vhost
