/*
 * Builds the effect description the host asks for at load. GetEffectDescriptions passes the
 * plug-in's own identity to DescribeEffect, which fills a descriptor with names, a category, one
 * component per channel configuration and the two creation functions. FillSetupInfo turns each
 * parsed configuration into the record a component is described from. Results are OR-ed into one
 * error value, so a failed step does not stop the later ones, but the descriptor joins the
 * collection only if every collected result was a success.
 */
#include "plugin/VelmoraDescribe.h"

#include <string>

#include "aax/AAX_CHostServices.h"
#include "aax/AAX_Init.h"
#include "iplug/IPlugAAX.h"
#include "iplug/IPlugAAX_Parameters.h"
#include "iplug/IPlugAAX_View.h"
#include "iplug/IPlugProcessor.h"
#include "plugin/VelmoraConfig.h"
#include "wdl/ptrlist.h"
#include "wdl/wdlstring.h"

namespace velmora {

namespace {

// The n-th described configuration takes the n-th entry of both arrays. "1-1 2-2" uses both
// entries, so a third configuration in kChannelIO needs a third identifier in each array, or
// DescribeEffect fails.
constexpr AAX_CTypeID kNativeIDs[] = {AAX_FourCC("IEF1"), AAX_FourCC("IEF2")};
constexpr AAX_CTypeID kOfflineIDs[] = {AAX_FourCC("IEA1"), AAX_FourCC("IEA2")};

// Line numbers the assertion hook reports: a failed component of the plain
// path, of the side-chain path, and the effect itself.
constexpr int32_t kComponentFailedLine = 236;
constexpr int32_t kSideChainComponentFailedLine = 198;
constexpr int32_t kEffectFailedLine = 251;

// Only reports: the caller carries on and returns the error itself.
void ReportFailure(int32_t line)
{
  AAX_CHostServices::HandleAssertFailure(kDescribeSourcePath, line, "err == AAX_SUCCESS", 1);
}

// Deletes the parsed configurations however the description ends.
struct ConfigList
{
  // Holds raw pointers that the list does not delete by itself; Empty(true) deletes them.
  WDL_PtrList<iplug::IOConfig> list;
  ~ConfigList() { list.Empty(true); }
};

} // namespace

EffectIdentity EffectIdentity::Velmora()
{
  // Initialised by position, so the order must follow the struct's fields. Neighbours share types
  // (the strings, the two codes), so a swapped pair would still compile. The spans view the static
  // arrays above and stay valid after the return.
  return EffectIdentity{kPluginName,
                        kChannelIO,
                        kBundleID,
                        kManufacturerName,
                        kManufacturerCode,
                        kPluginCode,
                        static_cast<uint32_t>(kVersion),
                        kEffectCategory,
                        kNativeIDs,
                        kOfflineIDs};
}

// The record ends up with pointers into its own strings, so it has to stay in place, uncopied, for
// as long as those names are read.
void FillSetupInfo(const iplug::IOConfig* pConfig, AAX_CTypeID nativeID, AAX_CTypeID audiosuiteID,
                   iplug::AAX_SIPlugSetupInfo& setupInfo, const EffectIdentity& identity)
{
  // A configuration without an input or output bus reads as 0 channels
  // there, which has no stem format.
  setupInfo.mInputStemFormat = iplug::StemFormatForChannelCount(pConfig->NChansOnBusSAFE(iplug::kInput, 0));
  setupInfo.mOutputStemFormat = iplug::StemFormatForChannelCount(pConfig->NChansOnBusSAFE(iplug::kOutput, 0));

  // Output bus 0 is the main output and the rest are auxiliary: a configuration with one output
  // bus gives 0 here and the loop does not run.
  setupInfo.mNumAuxOutputStems = pConfig->NBuses(iplug::kOutput) - 1;
  for (int k = 0; k < setupInfo.mNumAuxOutputStems && k < iplug::kMaxAuxOutputStems; ++k)
  {
    setupInfo.mAuxOutputStemFormats[k] =
      iplug::StemFormatForChannelCount(pConfig->NChansOnBusSAFE(iplug::kOutput, k + 1));
    WDL_String& name = setupInfo.mAuxOutputStemNameStorage[k];
    // The main output counts as number 1, so the first auxiliary one (k = 0) becomes "Output 2".
    name.SetFormatted(32, "Output %i", k + 2);
    // Taken after the formatting, which may move the string's buffer.
    setupInfo.mAuxOutputStemNames[k] = name.Get();
  }

  setupInfo.mManufacturerID = identity.manufacturerCode;
  setupInfo.mProductID = identity.pluginCode;
  setupInfo.mPluginID = nativeID;
  setupInfo.mAudiosuiteID = audiosuiteID;
  setupInfo.mCanBypass = true;

  // The MIDI nodes are named but not wanted, so their names never reach the host.
  setupInfo.mMIDINodeNameStorage.Set(identity.pluginName);
  setupInfo.mMIDINodeNameStorage.Append(" Midi");
  setupInfo.mNeedsInputMIDI = false;
  setupInfo.mInputMIDINodeName = setupInfo.mMIDINodeNameStorage.Get();
  setupInfo.mInputMIDIChannelMask = 0x0001;
  setupInfo.mNeedsOutputMIDI = false;
  setupInfo.mOutputMIDINodeName = setupInfo.mMIDINodeNameStorage.Get();
  setupInfo.mOutputMIDIChannelMask = 0x0001;
  setupInfo.mNeedsTransport = true;
  setupInfo.mLatency = 0;
}

AAX_Result DescribeEffect(AAX_ICollection* collection, const EffectIdentity& identity)
{
  AAX_Result err = AAX_SUCCESS;

  AAX_IEffectDescriptor* descriptor = collection ? collection->NewDescriptor() : nullptr;
  // Past this point both the collection and the descriptor are known to exist.
  if (!descriptor)
    return AAX_ERROR_NULL_OBJECT;

  // One name per line, up to the first empty line.
  const std::string fullName = identity.pluginName ? identity.pluginName : "";
  size_t start = 0;
  // "A\nB" adds "A" (start 0, end 1), then "B" from start 2, where no further newline ends the
  // loop. "A\n\nB" adds only "A". A null name was turned into an empty string and adds none.
  while (start < fullName.size())
  {
    const size_t end = fullName.find('\n', start);
    const std::string line = fullName.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.empty())
      break;
    err |= descriptor->AddName(line.c_str());
    collection->AddPackageName(line.c_str());
    if (end == std::string::npos)
      break;
    start = end + 1;
  }

  err |= descriptor->AddCategory(identity.category);

  ConfigList configs;
  int totalNInChans = 0, totalNOutChans = 0, totalNInBuses = 0, totalNOutBuses = 0;
  const int nConfigs = iplug::IPlugProcessor::ParseChannelIOStr(identity.channelIO, configs.list, totalNInChans,
                                                                totalNOutChans, totalNInBuses, totalNOutBuses);

  // With more than one input bus reported, only the single-input-bus configurations are described,
  // each with the side-chain flag set.
  const bool sideChain = totalNInBuses > 1;
  // Counts described configurations, not parsed ones, so identifiers are used without gaps: if
  // configuration 0 is skipped, configuration 1 still takes nativeIDs[0].
  int described = 0;
  for (int i = 0; i < nConfigs; ++i)
  {
    const iplug::IOConfig* config = configs.list.Get(i);
    if (sideChain && config->NBuses(iplug::kInput) != 1)
      continue;
    const int32_t failedLine = sideChain ? kSideChainComponentFailedLine : kComponentFailedLine;
    if (static_cast<size_t>(described) >= identity.nativeIDs.size() ||
        static_cast<size_t>(described) >= identity.offlineIDs.size())
    {
      // More configurations than type identifiers: this one cannot be told
      // apart from the others, so it is not described and the effect fails.
      err |= AAX_ERROR_INVALID_PARAMETER_INDEX;
      ReportFailure(failedLine);
      continue;
    }
    // A new record for each configuration, because FillSetupInfo relies on the defaults for the
    // fields it does not set.
    iplug::AAX_SIPlugSetupInfo setupInfo;
    FillSetupInfo(config, identity.nativeIDs[static_cast<size_t>(described)],
                  identity.offlineIDs[static_cast<size_t>(described)], setupInfo, identity);
    if (sideChain)
      setupInfo.mWantsSideChain = true;
    err |= iplug::AAX_CIPlugParameters::StaticDescribe(descriptor, setupInfo);
    ++described;
    // err is cumulative, so an earlier failure, such as one from AddName, is reported here as
    // well.
    if (err != AAX_SUCCESS)
      ReportFailure(failedLine);
  }

  err |=
    descriptor->AddProcPtr(reinterpret_cast<void*>(&iplug::IPlugAAX::Create), kAAX_ProcPtrID_Create_EffectParameters);
  err |= descriptor->AddProcPtr(reinterpret_cast<void*>(&iplug::AAX_CEffectGUI_IPLUG::Create),
                                kAAX_ProcPtrID_Create_EffectGUI);

  if (err != AAX_SUCCESS)
    ReportFailure(kEffectFailedLine);
  else
  {
    // Plain assignment loses nothing, since err is AAX_SUCCESS on this branch.
    err = collection->AddEffect(identity.effectID, descriptor);
    if (err != AAX_SUCCESS)
      ReportFailure(kEffectFailedLine);
  }

  // Set after a failed description too; the error is still returned.
  collection->SetManufacturerName(identity.manufacturerName);
  collection->SetPackageVersion(identity.version);
  return err;
}

} // namespace velmora

void FillSetupInfo(const iplug::IOConfig* pConfig, AAX_CTypeID nativeID, AAX_CTypeID audiosuiteID,
                   iplug::AAX_SIPlugSetupInfo& setupInfo)
{
  velmora::FillSetupInfo(pConfig, nativeID, audiosuiteID, setupInfo, velmora::EffectIdentity::Velmora());
}

AAX_Result GetEffectDescriptions(AAX_ICollection* outCollection)
{
  return velmora::DescribeEffect(outCollection, velmora::EffectIdentity::Velmora());
}
