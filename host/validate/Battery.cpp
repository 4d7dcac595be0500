// The battery: every check, in the order it runs.

#include "HostValidate.h"
#include "validate/Checks.h"

namespace vhost {

// The table is built on the first call and shared by reference after that. Its order is the
// running order, so entries with a common prefix need not be neighbours: audio.silence-floor comes
// long after audio.rates-and-block-sizes.
const std::vector<CheckDefinition>& ValidationChecks()
{
  using namespace checks;
  // The names are also what --check matches by substring, so "state." selects four entries, and
  // renaming one changes what a selection finds. A check declared in Checks.h runs only if it has
  // a row here.
  static const std::vector<CheckDefinition> battery = {
    {"bundle.load-unload-cold", CheckLoadCold},
    {"bundle.load-unload-warm", CheckLoadWarm},
    {"instances.many-at-once", CheckManyInstances},
    {"audio.rates-and-block-sizes", CheckRatesAndBlocks},
    {"automation.sub-block-changes", CheckSubBlockAutomation},
    {"automation.random-parameter-sets", CheckRandomSets},
    {"parameters.display-round-trip", CheckDisplayRoundTrip},
    {"sound.each-parameter-changes-it", CheckEachParameterChangesTheSound},
    {"sound.dry-ignores-the-others", CheckDryIgnoresTheOthers},
    {"state.round-trip", CheckStateRoundTrip},
    {"state.restore-sounds-as-set", CheckRestoreSoundsAsSet},
    {"state.malformed-chunks", CheckMalformedState},
    {"state.restore-while-rendering", CheckStateWhileRendering},
    {"realtime.no-allocation-or-lock", CheckRealTimeSafety},
    {"realtime.no-system-call-or-wait", CheckNoSystemCallOrWait},
    {"threads.parameter-changes-while-rendering", CheckParamThread},
    {"audio.silence-floor", CheckSilence},
    {"audio.non-finite-input", CheckNonFiniteInput},
    {"latency.impulse-delay", CheckLatency},
    {"editor.open-close-headless", CheckEditorOpenClose},
    {"editor.open-while-rendering", CheckEditorWhileRendering},
    {"editor.random-parameter-sets", CheckEditorRandomSets},
  };
  return battery;
}

} // namespace vhost
