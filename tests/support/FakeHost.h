#pragma once
// A stand-in for the host side of one plug-in instance: a controller that
// records latency reports, an automation delegate that records requests,
// and a small owner that creates, initialises, renders and releases an
// instance the way a host does.

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "aax/AAX_IAutomationDelegate.h"
#include "aax/AAX_IController.h"
#include "aax/AAX_IEffectParameters.h"
#include "iplug/IPlugAAX.h"
#include "iplug/IPlugAAX_RenderInfo.h"
#include "plugin/Velmora.h"

namespace velmora::test {

class FakeAutomation : public AAX_IAutomationDelegate
{
public:
  struct Request
  {
    std::string kind; // "set", "touch", "release"
    std::string id;
    double value;
  };

  AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override { return Add("set", id, value); }
  AAX_Result PostTouchRequest(AAX_CParamID id) override { return Add("touch", id, 0.0); }
  AAX_Result PostReleaseRequest(AAX_CParamID id) override { return Add("release", id, 0.0); }

  std::vector<Request> Requests() const
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
  }
  void Clear()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.clear();
  }

private:
  AAX_Result Add(const char* kind, AAX_CParamID id, double value)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.push_back({kind, id ? id : "", value});
    return AAX_SUCCESS;
  }

  mutable std::mutex mMutex;
  std::vector<Request> mRequests;
};

class FakeController : public AAX_IController
{
public:
  explicit FakeController(float sampleRate = 44100.0f, FakeAutomation* automation = nullptr)
    : mSampleRate(sampleRate), mAutomation(automation)
  {
  }

  AAX_Result GetSampleRate(AAX_CSampleRate* out) const override
  {
    *out = mSampleRate;
    return AAX_SUCCESS;
  }
  // Called on the audio thread; counted, the last value kept.
  AAX_Result SetSignalLatency(int32_t samples) override
  {
    mLatency.store(samples);
    mLatencyReports.fetch_add(1);
    return AAX_SUCCESS;
  }
  AAX_Result GetSignalLatency(int32_t* out) const override
  {
    *out = mLatency.load();
    return AAX_SUCCESS;
  }
  AAX_IAutomationDelegate* GetAutomationDelegate() const override { return mAutomation; }

  int LatencyReports() const { return mLatencyReports.load(); }
  int Latency() const { return mLatency.load(); }

private:
  float mSampleRate;
  FakeAutomation* mAutomation;
  std::atomic<int32_t> mLatency{-1};
  std::atomic<int> mLatencyReports{0};
};

// Releases a host reference when it goes out of scope.
struct InstanceRef
{
  AAX_IEffectParameters* p = nullptr;
  explicit InstanceRef(AAX_IEffectParameters* instance) : p(instance)
  {
    if (p)
      p->AddRef();
  }
  InstanceRef(const InstanceRef&) = delete;
  InstanceRef& operator=(const InstanceRef&) = delete;
  ~InstanceRef()
  {
    if (p)
      p->Release();
  }
  AAX_IEffectParameters* operator->() const { return p; }
  // The plug-in object behind the interface (always a Velmora here).
  Velmora& Plug() const { return static_cast<Velmora&>(static_cast<iplug::AAX_CIPlugParameters&>(*p)); }
};

// One instance as a host holds it: created through the factory, referenced,
// initialised with a controller.
class HostedInstance
{
public:
  explicit HostedInstance(float sampleRate = 44100.0f, FakeAutomation* automation = nullptr)
    : mController(sampleRate, automation), mRef(iplug::IPlugAAX::Create())
  {
    mInitResult = mRef->Initialize(&mController);
  }

  AAX_IEffectParameters* operator->() const { return mRef.p; }
  AAX_IEffectParameters& Api() const { return *mRef.p; }
  Velmora& Plug() const { return mRef.Plug(); }
  FakeController& Controller() { return mController; }
  AAX_Result InitResult() const { return mInitResult; }

  // Renders one host block through the registered procedure.
  void Render(std::vector<std::vector<float>>& inOut, int nFrames)
  {
    float* ptrs[2] = {nullptr, nullptr};
    for (size_t c = 0; c < inOut.size() && c < 2; ++c)
      ptrs[c] = inOut[c].data();
    iplug::AAX_SIPlugRenderInfo info{
      ptrs, ptrs, static_cast<int32_t>(inOut.size()), static_cast<int32_t>(inOut.size()), nFrames, mRef.p};
    iplug::AAX_SIPlugRenderInfo* batch[] = {&info};
    iplug::AAX_CIPlugParameters::StaticRenderAudio(batch, batch + 1);
  }

  // The host's change of a plug-in parameter, by index.
  AAX_Result SetNormalized(int paramIdx, double normalized)
  {
    const std::string id = std::to_string(paramIdx + 1);
    return mRef->UpdateParameterNormalizedValue(id.c_str(), normalized, AAX_eUpdateSource_Parameter);
  }

  double HostNormalized(const char* id) const
  {
    double value = -1.0;
    mRef->GetParameterNormalizedValue(id, &value);
    return value;
  }

  std::string HostDisplay(const char* id) const
  {
    AAX_CString text;
    mRef->GetParameterValueString(id, &text, 0);
    return text.StdString();
  }

private:
  FakeController mController;
  InstanceRef mRef;
  AAX_Result mInitResult = AAX_ERROR_NOT_INITIALIZED;
};

// Chunk records as a host allocates them.
struct HostChunk
{
  std::vector<char> storage;
  AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(storage.data()); }

  static HostChunk WithData(const std::vector<uint8_t>& data)
  {
    HostChunk chunk;
    chunk.storage.assign(AAX_SPlugInChunk::HeaderSize() + std::max<size_t>(data.size(), 1), 0);
    chunk.Get()->fSize = static_cast<int32_t>(data.size());
    chunk.Get()->fChunkID = AAX_FourCC("Vel1");
    if (!data.empty())
      std::memcpy(chunk.Get()->fData, data.data(), data.size());
    return chunk;
  }

  static HostChunk WithRoom(size_t size)
  {
    HostChunk chunk;
    chunk.storage.assign(AAX_SPlugInChunk::HeaderSize() + std::max<size_t>(size, 1), 0);
    chunk.Get()->fSize = static_cast<int32_t>(size);
    return chunk;
  }

  std::vector<uint8_t> Data()
  {
    const auto* bytes = reinterpret_cast<const uint8_t*>(Get()->fData);
    return std::vector<uint8_t>(bytes, bytes + Get()->fSize);
  }
};

} // namespace velmora::test
