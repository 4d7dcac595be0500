/*
 * Implements the collection, descriptor, component, property map and host services as recorders
 * for registration code to run against. The collection owns one call log and one fault table and
 * passes both by reference to everything created beneath it, so calls at all levels form a single
 * sequence. An operation that can fail logs itself and then asks the fault table for its result,
 * so failed attempts appear in the log too. Parents own the objects they hand out, and the raw
 * pointers stay valid as long as the collection lives. The host services stand apart and keep
 * their own records.
 */
#pragma once
// A collection that records every call the registration makes, in order, and
// can be told to fail or throw at a chosen call.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "aax/AAX_IACFHostServices.h"
#include "aax/AAX_ICollection.h"

namespace regtest {

// Every call as "Operation" or "Operation(argument)", in call order.
using CallLog = std::vector<std::string>;

// Makes the n-th call (1-based) of an operation return a result or throw.
struct Fault
{
  Fault(std::string op, int call, AAX_Result r, std::function<void()> raiser = {})
    : operation(std::move(op)), onCall(call), result(r), raise(std::move(raiser))
  {
  }
  // The bare operation name, without the argument the log adds: "AddName", not "AddName(Velmora)".
  // It is compared as text, so a name that no operation passes to Hit never fires.
  std::string operation;
  // Counted across all objects that share the fault table, so the third AddProperty may fall on a
  // second property map.
  int onCall;
  AAX_Result result;
  std::function<void()> raise; // when set, called instead of returning result
};

class Faults
{
public:
  void Add(Fault fault) { mFaults.push_back(std::move(fault)); }
  // The result for this call of the operation (0 when no fault matches).
  AAX_Result Hit(const std::string& operation)
  {
    // A missing entry starts at zero, which makes the first call number 1. Calls are counted even
    // when no fault matches, and if several faults match, the first one added wins.
    const int call = ++mCalls[operation];
    for (const auto& fault : mFaults)
      if (fault.operation == operation && fault.onCall == call)
      {
        // The function is expected to throw. If it returns normally, the result below is still
        // used.
        if (fault.raise)
          fault.raise();
        return fault.result;
      }
    return AAX_SUCCESS;
  }

private:
  std::vector<Fault> mFaults;
  std::map<std::string, int> mCalls;
};

struct RecordedNode
{
  explicit RecordedNode(std::string k, std::string n = {}, uint32_t format = 0)
    : kind(std::move(k)), name(std::move(n)), stemFormat(format)
  {
  }
  std::string kind;
  std::string name;
  uint32_t stemFormat;
  // Stays -1 until AddMIDINode stores a type, which tells a MIDI node apart from the other kinds.
  int32_t midiType = -1;
  uint32_t mask = 0;
  uint32_t meters = 0;
};

class RecordingPropertyMap : public AAX_IPropertyMap
{
public:
  RecordingPropertyMap(CallLog& log, Faults& faults) : mLog(log), mFaults(faults) {}
  AAX_Result AddProperty(AAX_EProperty id, AAX_CPropertyValue value) override
  {
    mLog.push_back("AddProperty(" + std::to_string(id) + ")");
    const AAX_Result r = mFaults.Hit("AddProperty");
    // A failed call leaves the map as it was, while the log still shows the attempt.
    if (r == AAX_SUCCESS)
      properties[id] = value;
    return r;
  }
  bool GetProperty(AAX_EProperty id, AAX_CPropertyValue* value) const override
  {
    // Lookups are not logged, so a test can inspect a map without disturbing the call order. The
    // output is left untouched when the property is absent.
    auto it = properties.find(id);
    if (it == properties.end())
      return false;
    *value = it->second;
    return true;
  }
  AAX_Result RemoveProperty(AAX_EProperty id) override
  {
    properties.erase(id);
    return AAX_SUCCESS;
  }

  std::map<int32_t, AAX_CPropertyValue> properties;

private:
  CallLog& mLog;
  Faults& mFaults;
};

class RecordingComponent : public AAX_IComponentDescriptor
{
public:
  RecordingComponent(CallLog& log, Faults& faults) : mLog(log), mFaults(faults) {}

  AAX_Result Clear() override { return Note("Clear"); }
  // Field indices are dropped here and in the other Add calls; the order of the nodes is what
  // records the order of registration.
  AAX_Result AddAudioIn(AAX_CFieldIndex) override { return AddNode("AudioIn", RecordedNode("AudioIn")); }
  AAX_Result AddAudioOut(AAX_CFieldIndex) override { return AddNode("AudioOut", RecordedNode("AudioOut")); }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex) override
  {
    return AddNode("AudioBufferLength", RecordedNode("AudioBufferLength"));
  }
  AAX_Result AddSideChainIn(AAX_CFieldIndex) override { return AddNode("SideChainIn", RecordedNode("SideChainIn")); }
  // The name must not be null, because a std::string is built from it.
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex, int32_t format, const char* name) override
  {
    return AddNode("AuxOutputStem", RecordedNode("AuxOutputStem", name, static_cast<uint32_t>(format)));
  }
  AAX_Result AddMeters(AAX_CFieldIndex, const AAX_CTypeID*, uint32_t count) override
  {
    RecordedNode node("Meters");
    node.meters = count;
    return AddNode("Meters", node);
  }
  AAX_Result AddMIDINode(AAX_CFieldIndex, AAX_EMIDINodeType type, const char* name, uint32_t mask) override
  {
    RecordedNode node("MIDINode", name);
    node.midiType = type;
    node.mask = mask;
    return AddNode("MIDINode", node);
  }
  AAX_Result AddPrivateData(AAX_CFieldIndex, int32_t, int32_t) override { return Note("AddPrivateData"); }
  AAX_IPropertyMap* NewPropertyMap() override
  {
    mLog.push_back("NewPropertyMap");
    // Each map is allocated on its own, so the returned pointer survives later growth of the
    // vector. This call is logged but cannot be made to fail.
    maps.push_back(std::make_unique<RecordingPropertyMap>(mLog, mFaults));
    return maps.back().get();
  }
  AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override
  {
    const AAX_Result r = Note("AddProcessProc_Native");
    if (r == AAX_SUCCESS)
    {
      renderProc = proc;
      // Takes a copy at registration time, so later edits to the map do not show here, and a
      // second successful call replaces the first. The cast requires a map made by this header's
      // NewPropertyMap.
      registered = static_cast<RecordingPropertyMap*>(properties)->properties;
    }
    return r;
  }

  std::vector<RecordedNode> nodes;
  std::vector<std::unique_ptr<RecordingPropertyMap>> maps;
  std::map<int32_t, AAX_CPropertyValue> registered; // properties given with the render procedure
  AAX_CProcessProc renderProc = nullptr;

private:
  AAX_Result Note(const std::string& operation)
  {
    mLog.push_back(operation);
    return mFaults.Hit(operation);
  }
  AAX_Result AddNode(const std::string& operation, RecordedNode node)
  {
    // The prefix completes the name used for both log and faults: "AudioIn" is matched as
    // "AddAudioIn".
    const AAX_Result r = Note("Add" + operation);
    if (r == AAX_SUCCESS)
      nodes.push_back(std::move(node));
    return r;
  }
  CallLog& mLog;
  Faults& mFaults;
};

class RecordingDescriptor : public AAX_IEffectDescriptor
{
public:
  RecordingDescriptor(CallLog& log, Faults& faults) : mLog(log), mFaults(faults) {}

  AAX_IComponentDescriptor* NewComponentDescriptor() override
  {
    mLog.push_back("NewComponentDescriptor");
    // Any non-zero fault result turns into a null pointer, and the code itself is not passed on.
    if (mFaults.Hit("NewComponentDescriptor") != AAX_SUCCESS)
      return nullptr;
    made.push_back(std::make_unique<RecordingComponent>(mLog, mFaults));
    return made.back().get();
  }
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override
  {
    mLog.push_back("AddComponent");
    const AAX_Result r = mFaults.Hit("AddComponent");
    // Only accepted components are listed here, while made keeps every one created. These pointers
    // do not own anything.
    if (r == AAX_SUCCESS)
      components.push_back(static_cast<RecordingComponent*>(component));
    return r;
  }
  AAX_Result AddName(const char* name) override
  {
    mLog.push_back(std::string("AddName(") + name + ")");
    const AAX_Result r = mFaults.Hit("AddName");
    // Kept even when the call reports an error, unlike a refused component. A fault that throws
    // leaves before this line.
    names.emplace_back(name);
    return r;
  }
  AAX_Result AddCategory(uint32_t category) override
  {
    mLog.push_back("AddCategory(" + std::to_string(category) + ")");
    // Stored before the fault is consulted, so the category remains even if the call fails or
    // throws. AddProcPtr does the same, and there a repeated id replaces the earlier pointer.
    categories.push_back(category);
    return mFaults.Hit("AddCategory");
  }
  AAX_Result AddProcPtr(void* proc, AAX_CProcPtrID id) override
  {
    mLog.push_back("AddProcPtr(" + std::to_string(id) + ")");
    procs[id] = proc;
    return mFaults.Hit("AddProcPtr");
  }
  AAX_IPropertyMap* NewPropertyMap() override
  {
    // The prefix separates this from a component's map in the log. The AddProperty entries of both
    // kinds look alike and share one call count.
    mLog.push_back("Effect.NewPropertyMap");
    maps.push_back(std::make_unique<RecordingPropertyMap>(mLog, mFaults));
    return maps.back().get();
  }
  AAX_Result SetProperties(AAX_IPropertyMap*) override
  {
    mLog.push_back("SetProperties");
    return mFaults.Hit("SetProperties");
  }

  std::vector<std::unique_ptr<RecordingComponent>> made;
  std::vector<RecordingComponent*> components; // added, in order
  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  std::map<int32_t, void*> procs;
  std::vector<std::unique_ptr<RecordingPropertyMap>> maps;

private:
  CallLog& mLog;
  Faults& mFaults;
};

class RecordingCollection : public AAX_ICollection
{
public:
  AAX_IEffectDescriptor* NewDescriptor() override
  {
    log.push_back("NewDescriptor");
    if (faults.Hit("NewDescriptor") != AAX_SUCCESS)
      return nullptr;
    descriptors.push_back(std::make_unique<RecordingDescriptor>(log, faults));
    return descriptors.back().get();
  }
  AAX_Result AddEffect(const char* id, AAX_IEffectDescriptor* descriptor) override
  {
    log.push_back(std::string("AddEffect(") + id + ")");
    const AAX_Result r = faults.Hit("AddEffect");
    // A refused effect is missing from this list but stays in the log, and its descriptor stays
    // owned by descriptors.
    if (r == AAX_SUCCESS)
      effects.push_back({id, static_cast<RecordingDescriptor*>(descriptor)});
    return r;
  }
  AAX_Result SetManufacturerName(const char* name) override
  {
    // The name is kept nowhere but in the log, as are the package names and the version.
    log.push_back(std::string("SetManufacturerName(") + name + ")");
    return faults.Hit("SetManufacturerName");
  }
  AAX_Result AddPackageName(const char* name) override
  {
    log.push_back(std::string("AddPackageName(") + name + ")");
    return faults.Hit("AddPackageName");
  }
  AAX_Result SetPackageVersion(uint32_t version) override
  {
    log.push_back("SetPackageVersion(" + std::to_string(version) + ")");
    return faults.Hit("SetPackageVersion");
  }

  // Throws std::out_of_range if no descriptor has been created yet.
  RecordingDescriptor& Descriptor() { return *descriptors.at(0); }

  // Log and faults are declared before the descriptors, which hold references to them, so they are
  // destroyed last.
  CallLog log;
  Faults faults;
  std::vector<std::unique_ptr<RecordingDescriptor>> descriptors;
  std::vector<std::pair<std::string, RecordingDescriptor*>> effects;
};

// Host services that record assertion reports and traces; installed for a
// test's lifetime through the SDK's start-up entry.
class RecordingHostServices final : public AAX_IACFHostServices
{
public:
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override
  {
    if (!(iid == IID_IAAXHostServicesV1) && !(iid == IID_IACFUnknown))
      return ACF_E_NOINTERFACE;
    // A successful query gives the caller a reference that it has to release; balanced use brings
    // refs back to its initial 1.
    ++refs;
    *out = static_cast<AAX_IACFHostServices*>(this);
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return ++refs; }
  // Reaching zero deletes nothing: the count only records balance, and the owner of the object
  // decides its lifetime.
  acfUInt32 Release() override { return --refs; }
  AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) override
  {
    asserts.push_back(std::string(file) + ":" + std::to_string(line) + ":" + note + ":" + std::to_string(flags));
    // The line number is also stored by itself, so a test can compare it without taking the joined
    // text apart.
    lines.push_back(line);
    return AAX_SUCCESS;
  }
  AAX_Result Trace(int32_t, const char* message) override
  {
    // Throws before the message is stored, so a failed trace leaves no entry.
    if (throwOnTrace)
      throw std::runtime_error("trace sink failed");
    traces.emplace_back(message);
    return AAX_SUCCESS;
  }

  int refs = 1;
  bool throwOnTrace = false;
  std::vector<std::string> asserts;
  std::vector<int32_t> lines;
  std::vector<std::string> traces;
};

} // namespace regtest
