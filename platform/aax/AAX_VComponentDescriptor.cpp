/*
 * Records the ports, nodes and process procedures of one component in the order they are added.
 * The typed Add methods each build a node record and pass it to AddNode, which checks the field
 * index and appends it. Properties take a separate path: NewPropertyMap hands out a map, the
 * caller fills it, and AddProcessProc_Native copies its contents next to the procedure, so the map
 * has to be filled first.
 */
#include "aax/AAX_VComponentDescriptor.h"

#include <utility>

// Empties the nodes and procedures but keeps the property maps, so map pointers handed out earlier
// stay valid.
AAX_Result AAX_VComponentDescriptor::Clear()
{
  mRecord = AAX_SComponentRecord{};
  return AAX_SUCCESS;
}

// The shared end of the typed Add methods. Index 0 is accepted; -1 is refused and nothing is
// recorded.
AAX_Result AAX_VComponentDescriptor::AddNode(AAX_SNodeRecord node)
{
  if (node.mFieldIndex < 0)
    return AAX_ERROR_PORT_ID_OUT_OF_RANGE;
  mRecord.mNodes.push_back(std::move(node));
  return AAX_SUCCESS;
}

AAX_Result AAX_VComponentDescriptor::AddAudioIn(AAX_CFieldIndex inFieldIndex)
{
  return AddNode({.mKind = AAX_ENodeKind::AudioIn, .mFieldIndex = inFieldIndex});
}

AAX_Result AAX_VComponentDescriptor::AddAudioOut(AAX_CFieldIndex inFieldIndex)
{
  return AddNode({.mKind = AAX_ENodeKind::AudioOut, .mFieldIndex = inFieldIndex});
}

AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex inFieldIndex)
{
  return AddNode({.mKind = AAX_ENodeKind::AudioBufferLength, .mFieldIndex = inFieldIndex});
}

AAX_Result AAX_VComponentDescriptor::AddSideChainIn(AAX_CFieldIndex inFieldIndex)
{
  return AddNode({.mKind = AAX_ENodeKind::SideChainIn, .mFieldIndex = inFieldIndex});
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                                      const char* inNameUTF8)
{
  // Checked before the record is built, because a std::string cannot be constructed from a null
  // pointer.
  if (!inNameUTF8)
    return AAX_ERROR_NULL_OBJECT;
  return AddNode({.mKind = AAX_ENodeKind::AuxOutputStem,
                  .mFieldIndex = inFieldIndex,
                  .mName = inNameUTF8,
                  .mStemFormat = static_cast<uint32_t>(inStemFormat)});
}

AAX_Result AAX_VComponentDescriptor::AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                                               uint32_t inMeterCount)
{
  // Null is accepted with a count of 0: the range below is then empty and the node has no meter
  // identifiers.
  if (!inMeterIDs && inMeterCount > 0)
    return AAX_ERROR_NULL_OBJECT;
  AAX_SNodeRecord node{.mKind = AAX_ENodeKind::Meters, .mFieldIndex = inFieldIndex};
  node.mMeterIDs.assign(inMeterIDs, inMeterIDs + inMeterCount);
  return AddNode(std::move(node));
}

AAX_Result AAX_VComponentDescriptor::AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType,
                                                 const char* inNodeName, uint32_t inChannelMask)
{
  if (!inNodeName)
    return AAX_ERROR_NULL_OBJECT;
  return AddNode({.mKind = AAX_ENodeKind::MIDINode,
                  .mFieldIndex = inFieldIndex,
                  .mName = inNodeName,
                  .mMIDINodeType = inNodeType,
                  .mChannelMask = inChannelMask});
}

// The last parameter is unnamed because its value is not recorded.
AAX_Result AAX_VComponentDescriptor::AddPrivateData(AAX_CFieldIndex inFieldIndex, int32_t inDataSize, int32_t)
{
  // A size of 0 passes; only negative sizes are refused here.
  if (inDataSize < 0)
    return AAX_ERROR_INVALID_PARAMETER_INDEX;
  return AddNode({.mKind = AAX_ENodeKind::PrivateData, .mFieldIndex = inFieldIndex, .mDataSize = inDataSize});
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
  // Each map is a separate heap object, so the returned pointer stays valid when the vector grows.
  // The descriptor owns it and the caller must not delete it.
  mPropertyMaps.push_back(std::make_unique<AAX_VPropertyMap>());
  return mPropertyMaps.back().get();
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc inProcessProc,
                                                           AAX_IPropertyMap* inProperties)
{
  if (!inProcessProc)
    return AAX_ERROR_NULL_OBJECT;
  // The property list starts empty and stays so when no map is given, which is not an error.
  AAX_SProcessProcRecord proc{inProcessProc, {}};
  if (inProperties)
  {
    // Only maps made by this descriptor can be read back record by record;
    // any other map is refused rather than dropped.
    const AAX_VPropertyMap* own = nullptr;
    for (const auto& map : mPropertyMaps)
      if (map.get() == inProperties)
        own = map.get();
    if (!own)
      return AAX_ERROR_NULL_OBJECT;
    // Copied now, so properties added to the map afterwards do not reach this procedure.
    proc.mProperties = own->Records();
  }
  // Appended after the checks, so a refused call leaves the record unchanged.
  mRecord.mProcessProcs.push_back(std::move(proc));
  return AAX_SUCCESS;
}
