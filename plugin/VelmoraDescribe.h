#pragma once
// The effect description Velmora gives the host: GetEffectDescriptions (see
// aax/AAX_Init.h) describes the constants below through DescribeEffect.

#include <cstdint>
#include <span>

#include "aax/AAX.h"
#include "aax/AAX_ICollection.h"
#include "iplug/IPlugAAX_Describe.h"
#include "iplug/IPlugChannelIO.h"

namespace velmora {

// What the description is made from. The plug-in's own values are
// EffectIdentity::Velmora(); other values exist for tests of the rules.
struct EffectIdentity
{
  const char* pluginName;
  const char* channelIO;
  const char* effectID;
  const char* manufacturerName;
  AAX_CTypeID manufacturerCode;
  AAX_CTypeID pluginCode;
  uint32_t version;
  uint32_t category;
  // One native and one offline type identifier per described configuration.
  std::span<const AAX_CTypeID> nativeIDs;
  std::span<const AAX_CTypeID> offlineIDs;

  static EffectIdentity Velmora();
};

inline constexpr uint32_t kEffectCategory = 0x40;

// Where the description reports a failed step (the assertion hook's source path).
inline constexpr const char* kDescribeSourcePath = "IPlug/AAX/IPlugAAX_Describe";

// Describes one effect into the collection, as GetEffectDescriptions does
// with EffectIdentity::Velmora().
AAX_Result DescribeEffect(AAX_ICollection* collection, const EffectIdentity& identity);

// Fills a record that holds the defaults for one channel configuration.
void FillSetupInfo(const iplug::IOConfig* pConfig, AAX_CTypeID nativeID, AAX_CTypeID audiosuiteID,
                   iplug::AAX_SIPlugSetupInfo& setupInfo, const EffectIdentity& identity);

} // namespace velmora

// With the plug-in's own identity.
void FillSetupInfo(const iplug::IOConfig* pConfig, AAX_CTypeID nativeID, AAX_CTypeID audiosuiteID,
                   iplug::AAX_SIPlugSetupInfo& setupInfo);
