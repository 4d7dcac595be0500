#pragma once
// The preamp's signal path over its state (PreampState.h): the per-block
// filter set-up, the block kernel and the reset of the resampling filters.

#include <cmath>
#include <cstdint>

#include "dsp/PreampState.h"

namespace velmora::dsp {

// The per-block coefficient set-up of all eight filter records for the
// sample rate fs. The settings are read once for both channels.
void SetUpPreampFilters(PreampState& p, double fs);

// One block through the whole chain. inputs/outputs hold the left and right
// channel pointers; a channel's input and output may be the same buffer.
// Returns the latency the settings imply after the last sample
// (mEngaged x mLatencySamples); reporting it is the caller's job.
int32_t ProcessPreampBlock(PreampState& p, double fs, double** inputs, double** outputs, int nFrames);

// Clears the two decimators and the four oversampling filters.
void ClearResamplingFilters(PreampState& p);

// A non-finite input sample is taken as silence, so that one bad value from
// upstream cannot leave the filter states non-finite for good.
inline double SanitizeInput(double x)
{
  return std::isfinite(x) ? x : 0.0;
}

// The latency product, wrapping like a 32-bit integer multiply.
inline int32_t LatencyProduct(int32_t engaged, int32_t latencySamples)
{
  return static_cast<int32_t>(static_cast<uint32_t>(engaged) * static_cast<uint32_t>(latencySamples));
}

} // namespace velmora::dsp
