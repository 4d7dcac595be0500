// velmora-host: a command-line host for plug-in bundles. Each subcommand
// lives in host/cmd/ and is listed here.

#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <string>

#include <CLI/CLI.hpp>

#include "HostError.h"
#include "cmd/Commands.h"

// Works in three stages: register the subcommands, parse, run the chosen one. A bad command line
// exits with 2, an exception in the other stages with 1, and otherwise the command's own result is
// the exit status.
int main(int argc, char** argv)
{
  CLI::App app{"velmora-host: loads a plug-in bundle the way a host does and runs audio through it"};
  app.require_subcommand(1);
  // Keyed by the subcommand's address, which stays valid because app owns the subcommands.
  std::map<const CLI::App*, vhost::CommandRun> runs;
  try
  {
    const vhost::CommandInfo commands[] = {
      vhost::DescribeCommand(), vhost::EditorCommand(),   vhost::ProcessCommand(),
      vhost::StateCommand(),    vhost::ValidateCommand(),
    };
    for (const auto& command : commands)
    {
      CLI::App* sub = app.add_subcommand(command.name, command.description);
      runs[sub] = command.setup(*sub);
    }
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "velmora-host: internal error: %s\n", e.what());
    return 1;
  }

  try
  {
    app.parse(argc, argv);
  }
  catch (const CLI::CallForHelp& e)
  {
    // CLI11 signals a help request by an exception derived from ParseError, so it must be caught
    // before ParseError or help would exit with 2.
    return app.exit(e);
  }
  catch (const CLI::CallForAllHelp& e)
  {
    return app.exit(e);
  }
  catch (const CLI::ParseError& e)
  {
    std::fprintf(stderr, "velmora-host: error: %s (see --help)\n", e.what());
    return 2;
  }

  try
  {
    // Exactly one subcommand is parsed, so the map's order by address does not matter.
    for (const auto& [sub, run] : runs)
      if (sub->parsed())
        return run();
  }
  catch (const vhost::HostError& e)
  {
    std::fprintf(stderr, "velmora-host: error: %s\n", e.what());
    return 1;
  }
  catch (const std::bad_alloc&)
  {
    std::fprintf(stderr, "velmora-host: error: out of memory\n");
    return 1;
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "velmora-host: error: %s\n", e.what());
    return 1;
  }
  return 1;
}
