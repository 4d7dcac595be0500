#pragma once
// The render context of the framework's native render procedure
// (AAX_CIPlugParameters::StaticRenderAudio, registered with every component
// of the effect description).
//
// The host fills one record per instance and render call and calls the
// procedure with an array of record pointers:
//
//   iplug::AAX_SIPlugRenderInfo info{ins, outs, 1, 1, nFrames, instance};
//   iplug::AAX_SIPlugRenderInfo* batch[] = {&info};
//   renderProc(batch, batch + 1);
//
// Audio is single precision, one buffer per channel, each at least
// mNumSamples long. An output buffer may be the same as the input buffer of
// its channel. mInstance is the interface that the slot-0 factory returned;
// the procedure renders nothing for a record without one.

#include <cstdint>

class AAX_IEffectParameters;

namespace iplug {

struct AAX_SIPlugRenderInfo
{
  float* const* mAudioInputs;  // mNumInputChannels buffers
  float* const* mAudioOutputs; // mNumOutputChannels buffers
  int32_t mNumInputChannels;   // 1 for the mono component, 2 for stereo
  int32_t mNumOutputChannels;
  int32_t mNumSamples; // frames in this call; 0 or less renders none
  AAX_IEffectParameters* mInstance;
};

// inInstancesEnd is one past the last element of inInstancesBegin.
typedef void (*AAX_CIPlugRenderProc)(AAX_SIPlugRenderInfo* const inInstancesBegin[], const void* inInstancesEnd);

} // namespace iplug
