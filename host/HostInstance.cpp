/*
 * Runs one plug-in instance at a fixed channel count: setting and reading parameters, rendering
 * audio, and saving and restoring state. The constructor picks the render procedure, creates and
 * initialises the instance, then caches its parameter list, which the other methods use for IDs
 * and names. Result codes that go through Check become a HostError. The shared bundle pointer
 * keeps the module loaded for as long as the instance exists.
 */
#include "HostInstance.h"

#include <algorithm>
#include <cstring>

#include "HostError.h"
#include "HostParams.h"
#include "aax/AAX_CString.h"
#include "aax/AAX_Exception.h"

namespace vhost {

AAX_Result HostController::GetSampleRate(AAX_CSampleRate* outSampleRate) const
{
  if (!outSampleRate)
    return AAX_ERROR_NULL_OBJECT;
  *outSampleRate = mSampleRate;
  return AAX_SUCCESS;
}

AAX_Result HostController::SetSignalLatency(int32_t numSamples)
{
  // The latest value replaces the one before, while mReports also counts a report that repeats the
  // same latency.
  mLatency.store(numSamples);
  mReports.fetch_add(1);
  return AAX_SUCCESS;
}

AAX_Result HostController::GetSignalLatency(int32_t* outNumSamples) const
{
  if (!outNumSamples)
    return AAX_ERROR_NULL_OBJECT;
  *outNumSamples = mLatency.load();
  return AAX_SUCCESS;
}

// The text in what completes the sentence "the plug-in failed to ...", so callers pass a verb
// phrase such as "size its state".
void HostInstance::Check(AAX_Result result, const std::string& what) const
{
  if (result != AAX_SUCCESS)
    throw HostError("the plug-in failed to " + what + ": " + AAX::ResultText(result));
}

HostInstance::HostInstance(std::shared_ptr<HostBundle> bundle, int channels, double sampleRate)
  : mBundle(std::move(bundle)), mChannels(channels), mSampleRate(sampleRate), mController(sampleRate)
{
  // Done before anything is created, so an unsupported channel count throws with nothing to
  // release.
  const AAX_SComponentRecord& component = mBundle->ComponentForChannels(channels);
  mRender = HostBundle::RenderProc(component);

  // The first call fetches the factory from the bundle, the second runs it.
  mInstance = mBundle->CreateEffectParameters()();
  if (!mInstance)
    throw HostError("the plug-in's factory created no instance");
  mInstance->AddRef();
  // The destructor does not run when the constructor throws, so the catch block releases the
  // instance itself.
  try
  {
    Check(mInstance->Initialize(&mController), "initialise");

    int32_t count = 0;
    Check(mInstance->GetNumberOfParameters(&count), "count its parameters");
    AAX_CString bypassID;
    mInstance->GetMasterBypassParameter(&bypassID);
    for (int32_t i = 0; i < count; ++i)
    {
      AAX_CString id, name;
      Check(mInstance->GetParameterIDFromIndex(i, &id), "name a parameter");
      // The master bypass stays out of the list and is reached through SetHostBypass instead.
      if (id.StdString() == bypassID.StdString())
        continue;
      Check(mInstance->GetParameterName(id.Get(), &name), "name a parameter");
      HostParameter parameter{id.StdString(), name.StdString(), 0.0, 1.0, 0.0};
      // The range is found by mapping both ends: a parameter running from -60 to 12 gives -60 for
      // 0.0 and 12 for 1.0.
      Check(mInstance->GetParameterValueFromNormalized(id.Get(), 0.0, &parameter.minValue), "map a parameter");
      Check(mInstance->GetParameterValueFromNormalized(id.Get(), 1.0, &parameter.maxValue), "map a parameter");
      Check(mInstance->GetParameterDefaultNormalizedValue(id.Get(), &parameter.defaultNormalized), "map a parameter");
      mParameters.push_back(parameter);
    }
  }
  catch (...)
  {
    mInstance->Release();
    throw;
  }
}

// Members are destroyed after this body, so mBundle still holds the module while these calls run
// its code.
HostInstance::~HostInstance()
{
  if (mInstance)
  {
    mInstance->Uninitialize();
    mInstance->Release();
  }
}

const HostParameter* HostInstance::FindParameter(const std::string& name) const
{
  // The qualifier is needed: an unqualified name would find this member, not the free function.
  return vhost::FindParameter(*this, name);
}

void HostInstance::SetNormalized(const HostParameter& parameter, double normalized)
{
  Check(mInstance->UpdateParameterNormalizedValue(parameter.id.c_str(), normalized, AAX_eUpdateSource_Parameter),
        "set " + parameter.name);
}

double HostInstance::Normalized(const HostParameter& parameter) const
{
  double value = 0.0;
  Check(mInstance->GetParameterNormalizedValue(parameter.id.c_str(), &value), "read " + parameter.name);
  return value;
}

double HostInstance::Value(const HostParameter& parameter) const
{
  // Reads the normalized value first, then has the plug-in map it to the parameter's own range.
  double value = 0.0;
  Check(mInstance->GetParameterValueFromNormalized(parameter.id.c_str(), Normalized(parameter), &value),
        "read " + parameter.name);
  return value;
}

std::string HostInstance::HostDisplay(const HostParameter& parameter) const
{
  AAX_CString text;
  Check(mInstance->GetParameterValueString(parameter.id.c_str(), &text, 0), "show " + parameter.name);
  return text.StdString();
}

void HostInstance::SetHostBypass(bool on)
{
  AAX_CString bypassID;
  Check(mInstance->GetMasterBypassParameter(&bypassID), "name its bypass");
  Check(mInstance->UpdateParameterNormalizedValue(bypassID.Get(), on ? 1.0 : 0.0, AAX_eUpdateSource_Parameter),
        "set the host bypass");
}

void HostInstance::Render(float* const* inputs, float* const* outputs, int nFrames)
{
  // Lives on the stack, so the render procedure may use it only during the call. The same channel
  // count serves input and output.
  iplug::AAX_SIPlugRenderInfo info{inputs, outputs, mChannels, mChannels, nFrames, mInstance};
  iplug::AAX_SIPlugRenderInfo* batch[] = {&info};
  // The procedure takes a begin and end pointer, here a batch of one.
  mRender(batch, batch + 1);
}

// Saves only the chunk at index 0 and returns its data without the header, the form LoadState
// expects.
std::vector<uint8_t> HostInstance::SaveState() const
{
  AAX_CTypeID chunkID = 0;
  Check(mInstance->GetChunkIDFromIndex(0, &chunkID), "name its state chunk");
  uint32_t size = 0;
  Check(mInstance->GetChunkSize(chunkID, &size), "size its state");
  // Room for the header, the announced size and one spare zero byte: a size of 100 reserves the
  // header plus 101.
  std::vector<unsigned char> record(AAX_SPlugInChunk::HeaderSize() + size + 1, 0);
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
  chunk->fSize = static_cast<int32_t>(size);
  chunk->fChunkID = chunkID;
  Check(mInstance->GetChunk(chunkID, chunk), "write its state");
  // The plug-in may change fSize while writing, so it is clamped to the reserved data. With a size
  // of 100, a reported 80 keeps 80 bytes, 140 keeps 100 and -1 keeps none.
  const size_t written = chunk->fSize < 0 ? 0u : std::min<size_t>(static_cast<size_t>(chunk->fSize), size);
  const auto* data = reinterpret_cast<const uint8_t*>(record.data() + AAX_SPlugInChunk::HeaderSize());
  return std::vector<uint8_t>(data, data + written);
}

void HostInstance::LoadState(const std::vector<uint8_t>& data)
{
  AAX_CTypeID chunkID = 0;
  Check(mInstance->GetChunkIDFromIndex(0, &chunkID), "name its state chunk");
  // Rebuilds the header that SaveState left off, with the data behind it and a zero byte at the
  // end.
  std::vector<unsigned char> record(AAX_SPlugInChunk::HeaderSize() + data.size() + 1, 0);
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
  chunk->fSize = static_cast<int32_t>(data.size());
  chunk->fChunkID = chunkID;
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!data.empty())
    std::memcpy(record.data() + AAX_SPlugInChunk::HeaderSize(), data.data(), data.size());
  Check(mInstance->SetChunk(chunkID, chunk), "restore its state");
}

} // namespace vhost
