/*
 * Tells the AAX host what one plug-in configuration looks like: its ports, identifiers, stem
 * formats, options and render procedure. StaticDescribe fills a component descriptor from the
 * setup record, attaches a property map together with the procedure, and hands the component to
 * the effect descriptor last. The field constants tie each port to a slot of the render context,
 * so they must stay in step with the layout of AAX_SIPlugRenderInfo. A separate helper maps
 * channel counts to stem formats.
 */
#include "iplug/IPlugAAX_Describe.h"

#include <algorithm>
#include <cstddef>

#include "aax/AAX_Callbacks.h"
#include "aax/AAX_Exception.h"
#include "aax/AAX_Properties.h"
#include "iplug/IPlugAAX_Parameters.h"
#include "iplug/IPlugAAX_RenderInfo.h"

namespace iplug {

// A count alone does not identify a layout, so one is fixed for each: 4, 9 and 16 channels mean
// ambisonics of first, second and third order, and 8 means the DTS form of 7.1. Counts without an
// entry, such as 0 or 11 to 15, give AAX_eStemFormat_None.
uint32_t StemFormatForChannelCount(int nChans)
{
  switch (nChans)
  {
    case 1: return AAX_eStemFormat_Mono;
    case 2: return AAX_eStemFormat_Stereo;
    case 3: return AAX_eStemFormat_LCR;
    case 4: return AAX_eStemFormat_Ambi_1_ACN;
    case 5: return AAX_eStemFormat_5_0;
    case 6: return AAX_eStemFormat_5_1;
    case 7: return AAX_eStemFormat_6_1;
    case 8: return AAX_eStemFormat_7_1_DTS;
    case 9: return AAX_eStemFormat_Ambi_2_ACN;
    case 10: return AAX_eStemFormat_7_1_2;
    case 16: return AAX_eStemFormat_Ambi_3_ACN;
    default: return AAX_eStemFormat_None;
  }
}

namespace {

// Fields of the render context. Audio, frame count and the instance live in
// AAX_SIPlugRenderInfo; the ports this framework never renders (side-chain,
// meters, MIDI, auxiliary outputs) are numbered after its last field, so a
// host sees them described but finds nothing to fill.
constexpr AAX_CFieldIndex kFieldAudioIn = AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mAudioInputs);
constexpr AAX_CFieldIndex kFieldAudioOut = AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mAudioOutputs);
constexpr AAX_CFieldIndex kFieldBufferLength = AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumSamples);
constexpr AAX_CFieldIndex kFieldInstance = AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mInstance);
// These slots are counted from the instance field, so it has to remain the last field of the
// render info. A member added after it would share an index with the side-chain port.
constexpr AAX_CFieldIndex kFieldSideChain = kFieldInstance + 1;
constexpr AAX_CFieldIndex kFieldMeters = kFieldInstance + 2;
constexpr AAX_CFieldIndex kFieldGlobalMIDI = kFieldInstance + 3;
constexpr AAX_CFieldIndex kFieldInputMIDI = kFieldInstance + 4;
// Leaves room for the first input node and the largest number of additional ones, whether or not
// they are requested. The output and transport slots therefore keep the same index in every
// configuration.
constexpr AAX_CFieldIndex kFieldOutputMIDI = kFieldInputMIDI + 1 + kMaxAdditionalMIDINodes;
constexpr AAX_CFieldIndex kFieldTransport = kFieldOutputMIDI + 1;
constexpr AAX_CFieldIndex kFieldAuxOutputs = kFieldTransport + 1;

} // namespace

AAX_Result AAX_CIPlugParameters::StaticDescribe(AAX_IEffectDescriptor* ioDescriptor,
                                                const AAX_SIPlugSetupInfo& setupInfo)
{
  // Assigning a failure code to this object throws. That is why the null checks below need no
  // return: the code after them is not reached with a null pointer, and the first failing call
  // ends the description.
  AAX_CheckedResult err;
  if (!ioDescriptor)
    err = AAX_ERROR_NULL_OBJECT;
  AAX_IComponentDescriptor* component = ioDescriptor->NewComponentDescriptor();
  if (!component)
    err = AAX_ERROR_NULL_OBJECT;

  // Audio in, audio out and the frame count are described unconditionally. The ports that follow
  // depend on the setup record.
  err = component->AddAudioIn(kFieldAudioIn);
  err = component->AddAudioOut(kFieldAudioOut);
  err = component->AddAudioBufferLength(kFieldBufferLength);

  if (setupInfo.mNeedsGlobalMIDI)
    err = component->AddMIDINode(kFieldGlobalMIDI, AAX_eMIDINodeType_Global, setupInfo.mGlobalMIDINodeName,
                                 setupInfo.mGlobalMIDIEventMask);
  if (setupInfo.mNeedsInputMIDI)
  {
    err = component->AddMIDINode(kFieldInputMIDI, AAX_eMIDINodeType_LocalInput, setupInfo.mInputMIDINodeName,
                                 setupInfo.mInputMIDIChannelMask);
    // The clamp keeps additional nodes inside their reserved slots. Two of them take
    // kFieldInputMIDI + 1 and + 2, and a count above the maximum would run into the output node's
    // slot. They all share the first node's name and channel mask.
    const int more = std::clamp(setupInfo.mNumAdditionalInputMIDINodes, 0, kMaxAdditionalMIDINodes);
    for (int i = 0; i < more; ++i)
      err = component->AddMIDINode(kFieldInputMIDI + 1 + i, AAX_eMIDINodeType_LocalInput, setupInfo.mInputMIDINodeName,
                                   setupInfo.mInputMIDIChannelMask);
  }
  if (setupInfo.mNeedsOutputMIDI)
    err = component->AddMIDINode(kFieldOutputMIDI, AAX_eMIDINodeType_LocalOutput, setupInfo.mOutputMIDINodeName,
                                 setupInfo.mOutputMIDIChannelMask);
  if (setupInfo.mNeedsTransport)
    err = component->AddMIDINode(kFieldTransport, AAX_eMIDINodeType_Transport, "Transport", 0xFFFF);

  // Needs both a positive count and an identifier array, so a count without identifiers describes
  // no meters.
  if (setupInfo.mNumMeters > 0 && setupInfo.mMeterIDs)
    err = component->AddMeters(kFieldMeters, setupInfo.mMeterIDs, static_cast<uint32_t>(setupInfo.mNumMeters));

  // Limits the index into the name and format arrays to kMaxAuxOutputStems entries. A negative
  // count adds no stems.
  const int auxStems = std::clamp(setupInfo.mNumAuxOutputStems, 0, kMaxAuxOutputStems);
  for (int i = 0; i < auxStems; ++i)
  {
    const char* name = setupInfo.mAuxOutputStemNames[i];
    // Each stem is added under the same field index, and a missing name is passed as an empty
    // string.
    err = component->AddAuxOutputStem(kFieldAuxOutputs, static_cast<int32_t>(setupInfo.mAuxOutputStemFormats[i]),
                                      name ? name : "");
  }

  if (setupInfo.mWantsSideChain)
    err = component->AddSideChainIn(kFieldSideChain);

  // Reserves private data the size of one pointer in the render info's instance slot, so the block
  // grows with the platform's pointer width and not with the plug-in object.
  err = component->AddPrivateData(kFieldInstance, static_cast<int32_t>(sizeof(void*)), 0);

  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (!properties)
    err = AAX_ERROR_NULL_OBJECT;

  err =
    properties->AddProperty(AAX_eProperty_ManufacturerID, static_cast<AAX_CPropertyValue>(setupInfo.mManufacturerID));
  err = properties->AddProperty(AAX_eProperty_ProductID, static_cast<AAX_CPropertyValue>(setupInfo.mProductID));
  err = properties->AddProperty(AAX_eProperty_PlugInID_Native, static_cast<AAX_CPropertyValue>(setupInfo.mPluginID));
  // The four-character code "none" marks a configuration without an AudioSuite version, and the
  // property is then left out altogether.
  if (setupInfo.mAudiosuiteID != AAX_FourCC("none"))
    err = properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite,
                                  static_cast<AAX_CPropertyValue>(setupInfo.mAudiosuiteID));

  // The hybrid formats are only declared as a pair. If either one is None, neither property is
  // added.
  if (setupInfo.mHybridInputStemFormat != AAX_eStemFormat_None &&
      setupInfo.mHybridOutputStemFormat != AAX_eStemFormat_None)
  {
    err = properties->AddProperty(AAX_eProperty_HybridOutputStemFormat,
                                  static_cast<AAX_CPropertyValue>(setupInfo.mHybridOutputStemFormat));
    err = properties->AddProperty(AAX_eProperty_HybridInputStemFormat,
                                  static_cast<AAX_CPropertyValue>(setupInfo.mHybridInputStemFormat));
  }

  err =
    properties->AddProperty(AAX_eProperty_InputStemFormat, static_cast<AAX_CPropertyValue>(setupInfo.mInputStemFormat));
  err = properties->AddProperty(AAX_eProperty_OutputStemFormat,
                                static_cast<AAX_CPropertyValue>(setupInfo.mOutputStemFormat));
  if (setupInfo.mUseHostGeneratedGUI)
    err = properties->AddProperty(AAX_eProperty_UsesHostGeneratedGUI, 1);
  // Written as 1 or 0 in either case, unlike the options around it, which are added only when they
  // apply.
  err = properties->AddProperty(AAX_eProperty_CanBypass, setupInfo.mCanBypass ? 1 : 0);
  if (setupInfo.mWantsSideChain)
    err = properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
  if (setupInfo.mNeedsTransport)
    err = properties->AddProperty(AAX_eProperty_UsesTransport, 1);
  // Only the refusal is stated. When multi-mono is supported the property is absent and the host's
  // default applies.
  if (!setupInfo.mMultiMonoSupport)
    err = properties->AddProperty(AAX_eProperty_Constraint_MultiMonoSupport, 0);
  err = properties->AddProperty(AAX_eProperty_LatencyContribution, setupInfo.mLatency);
  // Requires the render procedure to run where it can reach the plug-in's data model, because it
  // works on the instance directly through a pointer in its context.
  err = properties->AddProperty(AAX_eProperty_Constraint_Location, AAX_eConstraintLocationMask_DataModel);

  // The procedure is registered under the descriptor's generic type; the
  // host turns it back into AAX_CIPlugRenderProc before calling it.
  err = component->AddProcessProc_Native(reinterpret_cast<AAX_CProcessProc>(&AAX_CIPlugParameters::StaticRenderAudio),
                                         properties);
  // The component is handed over once its ports, properties and procedure are complete. Since
  // failures throw, the success value below is returned only when every step before it was
  // accepted.
  err = ioDescriptor->AddComponent(component);
  return AAX_SUCCESS;
}

} // namespace iplug
