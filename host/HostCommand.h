#pragma once
// Subcommand registration. Each host/Cmd*.cpp registers its subcommand with
// a static object, so main.cpp never changes when a command is added:
//
//   namespace {
//   vhost::CommandRegistration reg{"editor", "Open the plug-in's editor",
//     [](CLI::App& sub) -> vhost::CommandRun {
//       auto opts = std::make_shared<Options>();
//       sub.add_option("bundle", opts->bundle, "Plug-in bundle")->required();
//       return [opts] { ...; return 0; };  // runs when the subcommand is chosen
//     }};
//   }
//
// A command reports a user's error by throwing vhost::HostError; main prints
// "velmora-host: error: MESSAGE" on one line and exits with status 1.
// Commands are listed in the order of their names.

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace vhost {

using CommandRun = std::function<int()>;
using CommandSetup = std::function<CommandRun(CLI::App&)>;

struct CommandInfo
{
  std::string name;
  std::string description;
  CommandSetup setup;
};

class CommandRegistration
{
public:
  CommandRegistration(std::string name, std::string description, CommandSetup setup);
};

// Every registered command, sorted by name.
std::vector<CommandInfo> RegisteredCommands();

} // namespace vhost
