// velmora-host state BUNDLE [--load FILE] [--set NAME=VALUE ...] [--save FILE]:
// shows the plug-in's saved state, field by field.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HostInstance.h"
#include "HostParams.h"
#include "HostSafeFile.h"
#include "HostSetup.h"
#include "HostState.h"
#include "cmd/Commands.h"

namespace vhost {
namespace {

// Filled by CLI11 during the parse and read by RunState afterwards. An empty load or save means
// that option was not given.
struct StateOptions
{
  std::string bundle;
  std::string load;
  std::vector<std::string> sets;
  std::string save;
};

// Checks the file options first, then builds a stereo instance at 48 kHz with the load and the
// sets applied, and only then reads the state back from it.
int RunState(const StateOptions& o)
{
  // --load X --save X is fine: X is read completely before anything is written.
  RequireDistinctFiles({{"--load", o.load}, {"--save", o.save}}, {{"--load", "--save"}});
  // Comes before the bundle is loaded, so an exception about the target ends the command before
  // any plug-in code runs.
  if (!o.save.empty())
    OutputTarget(o.save, "state file");
  PreparedInstance prepared = PrepareInstance({o.bundle, 2, 48000.0, o.load, o.sets});
  HostInstance& instance = *prepared.instance;
  if (!o.load.empty())
    std::printf("restored %s: %s\n", o.load.c_str(), prepared.restored.c_str());

  // This one snapshot feeds the hex dump, the table and the saved file, so what is printed is what
  // gets written.
  const std::vector<uint8_t> state = instance.SaveState();
  std::printf("state chunk: %zu bytes\n%s", state.size(), HexDump(state).c_str());
  // If no editor part can be read from the chunk, the lines below show the defaults of EditorPart.
  const EditorPart editor = ReadEditorPart(state).value_or(EditorPart{});
  std::printf("editor width:  %d\n", editor.width);
  std::printf("editor height: %d\n", editor.height);
  std::printf("editor scale:  %g\n", static_cast<double>(editor.Scale()));
  const auto& parameters = instance.Parameters();
  for (size_t i = 0; i < parameters.size(); ++i)
  {
    const HostParameter& parameter = parameters[i];
    // Values are looked up by position: value i in the chunk belongs to parameter i.
    const double value = ReadSavedValue(state, i).value_or(0.0);
    const std::string text = DisplayTextFor(parameter, value);
    std::printf("%-14s value %-10g normalised %-10.6g shown as \"%s\"%s%s\n", parameter.name.c_str(), value,
                instance.Normalized(parameter), instance.HostDisplay(parameter).c_str(),
                text.empty() ? "" : ", in the editor ", text.empty() ? "" : ("\"" + text + "\"").c_str());
  }
  if (!o.save.empty())
  {
    WriteStateFile(o.save, state);
    std::printf("saved state to %s\n", o.save.c_str());
  }
  return 0;
}

} // namespace

// CLI11 keeps references to the option fields and writes them after this setup has returned. The
// returned lambda shares ownership of the struct, which keeps those references valid.
CommandInfo StateCommand()
{
  return CommandInfo{
    "state", "Show the plug-in's saved state; restore, change and save it", [](CLI::App& sub) -> CommandRun {
      auto o = std::make_shared<StateOptions>();
      sub.add_option("bundle", o->bundle, "Plug-in bundle (NAME.aaxplugin)")->required();
      sub.add_option("--load", o->load, "Restore this state file first");
      // Each --set takes one argument, so in "--set A=1 BUNDLE" the bundle is not swallowed as a
      // second setting.
      sub.add_option("--set", o->sets, "NAME=VALUE, after the restore; repeatable")->allow_extra_args(false);
      sub.add_option("--save", o->save,
                     "Write the resulting state to this file (written "
                     "completely or not at all; it may be the --load file)");
      return [o] { return RunState(*o); };
    }};
}

} // namespace vhost
