/*
 * Carries a setup through to a finished instance; a HostError from any step leaves by exception,
 * so no half-prepared instance is returned.
 */
#include "HostSetup.h"

#include "HostParams.h"
#include "HostState.h"

namespace vhost {

PreparedInstance PrepareInstance(const InstanceSetup& setup)
{
  PreparedInstance prepared;
  prepared.bundle = HostBundle::Load(setup.bundle);
  std::vector<uint8_t> restoreData;
  if (!setup.loadState.empty())
    restoreData = ReadStateFile(setup.loadState);
  prepared.instance = std::make_unique<HostInstance>(prepared.bundle, setup.channels, setup.sampleRate);
  HostInstance& instance = *prepared.instance;
  if (!setup.loadState.empty())
  {
    instance.LoadState(restoreData);
    prepared.restored = DescribeRestore(instance, restoreData.size());
  }
  // Parsing needs the live instance, and coming after the restore lets a setting replace the value
  // the state file brought.
  for (const auto& assignment : setup.sets)
  {
    const ParameterSetting setting = ParseAssignment(instance, assignment);
    instance.SetNormalized(*setting.parameter, setting.normalized);
  }
  return prepared;
}

} // namespace vhost
