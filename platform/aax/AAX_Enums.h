#pragma once
// Enumerations of the effect description: stem formats, factory slots and
// node kinds.

#include <cstdint>

// A stem format: the channel layout number (signed) in the upper 16 bits and
// the channel count in the lower 16 bits.
constexpr uint32_t AAX_STEM_FORMAT(int16_t layout, uint16_t channels)
{
  return (static_cast<uint32_t>(static_cast<uint16_t>(layout)) << 16) | channels;
}
constexpr int32_t AAX_STEM_FORMAT_CHANNEL_COUNT(uint32_t stemFormat)
{
  return static_cast<int32_t>(stemFormat & 0xFFFFu);
}
constexpr int32_t AAX_STEM_FORMAT_INDEX(uint32_t stemFormat)
{
  return static_cast<int16_t>(static_cast<uint16_t>(stemFormat >> 16));
}

enum AAX_EStemFormat : uint32_t
{
  AAX_eStemFormat_Mono = AAX_STEM_FORMAT(0, 1),
  AAX_eStemFormat_Stereo = AAX_STEM_FORMAT(1, 2),
  AAX_eStemFormat_LCR = AAX_STEM_FORMAT(2, 3),
  AAX_eStemFormat_5_0 = AAX_STEM_FORMAT(5, 5),
  AAX_eStemFormat_5_1 = AAX_STEM_FORMAT(6, 6),
  AAX_eStemFormat_6_1 = AAX_STEM_FORMAT(11, 7),
  AAX_eStemFormat_7_1_DTS = AAX_STEM_FORMAT(12, 8),
  AAX_eStemFormat_7_1_2 = AAX_STEM_FORMAT(13, 10),
  AAX_eStemFormat_Ambi_1_ACN = AAX_STEM_FORMAT(14, 4),
  AAX_eStemFormat_Ambi_2_ACN = AAX_STEM_FORMAT(18, 9),
  AAX_eStemFormat_Ambi_3_ACN = AAX_STEM_FORMAT(19, 16),
  AAX_eStemFormat_None = AAX_STEM_FORMAT(-100, 0),
};

// The factory slots of AAX_IEffectDescriptor::AddProcPtr.
typedef int32_t AAX_CProcPtrID;
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectParameters = 0;
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectGUI = 1;

enum AAX_EMIDINodeType : int32_t
{
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3,
};

// Index of a field of a render-context record, counted in pointer-sized slots.
typedef int32_t AAX_CFieldIndex;
#define AAX_FIELD_INDEX(aContextType, aMember)                                                                         \
  static_cast<AAX_CFieldIndex>(offsetof(aContextType, aMember) / sizeof(void*))
