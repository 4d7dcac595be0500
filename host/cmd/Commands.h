#pragma once
// The host's subcommands. Each lives in its own file (host/cmd/CmdNAME.cpp)
// and is listed once, explicitly, in main.cpp. A command's setup adds its
// options to the CLI11 subcommand and returns the function that runs it.
//
// A command reports a user's error by throwing vhost::HostError; main prints
// "velmora-host: error: MESSAGE" on one line and exits with status 1.

#include <functional>
#include <string>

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

CommandInfo DescribeCommand();
CommandInfo EditorCommand();
CommandInfo ProcessCommand();
CommandInfo StateCommand();
CommandInfo ValidateCommand();

} // namespace vhost
