#pragma once
// The framework's description of one component of the effect: the setup
// record the plug-in fills per channel configuration, and the limits that
// AAX_CIPlugParameters::StaticDescribe applies when it turns a record into a
// component descriptor.

#include <cstdint>

#include "aax/AAX.h"
#include "aax/AAX_Enums.h"
#include "aax/AAX_IEffectDescriptor.h"
#include "wdl/wdlstring.h"

namespace iplug {

inline constexpr int kMaxAdditionalMIDINodes = 15;
inline constexpr int kMaxAuxOutputStems = 32;

// One component, as the registration describes it. Every field starts at the
// default the registration relies on; FillSetupInfo changes some of them.
struct AAX_SIPlugSetupInfo
{
  AAX_SIPlugSetupInfo() = default;
  // The auxiliary output names may point into this record's own text storage.
  AAX_SIPlugSetupInfo(const AAX_SIPlugSetupInfo&) = delete;
  AAX_SIPlugSetupInfo& operator=(const AAX_SIPlugSetupInfo&) = delete;

  bool mNeedsGlobalMIDI = false;
  const char* mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDIEventMask = 0xFFFF;
  bool mNeedsInputMIDI = false;
  const char* mInputMIDINodeName = "InputMIDI";
  uint32_t mInputMIDIChannelMask = 0xFFFF;
  int mNumAdditionalInputMIDINodes = 0;
  bool mNeedsOutputMIDI = false;
  const char* mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDIChannelMask = 0xFFFF;
  bool mNeedsTransport = false;
  const char* mTransportName = "Transport";
  int mNumMeters = 0;
  const AAX_CTypeID* mMeterIDs = nullptr;
  int mNumAuxOutputStems = 0;
  const char* mAuxOutputStemNames[kMaxAuxOutputStems] = {};
  uint32_t mAuxOutputStemFormats[kMaxAuxOutputStems] = {
    AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono,
    AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono,
    AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono,
    AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono,
    AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono,
    AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono,
    AAX_eStemFormat_Mono, AAX_eStemFormat_Mono};
  uint32_t mHybridInputStemFormat = AAX_eStemFormat_None;
  uint32_t mHybridOutputStemFormat = AAX_eStemFormat_None;
  uint32_t mInputStemFormat = AAX_eStemFormat_Mono;
  uint32_t mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mUseHostGeneratedGUI = false;
  bool mCanBypass = true;
  bool mWantsSideChain = false;
  AAX_CTypeID mManufacturerID = AAX_FourCC("none");
  AAX_CTypeID mProductID = AAX_FourCC("none");
  AAX_CTypeID mPluginID = AAX_FourCC("none");
  AAX_CTypeID mAudiosuiteID = AAX_FourCC("none");
  bool mMultiMonoSupport = true;
  int mLatency = 0;

  // Text storage for names made at run time (auxiliary outputs, MIDI nodes),
  // so that they live as long as the record.
  WDL_String mAuxOutputStemNameStorage[kMaxAuxOutputStems];
  WDL_String mMIDINodeNameStorage;
};

// The stem format for a bus of this many channels (AAX_eStemFormat_None for
// counts without a layout, the wildcard included).
uint32_t StemFormatForChannelCount(int nChans);

} // namespace iplug
