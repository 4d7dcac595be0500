#pragma once
// IPlugAAX: the framework's plug-in base for the AAX binding. It joins the
// shared API base (parameters, editor delegate, state), the processor
// (sample rate, block size, latency, bypass delay line) and the AAX
// effect-parameters layer (host parameters, chunks, rendering).

#include <atomic>
#include <vector>

#include "aax/AAX_IController.h"
#include "iplug/IPlugAAX_Parameters.h"
#include "iplug/IPlugAPIBase.h"
#include "iplug/IPlugProcessor.h"
#include "iplug/IPlugStructs.h"

namespace iplug {

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters
{
public:
  // The longest stretch of frames converted and processed at once. A longer
  // host block is processed in consecutive stretches of at most this many
  // frames, so no render call allocates.
  static constexpr int kMaxRenderFrames = 16384;

  IPlugAAX(const InstanceInfo& info, const Config& config);
  ~IPlugAAX() override;

  // The effect-parameters factory of the effect description (slot 0): makes
  // the plug-in object through MakePlug and returns its AAX interface, or
  // null when MakePlug gave none.
  static AAX_IEffectParameters* Create();

  // --- host side ---
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue,
                                            AAX_EUpdateSource source) override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* outIsEqual) const override;
  void RenderAudio(AAX_SIPlugRenderInfo* renderInfo) override;

  // --- plug-in side ---
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  // Tells the host, then stores the value and resizes the bypass delay line.
  void SetLatency(int samples) override;

  // Whether the host's "Master Bypass" is on.
  bool GetHostBypass() const { return mHostBypass.load(std::memory_order_relaxed); }

protected:
  // The host's initialisation: "Master Bypass", then one host parameter per
  // plug-in parameter ("1" to "9"), then the host's sample rate and OnReset.
  AAX_Result EffectInit() override;

private:
  // The plug-in parameter index of a host identifier, or -1.
  int ParamIdxFromID(AAX_CParamID parameterID) const;

  std::atomic<bool> mHostBypass{false};
  // Double-precision buffers the host's audio is converted into, reserved
  // at construction: input and output, two channels each.
  std::vector<double> mInScratch[kMaxChannels];
  std::vector<double> mOutScratch[kMaxChannels];
};

// The plug-in's factory: constructs one plug-in object under a lock. The
// plug-in defines it.
IPlugAAX* MakePlug(const InstanceInfo& info);

} // namespace iplug
