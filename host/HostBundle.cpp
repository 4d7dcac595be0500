/*
 * Loads a plug-in module, starts it, and keeps its registered description for the rest of the
 * host. Load runs in a fixed order: find the module, check it, open it, look up the entry points,
 * start it, register it. The destructor undoes whatever part of that was reached, in reverse. The
 * services object is shared with the module by reference count and collects its messages under a
 * lock. The remaining methods search the registered record, so references they return must not
 * outlive the bundle.
 */
#include "HostBundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "HostError.h"
#include "HostModuleFile.h"
#include "aax/AAX_Exception.h"
#include "aax/AAX_IACFHostServices.h"
#include "iplug/IPlugAAX_Bundle.h"

namespace vhost {

// The host's object handed to the bundle at start-up and registration: it
// answers for the host services and records what the bundle reports.
class HostServices final : public AAX_IACFHostServices
{
public:
  // Clears the output before checking the interface, so a refused caller gets null and not a stale
  // pointer.
  ACFRESULT QueryInterface(const acfIID& iid, void** ppOut) override
  {
    if (!ppOut)
      return ACF_E_POINTER;
    *ppOut = nullptr;
    if (!(iid == IID_IACFUnknown) && !(iid == IID_IAAXHostServicesV1))
      return ACF_E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the receiver gives back with
    // Release.
    AddRef();
    *ppOut = static_cast<AAX_IACFHostServices*>(this);
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return ++mRefs; }
  acfUInt32 Release() override
  {
    // The count is kept in a local because the object may be gone by the return. The atomic
    // decrement lets just one caller see zero.
    const acfUInt32 left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }

  AAX_Result HandleAssertFailure(const char* inFile, int32_t inLine, const char* inNote, int32_t) override
  {
    const std::string report =
      std::string(inFile ? inFile : "?") + ":" + std::to_string(inLine) + ": " + (inNote ? inNote : "");
    // The text is built before locking, so the mutex is held only for the append.
    std::lock_guard<std::mutex> lock(mMutex);
    mAsserts.push_back(report);
    return AAX_SUCCESS;
  }
  AAX_Result Trace(int32_t, const char* inMessage) override
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mTraces.emplace_back(inMessage ? inMessage : "");
    return AAX_SUCCESS;
  }

  // Returns a copy made under the lock, so the caller can walk it while the module adds more
  // reports.
  std::vector<std::string> Asserts() const
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAsserts;
  }
  std::vector<std::string> Traces() const
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mTraces;
  }

private:
  // Private, so outside code can end the object only through Release.
  ~HostServices() override = default;
  // Starts at 1 for the creator's reference, which HostBundle drops in its destructor.
  std::atomic<acfUInt32> mRefs{1};
  mutable std::mutex mMutex;
  std::vector<std::string> mAsserts;
  std::vector<std::string> mTraces;
};

namespace {

bool IsDirectory(const std::string& path)
{
  struct stat st
  {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
  struct stat st
  {};
  return stat(path.c_str(), &st) == 0;
}

// Proc appears only in the return type, so callers must name it explicitly. A null symbol counts
// as missing.
template <class Proc>
Proc LookUp(void* handle, const char* name, const std::string& path)
{
  dlerror();
  void* symbol = dlsym(handle, name);
  if (!symbol)
    throw HostError(path + ": not a plug-in bundle: it has no entry point " + name);
  return reinterpret_cast<Proc>(symbol);
}

} // namespace

std::shared_ptr<HostBundle> HostBundle::Load(const std::string& path)
{
  if (!Exists(path))
    throw HostError("no such bundle: " + path);

  // Plain new, since make_shared cannot reach the private constructor. From here on a throw
  // destroys the half-built bundle, and the destructor skips the members still null.
  std::shared_ptr<HostBundle> bundle(new HostBundle);
  bundle->mPath = path;
  if (IsDirectory(path))
  {
    const std::string info = path + "/Contents/" + iplug::kBundleInfoFile;
    if (!Exists(info))
      throw HostError(path + ": not a plug-in bundle: Contents/" + iplug::kBundleInfoFile + " is missing");
    bundle->mIdentifier = iplug::ReadBundleInfoValue(info, "identifier");
    const std::string executable = iplug::ReadBundleInfoValue(info, "executable");
    if (executable.empty())
      throw HostError(path + ": not a plug-in bundle: its metadata names no executable");
    bundle->mModulePath = path + "/Contents/" + executable;
    if (!Exists(bundle->mModulePath))
      throw HostError(path + ": the bundle's module " + bundle->mModulePath + " is missing");
  }
  else
    bundle->mModulePath = path;

  // Has to come before dlopen, which already runs the module's static constructors.
  RequireIntactModule(bundle->mModulePath, path);

  // dlopen searches the library path for a name without a slash.
  const std::string openPath =
    bundle->mModulePath.find('/') == std::string::npos ? "./" + bundle->mModulePath : bundle->mModulePath;
  // RTLD_NOW makes an unresolved function fail here with a message instead of at its first call.
  // RTLD_LOCAL keeps the module's symbols from resolving references in modules loaded later.
  bundle->mHandle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!bundle->mHandle)
  {
    // dlerror clears its message once read, so it is called once and kept.
    const char* why = dlerror();
    throw HostError(path + ": cannot load the plug-in module: " + (why ? why : "unknown reason"));
  }

  auto registerPlugin = LookUp<ACFRegisterPluginProc>(bundle->mHandle, "ACFRegisterPlugin", path);
  // These three are looked up only to prove they exist; a module lacking one is refused before any
  // entry point is called.
  LookUp<ACFRegisterComponentProc>(bundle->mHandle, "ACFRegisterComponent", path);
  LookUp<ACFGetClassFactoryProc>(bundle->mHandle, "ACFGetClassFactory", path);
  LookUp<ACFCanUnloadNowProc>(bundle->mHandle, "ACFCanUnloadNow", path);
  auto startup = LookUp<ACFStartupProc>(bundle->mHandle, "ACFStartup", path);
  auto shutdown = LookUp<ACFShutdownProc>(bundle->mHandle, "ACFShutdown", path);
  auto sdkVersion = LookUp<ACFGetSDKVersionProc>(bundle->mHandle, "ACFGetSDKVersion", path);

  bundle->mServices = new HostServices;
  const ACFRESULT started = startup(bundle->mServices);
  if (started != ACF_OK)
    throw HostError(path + ": the bundle failed to start (result " + std::to_string(started) + ")");
  // Set only after a successful start, so the destructor never shuts down a module that did not
  // start.
  bundle->mShutdown = shutdown;
  sdkVersion(&bundle->mSDKVersion);

  const ACFRESULT registered = registerPlugin(bundle->mServices, &bundle->mDefinition);
  if (registered != ACF_OK || !bundle->mDefinition)
    throw HostError(path + ": the bundle's registration failed: " + AAX::ResultText(registered));
  // Effect() takes the front of this list, which would be undefined on an empty one.
  if (bundle->mDefinition->GetPluginRecord().mEffects.empty())
    throw HostError(path + ": the bundle describes no effect");
  return bundle;
}

// The order matters. The definition's code lives in the module, so it is released before shutdown;
// shutdown still receives the services, so they are released after it; dlclose comes last because
// the earlier calls may run module code.
HostBundle::~HostBundle()
{
  if (mDefinition)
    mDefinition->Release();
  if (mShutdown)
    mShutdown(mServices);
  if (mServices)
    mServices->Release();
  if (mHandle)
    dlclose(mHandle);
}

const AAX_SPluginRecord& HostBundle::Plugin() const
{
  return mDefinition->GetPluginRecord();
}

const AAX_SEffectRecord& HostBundle::Effect() const
{
  return Plugin().mEffects.front();
}

// Both sides must match: a component with 1 input and 2 output channels serves neither a request
// for 1 nor one for 2. The first match wins.
const AAX_SComponentRecord& HostBundle::ComponentForChannels(int channels) const
{
  for (const auto& component : Effect().mComponents)
    if (ComponentInputChannels(component) == channels && ComponentOutputChannels(component) == channels)
      return component;
  throw HostError("the plug-in has no " + std::to_string(channels) + "-" + std::to_string(channels) +
                  " configuration (it takes mono or stereo audio)");
}

AAX_CreateEffectParametersProc HostBundle::CreateEffectParameters() const
{
  void* proc = Effect().ProcPtr(kAAX_ProcPtrID_Create_EffectParameters);
  if (!proc)
    throw HostError(mPath + ": the effect registers no effect-parameters factory");
  return reinterpret_cast<AAX_CreateEffectParametersProc>(proc);
}

// Null is a valid answer here, unlike for the parameters factory; HostEditor turns it into an
// error.
void* HostBundle::EffectGUIFactory() const
{
  return Effect().ProcPtr(kAAX_ProcPtrID_Create_EffectGUI);
}

iplug::AAX_CIPlugRenderProc HostBundle::RenderProc(const AAX_SComponentRecord& component)
{
  // Takes the first entry that has a native procedure and passes over those without one.
  for (const auto& proc : component.mProcessProcs)
    if (proc.mNativeProc)
      return reinterpret_cast<iplug::AAX_CIPlugRenderProc>(proc.mNativeProc);
  throw HostError("the component registers no native render procedure");
}

std::vector<std::string> HostBundle::AssertionReports() const
{
  return mServices ? mServices->Asserts() : std::vector<std::string>{};
}

std::vector<std::string> HostBundle::Traces() const
{
  return mServices ? mServices->Traces() : std::vector<std::string>{};
}

namespace {
// The first process procedure that carries the property decides. Without one the result is 0,
// which matches neither mono nor stereo.
int StemChannels(const AAX_SComponentRecord& component, AAX_EProperty property)
{
  for (const auto& proc : component.mProcessProcs)
  {
    AAX_CPropertyValue value = 0;
    if (proc.Property(property, &value))
      return AAX_STEM_FORMAT_CHANNEL_COUNT(static_cast<uint32_t>(value));
  }
  return 0;
}
} // namespace

int ComponentInputChannels(const AAX_SComponentRecord& component)
{
  return StemChannels(component, AAX_eProperty_InputStemFormat);
}

int ComponentOutputChannels(const AAX_SComponentRecord& component)
{
  return StemChannels(component, AAX_eProperty_OutputStemFormat);
}

std::string FourCCText(uint32_t code)
{
  std::string text;
  // Goes from the high byte down, so 0x56656C31 gives 0x56, 0x65, 0x6C, 0x31, or "Vel1". A byte
  // above 127 becomes '?' whether char is signed or not.
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

} // namespace vhost
