#pragma once
// IPluginBase: the plug-in's identity as the configuration record gives it,
// its preset slots, and the state hooks with the parameter serialisers.

#include "igraphics/IGEditorDelegate.h"
#include "iplug/IPlugStructs.h"
#include "wdl/ptrlist.h"
#include "wdl/wdlstring.h"

namespace iplug {

// A preset slot; this build only creates empty ones.
struct IPreset
{
  bool mInitialized = false;
  char mName[MAX_PRESET_NAME_LEN] = {};
  IByteChunk mChunk;
};

class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  IPluginBase(int nParams, int nPresets);
  ~IPluginBase() override;

  // The plug-in's whole state; the default is the parameters alone. Returns
  // false only if the state could not be written.
  virtual bool SerializeState(IByteChunk& chunk) const;
  // Restores from startPos; returns the position after the data read, or -1
  // when the chunk ended early.
  virtual int UnserializeState(const IByteChunk& chunk, int startPos);

  // Appends every parameter's value as a 64-bit float, in index order. Always true.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads one 64-bit float per parameter from startPos, in index order; each
  // value is step-rounded and limited and replaces the parameter's value in
  // one store. The first value that is not complete becomes 0.0 brought into
  // range and ends the reading; a NaN value restores the parameter's default.
  // With startPos -1 nothing is read. Then, always, the parameter reset runs.
  // Returns the position after the last value, or -1.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  const char* GetPluginName() const { return mPluginName.Get(); }
  const char* GetProductName() const { return mProductName.Get(); }
  const char* GetMfrName() const { return mMfrName.Get(); }
  const char* GetBundleID() const { return mBundleID.Get(); }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  // The packed version (major << 16 | minor << 8 | patch), or its parts.
  int GetPluginVersion() const { return mVersion; }
  void GetPluginVersion(int& major, int& minor, int& patch) const;
  bool DoesStateChunks() const { return mStateChunks; }
  bool DoesMIDIIn() const { return mDoesMIDIIn; }
  bool DoesMIDIOut() const { return mDoesMIDIOut; }
  bool IsInstrument() const { return mPlugType == 1; }
  bool HasUI() const { return mHasUI; }
  int NPresets() const { return mPresets.GetSize(); }
  const IPreset* GetPreset(int idx) const { return mPresets.Get(idx); }

protected:
  // Takes the identity from the configuration record (the texts are copied).
  void SetIdentity(const Config& config);

private:
  WDL_String mPluginName;
  WDL_String mProductName;
  WDL_String mMfrName;
  WDL_String mBundleID;
  int mUniqueID = 0;
  int mMfrID = 0;
  int mVersion = 0;
  bool mStateChunks = false;
  bool mDoesMIDIIn = false;
  bool mDoesMIDIOut = false;
  bool mDoesMPE = false;
  bool mHostResize = false;
  int mPlugType = 0;
  bool mHasUI = false;
  WDL_PtrList_DeleteOnDestroy<IPreset> mPresets;
};

} // namespace iplug
