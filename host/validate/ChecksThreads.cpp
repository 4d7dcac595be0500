// Checks of an instance driven from several threads at once.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostParams.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

namespace vhost::checks {

std::string CheckParamThread(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  // The plug-in's own parameters only: while the host's master bypass is on
  // the plug-in does not process, and a second thread that left it on for a
  // scheduling slice could let most blocks render without the race this
  // check is for.
  const std::vector<std::string> ids = PluginParameterIDs(instance);
  const int blocks = ctx.Count(500);
  long long changes = 0;
  const int rendered = RenderWhile(instance, rng(), blocks, [&](const RenderProgress& audio) {
    Rng local(ctx.Seed() ^ 0xC0FFEE);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<size_t> which(0, ids.size() - 1);
    // At least the blocks and a good number of changes: audio renders until this ends.
    while (audio.Blocks() < blocks || changes < 2000)
    {
      const AAX_Result result = instance.Interface()->UpdateParameterNormalizedValue(
        ids[which(local)].c_str(), unit(local), AAX_eUpdateSource_Parameter);
      if (result != AAX_SUCCESS)
        throw CheckFailure("a parameter change from the second thread failed with " + std::to_string(result));
      ++changes;
    }
  });
  RequireSaneState(instance, "after the changes");
  RequireCleanAudio(instance, rng, "after the changes");
  return std::to_string(changes) + " parameter changes from a second thread while " + std::to_string(rendered) +
         " blocks of 32 frames rendered";
}

} // namespace vhost::checks
