/*
 * Declares a descriptor that keeps two things apart: the record that is copied out, and the
 * property maps that callers are still filling. A map's contents enter the record only when a
 * process procedure is added with it. An effect descriptor creates these objects and reads them
 * through Record().
 */
#pragma once
// The bundle's component descriptor: records ports, nodes and procedures.

#include <memory>
#include <vector>

#include "aax/AAX_IComponentDescriptor.h"
#include "aax/AAX_PluginDefinition.h"
#include "aax/AAX_VPropertyMap.h"

class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
public:
  AAX_Result Clear() override;
  AAX_Result AddAudioIn(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat, const char* inNameUTF8) override;
  AAX_Result AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs, uint32_t inMeterCount) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType, const char* inNodeName,
                         uint32_t inChannelMask) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex inFieldIndex, int32_t inDataSize, int32_t inOptions) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc, AAX_IPropertyMap* inProperties) override;

  // Refers to the live record, so a caller that needs a snapshot has to copy it.
  const AAX_SComponentRecord& Record() const { return mRecord; }

private:
  AAX_Result AddNode(AAX_SNodeRecord node);

  AAX_SComponentRecord mRecord;
  // Owns the maps handed out by NewPropertyMap; their pointers end with this descriptor.
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
