// velmora-host state BUNDLE [--load FILE] [--set NAME=VALUE ...] [--save FILE]:
// shows the plug-in's saved state, field by field.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostBundle.h"
#include "cmd/Commands.h"
#include "HostError.h"
#include "HostInstance.h"
#include "HostParams.h"
#include "HostState.h"

namespace vhost {
namespace {

struct StateOptions
{
  std::string bundle;
  std::string load;
  std::vector<std::string> sets;
  std::string save;
};

template <class T>
T ReadAt(const std::vector<uint8_t>& data, size_t offset)
{
  T value{};
  if (offset + sizeof(T) <= data.size())
    std::memcpy(&value, data.data() + offset, sizeof(T));
  return value;
}

int RunState(const StateOptions& o)
{
  if (!o.save.empty())
    RequireWritableLocation(o.save, "state file");
  auto bundle = HostBundle::Load(o.bundle);
  std::vector<uint8_t> restoreData;
  if (!o.load.empty())
    restoreData = ReadStateFile(o.load);

  HostInstance instance(bundle, 2, 48000.0);
  if (!o.load.empty())
  {
    instance.LoadState(restoreData);
    std::printf("restored %s: %s\n", o.load.c_str(), DescribeRestore(instance, restoreData.size()).c_str());
  }
  for (const auto& assignment : o.sets)
  {
    const ParameterSetting setting = ParseAssignment(instance, assignment);
    instance.SetNormalized(*setting.parameter, setting.normalized);
  }

  const std::vector<uint8_t> state = instance.SaveState();
  std::printf("state chunk: %zu bytes\n%s", state.size(), HexDump(state).c_str());
  std::printf("editor width:  %d\n", ReadAt<int32_t>(state, 0));
  std::printf("editor height: %d\n", ReadAt<int32_t>(state, 4));
  std::printf("editor scale:  %g\n", static_cast<double>(ReadAt<float>(state, 8)));
  const auto& parameters = instance.Parameters();
  for (size_t i = 0; i < parameters.size(); ++i)
  {
    const HostParameter& parameter = parameters[i];
    const double value = ReadAt<double>(state, 12 + 8 * i);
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

CommandInfo StateCommand()
{
  return CommandInfo{"state", "Show the plug-in's saved state; restore, change and save it",
                        [](CLI::App& sub) -> CommandRun {
                          auto o = std::make_shared<StateOptions>();
                          sub.add_option("bundle", o->bundle, "Plug-in bundle (NAME.aaxplugin)")->required();
                          sub.add_option("--load", o->load, "Restore this state file first");
                          sub.add_option("--set", o->sets, "NAME=VALUE, after the restore; repeatable")->allow_extra_args(false);
                          sub.add_option("--save", o->save, "Write the resulting state to this file");
                          return [o] { return RunState(*o); };
                        }};
}

} // namespace vhost
