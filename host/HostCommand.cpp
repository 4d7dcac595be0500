/*
 * Collects subcommands from static objects during start-up and hands out a sorted copy.
 */
#include "HostCommand.h"

#include <algorithm>

namespace vhost {

namespace {
std::vector<CommandInfo>& Registry()
{
  // Created on first use, so registrations from other files work whatever order their static
  // objects are constructed in.
  static std::vector<CommandInfo> commands;
  return commands;
}
} // namespace

CommandRegistration::CommandRegistration(std::string name, std::string description, CommandSetup setup)
{
  Registry().push_back({std::move(name), std::move(description), std::move(setup)});
}

std::vector<CommandInfo> RegisteredCommands()
{
  std::vector<CommandInfo> commands = Registry();
  // Sorting makes the list independent of that construction order.
  std::sort(commands.begin(), commands.end(),
            [](const CommandInfo& a, const CommandInfo& b) { return a.name < b.name; });
  return commands;
}

} // namespace vhost
