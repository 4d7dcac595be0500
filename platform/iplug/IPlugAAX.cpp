/*
 * Connects the plug-in's indexed parameters, state and double-precision processing to the AAX
 * host's string identifiers, chunks and float buffers. EffectInit registers the host parameters,
 * and from then on host edits arrive through UpdateParameterNormalizedValue while the plug-in's
 * own edits leave through the InformHost methods. Both directions rely on the same identifier
 * text, index plus one. Saved state is serialized afresh for each chunk query. RenderAudio
 * converts audio through the scratch buffers and reads the bypass flag that the parameter update
 * stores.
 */
#include "iplug/IPlugAAX.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "aax/AAX_IAutomationDelegate.h"

namespace iplug {

namespace {

// The host identifier of a plug-in parameter: the decimal text of index + 1.
struct HostParamID
{
  // Index 0 becomes "1". Sixteen characters hold any 32-bit number with its sign and terminator.
  explicit HostParamID(int paramIdx) { std::snprintf(text, sizeof(text), "%d", paramIdx + 1); }
  char text[16];
};

} // namespace

IPlugAAX::IPlugAAX(const InstanceInfo&, const Config& config) : IPlugAPIBase(config), IPlugProcessor(config)
{
  for (int c = 0; c < kMaxChannels; ++c)
  {
    mInScratch[c].assign(kMaxRenderFrames, 0.0);
    mOutScratch[c].assign(kMaxRenderFrames, 0.0);
  }
}

IPlugAAX::~IPlugAAX() = default;

AAX_IEffectParameters* IPlugAAX::Create()
{
  IPlugAAX* plug = MakePlug(InstanceInfo());
  if (!plug)
    return nullptr;
  // The class has several bases, so the AAX interface may sit at a different address from the
  // object itself. The cast goes through the AAX base to adjust the pointer.
  return static_cast<AAX_CIPlugParameters*>(plug);
}

AAX_Result IPlugAAX::EffectInit()
{
  mHostBypass.store(false, std::memory_order_relaxed);
  // The bypass has its own identifier and lies outside the plug-in's parameter indices, so updates
  // to it are handled separately from the numbered ones.
  AddParameter(new AAX_CParameter<bool>(cDefaultMasterBypassID, AAX_CString("Master Bypass"), false,
                                        AAX_CBinaryTaperDelegate<bool>(), AAX_CBinaryDisplayDelegate<bool>("off", "on"),
                                        true));

  for (int i = 0; i < NParams(); ++i)
  {
    const IParam& param = *GetParam(i);
    const HostParamID id(i);
    const AAX_CString name(param.GetName());
    const AAX_CString label(param.GetLabel());
    AAX_IParameter* hostParam = nullptr;
    // Whole-number kinds share an int parameter with a linear taper from minimum to maximum. The
    // others get a double whose taper is built from the IParam, so that the host's normalized
    // positions follow the plug-in's own curve.
    switch (param.Type())
    {
      case IParam::kTypeInt:
      case IParam::kTypeBool:
      case IParam::kTypeEnum:
        hostParam = new AAX_CParameter<int>(
          id.text, name, static_cast<int>(param.GetDefault()),
          AAX_CLinearTaperDelegate<int, 1>(static_cast<int>(param.GetMin()), static_cast<int>(param.GetMax())),
          AAX_CUnitDisplayDelegateDecorator<int>(AAX_CNumberDisplayDelegate<int, 0, 0>(), label),
          param.GetCanAutomate());
        break;
      default:
        hostParam = new AAX_CParameter<double>(
          id.text, name, param.GetDefault(), AAX_CIPlugTaperDelegate<double>(param),
          AAX_CUnitDisplayDelegateDecorator<double>(AAX_CNumberDisplayDelegate<double, 2, 0>(), label),
          param.GetCanAutomate());
        break;
    }
    // Applied to both kinds, so integer, bool and enum parameters are also declared continuous
    // with 128 control steps.
    hostParam->SetNumberOfSteps(128);
    hostParam->SetType(AAX_eParameterType_Continuous);
    AddParameter(hostParam);
  }

  // A rate the host cannot tell (the query fails) or tells as zero or less is
  // not taken: the filters' corners are fractions of the rate and the
  // resampling runs at multiples of it, so such a rate would give them
  // infinite or negative warped cutoffs. The instance keeps the rate it had
  // (48000 Hz when new), so its audio stays finite and stable.
  AAX_CSampleRate sampleRate = 0.0f;
  if (AAX_IController* controller = Controller())
    if (controller->GetSampleRate(&sampleRate) == AAX_SUCCESS && sampleRate > 0.0f)
      SetSampleRate(static_cast<double>(sampleRate));

  // Comes after the rate is set, so that whatever the plug-in derives in its reset uses the new
  // rate.
  OnReset();
  return AAX_SUCCESS;
}

// Accepts digits only and undoes the plus one of HostParamID. With nine parameters "9" gives 8,
// while "0", "10" and "2x" give -1.
int IPlugAAX::ParamIdxFromID(AAX_CParamID parameterID) const
{
  if (!parameterID || !*parameterID)
    return -1;
  int number = 0;
  for (const char* p = parameterID; *p; ++p)
  {
    // Testing the number before it grows stops long digit strings early and keeps the
    // multiplication from overflowing. With nine parameters "123" reaches 12 and is rejected at
    // the "3".
    if (*p < '0' || *p > '9' || number > NParams())
      return -1;
    number = number * 10 + (*p - '0');
  }
  return number >= 1 && number <= NParams() ? number - 1 : -1;
}

AAX_Result IPlugAAX::UpdateParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue,
                                                    AAX_EUpdateSource source)
{
  // The AAX layer goes first, and a value it refuses is not passed on. A NaN also stops here,
  // before it can reach the plug-in's parameter and the processing behind it.
  const AAX_Result result = AAX_CIPlugParameters::UpdateParameterNormalizedValue(parameterID, normalizedValue, source);
  if (result != AAX_SUCCESS || std::isnan(normalizedValue))
    return result;

  if (std::strcmp(parameterID, cDefaultMasterBypassID) == 0)
  {
    // Reads the value back from the host parameter instead of using the raw argument, so the flag
    // agrees with what the parameter holds. Relaxed order is enough because no other data is
    // published with the flag.
    mHostBypass.store(FindParameter(parameterID)->GetNormalizedValue() >= 0.5, std::memory_order_relaxed);
    return result;
  }

  const int paramIdx = ParamIdxFromID(parameterID);
  if (paramIdx >= 0)
  {
    // The value must be stored before OnParamChange runs, so that a handler reading the parameter
    // sees the new setting.
    GetParam(paramIdx)->SetNormalized(normalizedValue);
    MarkParamChangedFromHost(paramIdx);
    OnParamChange(paramIdx, kHost, -1);
  }
  return result;
}

void IPlugAAX::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  // The temporary identifier lives until the end of the full expression, so its text stays valid
  // throughout the call. Don't keep the pointer beyond that.
  SetParameterNormalizedValue(HostParamID(paramIdx).text, normalizedValue);
}

// Opens the automation gesture that EndInformHostOfParamChange closes with the same identifier.
// Without a controller or automation delegate nothing is posted.
void IPlugAAX::BeginInformHostOfParamChange(int paramIdx)
{
  if (AAX_IController* controller = Controller())
    if (AAX_IAutomationDelegate* automation = controller->GetAutomationDelegate())
      automation->PostTouchRequest(HostParamID(paramIdx).text);
}

void IPlugAAX::EndInformHostOfParamChange(int paramIdx)
{
  if (AAX_IController* controller = Controller())
    if (AAX_IAutomationDelegate* automation = controller->GetAutomationDelegate())
      automation->PostReleaseRequest(HostParamID(paramIdx).text);
}

void IPlugAAX::SetLatency(int samples)
{
  if (AAX_IController* controller = Controller())
    controller->SetSignalLatency(samples);
  // Runs even without a controller, so the processor's own latency is kept current either way.
  IPlugProcessor::SetLatency(samples);
}

// --- saved state ---

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const
{
  if (!outChunkID)
    return AAX_ERROR_NULL_OBJECT;
  if (index != 0)
  {
    *outChunkID = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *outChunkID = static_cast<AAX_CTypeID>(GetUniqueID());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const
{
  if (!outSize)
    return AAX_ERROR_NULL_OBJECT;
  if (chunkID != static_cast<AAX_CTypeID>(GetUniqueID()))
  {
    *outSize = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  // The size is measured by serializing the complete state, so this costs as much as GetChunk.
  IByteChunk chunk;
  SerializeState(chunk);
  *outSize = static_cast<uint32_t>(chunk.Size());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const
{
  if (chunkID != static_cast<AAX_CTypeID>(GetUniqueID()))
    return AAX_ERROR_INVALID_CHUNK_ID;
  if (!outChunk)
    return AAX_ERROR_NULL_OBJECT;
  // Serializes again rather than reusing what GetChunkSize produced. The caller's fData must have
  // room for all the bytes, and only fSize and fData are written here.
  IByteChunk chunk;
  SerializeState(chunk);
  outChunk->fSize = chunk.Size();
  if (chunk.Size() > 0)
    std::memcpy(outChunk->fData, chunk.GetData(), static_cast<size_t>(chunk.Size()));
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk)
{
  if (chunkID != static_cast<AAX_CTypeID>(GetUniqueID()))
    return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk)
    return AAX_ERROR_NULL_OBJECT;

  IByteChunk data;
  if (chunk->fSize > 0) // a negative count carries no data
    data.PutBytes(chunk->fData, chunk->fSize);
  UnserializeState(data, 0);

  // The restored values are already in the plug-in's parameters. This loop brings the host's
  // copies into line, and OnRestoreState follows once both sides have been updated.
  for (int i = 0; i < NParams(); ++i)
    SetParameterNormalizedValue(HostParamID(i).text, GetParam(i)->GetNormalized());

  OnRestoreState();
  AddChange();
  return AAX_SUCCESS;
}

// Compares the bytes of a fresh serialization with the chunk. A foreign chunk identifier is
// reported as success with "not equal", not as an error.
AAX_Result IPlugAAX::CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* outIsEqual) const
{
  if (!chunk || !outIsEqual)
    return AAX_ERROR_NULL_OBJECT;
  *outIsEqual = 0;
  if (chunk->fChunkID != static_cast<AAX_CTypeID>(GetUniqueID()))
    return AAX_SUCCESS;
  IByteChunk current;
  SerializeState(current);
  *outIsEqual =
    chunk->fSize == current.Size() &&
    (current.Size() == 0 || std::memcmp(chunk->fData, current.GetData(), static_cast<size_t>(current.Size())) == 0);
  return AAX_SUCCESS;
}

// --- audio ---

void IPlugAAX::RenderAudio(AAX_SIPlugRenderInfo* renderInfo)
{
  // Negative counts become zero, and a missing channel array counts as no channels. Inputs are
  // capped at the scratch channels, but outputs are not, so that surplus output channels can still
  // be silenced below.
  const int nFrames = std::max(renderInfo->mNumSamples, 0);
  const int nIn = renderInfo->mAudioInputs ? std::clamp(renderInfo->mNumInputChannels, 0, kMaxChannels) : 0;
  const int nOut = renderInfo->mAudioOutputs ? std::max(renderInfo->mNumOutputChannels, 0) : 0;

  // A block larger than any announced so far raises the block size and resets the plug-in before
  // audio is processed. Smaller blocks leave the size alone.
  if (nFrames > GetBlockSize())
  {
    SetBlockSize(nFrames);
    OnReset();
  }

  double* inputs[kMaxChannels];
  double* outputs[kMaxChannels];
  for (int c = 0; c < kMaxChannels; ++c)
  {
    inputs[c] = mInScratch[c].data();
    outputs[c] = mOutScratch[c].data();
  }

  // One pass for a block that fits the scratch buffers (a zero-frame block
  // included: the processing still runs its per-block work).
  int done = 0;
  do
  {
    // A 40000-frame block runs as passes of 16384, 16384 and 7232 frames, with done as the offset
    // into the host's buffers. The scratch buffers are refilled from index 0 in each pass.
    const int frames = std::min(nFrames - done, kMaxRenderFrames);

    for (int c = 0; c < kMaxChannels; ++c)
    {
      const float* in = c < nIn ? renderInfo->mAudioInputs[c] : nullptr;
      if (in)
        for (int i = 0; i < frames; ++i)
          inputs[c][i] = static_cast<double>(in[done + i]);
      else
        std::fill(inputs[c], inputs[c] + frames, 0.0); // the mono configuration's second channel
    }

    if (GetHostBypass())
      PassThroughBuffers(inputs, outputs, frames);
    else
    {
      // While the plug-in is active, its input still goes into the pass-through delay line.
      // Otherwise switching bypass on would play stale audio from that line.
      ProcessBuffers(inputs, outputs, frames);
      FeedPassThroughLine(inputs, frames);
    }

    for (int c = 0; c < nOut; ++c)
    {
      // A null output channel is skipped. Channels beyond the scratch buffers get zeros, so the
      // host does not play leftover memory.
      float* out = renderInfo->mAudioOutputs[c];
      if (!out)
        continue;
      if (c < kMaxChannels)
        for (int i = 0; i < frames; ++i)
          out[done + i] = static_cast<float>(outputs[c][i]);
      else
        std::fill(out + done, out + done + frames, 0.0f);
    }
    done += frames;
  } while (done < nFrames);
}

} // namespace iplug
