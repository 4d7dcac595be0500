#pragma once
// A plug-in bundle loaded the way a host loads one: the module opened with
// dlopen, the entry points looked up, the host's services handed over at
// start-up and the effect description read through registration.

#include <memory>
#include <string>
#include <vector>

#include "aax/AAX_IEffectParameters.h"
#include "aax/AAX_PluginDefinition.h"
#include "aax/ACFAPI.h"
#include "iplug/IPlugAAX_RenderInfo.h"

namespace vhost {

class HostServices;

class HostBundle
{
public:
  // Opens the bundle folder (NAME.aaxplugin) or a module file directly and
  // registers it. Throws HostError naming the path and what went wrong.
  static std::shared_ptr<HostBundle> Load(const std::string& path);
  ~HostBundle();
  HostBundle(const HostBundle&) = delete;
  HostBundle& operator=(const HostBundle&) = delete;

  const std::string& Path() const { return mPath; }
  const std::string& ModulePath() const { return mModulePath; }
  // The metadata's identifier, "" for a module opened directly.
  const std::string& Identifier() const { return mIdentifier; }
  acfUInt64 SDKVersion() const { return mSDKVersion; }

  const AAX_SPluginRecord& Plugin() const;
  // The bundle's first effect (registration guarantees there is one).
  const AAX_SEffectRecord& Effect() const;
  // The component whose audio input and output have this many channels;
  // throws HostError when the effect has none.
  const AAX_SComponentRecord& ComponentForChannels(int channels) const;

  AAX_CreateEffectParametersProc CreateEffectParameters() const;
  // The slot-1 factory as registered (the editor's), or null.
  void* EffectGUIFactory() const;
  // The component's native render procedure.
  static iplug::AAX_CIPlugRenderProc RenderProc(const AAX_SComponentRecord& component);

  // Assertion reports and traces the bundle sent through the host services.
  std::vector<std::string> AssertionReports() const;
  std::vector<std::string> Traces() const;

private:
  HostBundle() = default;

  std::string mPath;
  std::string mModulePath;
  std::string mIdentifier;
  void* mHandle = nullptr;
  HostServices* mServices = nullptr;
  IACFPluginDefinition* mDefinition = nullptr;
  ACFShutdownProc mShutdown = nullptr;
  acfUInt64 mSDKVersion = 0;
};

// Channel count and input/output stem formats of a component.
int ComponentInputChannels(const AAX_SComponentRecord& component);
int ComponentOutputChannels(const AAX_SComponentRecord& component);
// "1234" text of a four-character code ('Vel1'); non-printable bytes as '?'.
std::string FourCCText(uint32_t code);

} // namespace vhost
