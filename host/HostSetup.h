#pragma once
// The start every command that runs an instance shares: load the bundle,
// create an instance, restore a state file into it, then apply the --set
// settings in order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HostBundle.h"
#include "HostInstance.h"

namespace vhost {

struct InstanceSetup
{
  std::string bundle;
  int channels = 2;
  double sampleRate = 48000.0;
  std::string loadState;         // none when empty
  std::vector<std::string> sets; // NAME=VALUE, applied after the restore
};

struct PreparedInstance
{
  std::shared_ptr<HostBundle> bundle;
  std::unique_ptr<HostInstance> instance;
  // What the restore brought back, in words (DescribeRestore); empty
  // without a state file.
  std::string restored;
};

// Throws HostError for a bundle that does not load, an unreadable state file
// and a bad setting. The state file is read completely before the instance
// is created.
PreparedInstance PrepareInstance(const InstanceSetup& setup);

} // namespace vhost
