#pragma once
// The plug-in definition a bundle hands the host after registration: plain
// records of everything the effect description said, in the order it said
// it. The host reads them; the bundle owns them until the definition's last
// Release.

#include <cstdint>
#include <string>
#include <vector>

#include "aax/AAX.h"
#include "aax/AAX_Callbacks.h"
#include "aax/AAX_Enums.h"
#include "aax/AAX_Properties.h"
#include "aax/acfunknown.h"

struct AAX_SPropertyRecord
{
  AAX_EProperty mID;
  AAX_CPropertyValue mValue;
};

enum class AAX_ENodeKind : int32_t
{
  AudioIn,
  AudioOut,
  AudioBufferLength,
  SideChainIn,
  AuxOutputStem,
  Meters,
  MIDINode,
  PrivateData,
};

struct AAX_SNodeRecord
{
  AAX_ENodeKind mKind;
  AAX_CFieldIndex mFieldIndex = 0;
  std::string mName;        // aux output stems and MIDI nodes
  uint32_t mStemFormat = 0; // aux output stems
  AAX_EMIDINodeType mMIDINodeType = AAX_eMIDINodeType_LocalInput;
  uint32_t mChannelMask = 0;          // MIDI nodes
  std::vector<AAX_CTypeID> mMeterIDs; // meters
  int32_t mDataSize = 0;              // private data
};

struct AAX_SProcessProcRecord
{
  AAX_CProcessProc mNativeProc = nullptr;
  std::vector<AAX_SPropertyRecord> mProperties;

  // True and the value when the property is set.
  bool Property(AAX_EProperty id, AAX_CPropertyValue* value) const
  {
    for (const auto& p : mProperties)
      if (p.mID == id)
      {
        *value = p.mValue;
        return true;
      }
    return false;
  }
};

struct AAX_SComponentRecord
{
  std::vector<AAX_SNodeRecord> mNodes;
  std::vector<AAX_SProcessProcRecord> mProcessProcs;
};

struct AAX_SProcPtrRecord
{
  AAX_CProcPtrID mID;
  void* mProc;
};

struct AAX_SEffectRecord
{
  std::string mEffectID;
  std::vector<std::string> mNames;
  std::vector<uint32_t> mCategories;
  std::vector<AAX_SComponentRecord> mComponents;
  std::vector<AAX_SProcPtrRecord> mProcPtrs;
  std::vector<AAX_SPropertyRecord> mProperties;

  // The factory registered for a slot, or null.
  void* ProcPtr(AAX_CProcPtrID id) const
  {
    for (const auto& p : mProcPtrs)
      if (p.mID == id)
        return p.mProc;
    return nullptr;
  }
};

struct AAX_SPluginRecord
{
  std::string mManufacturerName;
  std::vector<std::string> mPackageNames;
  uint32_t mPackageVersion = 0;
  std::vector<AAX_SEffectRecord> mEffects;
};

// The object ACFRegisterPlugin hands the host.
class IACFPluginDefinition : public IACFUnknown
{
public:
  virtual const AAX_SPluginRecord& GetPluginRecord() const = 0;
};

inline constexpr acfIID IID_IACFPluginDefinition = {0x56656C31, 0x0001, 0x0001, {'p', 'l', 'u', 'g', 'd', 'e', 'f', 0}};
