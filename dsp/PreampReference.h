#pragma once
// A whole block through the plain per-sample reading of the chain: the
// reference the block kernel must match bit for bit.

#include <cstdint>

#include "dsp/PreampBlock.h"
#include "dsp/PreampScalar.h"
#include "dsp/PreampState.h"

namespace velmora::dsp {

inline int32_t ReferenceProcessPreampBlock(PreampState& p, double fs, double** inputs, double** outputs,
                                           int nFrames)
{
  SetUpPreampFilters(p, fs);
  if (nFrames > 0)
  {
    double* const in[2] = {inputs[0], inputs[1]};
    double* const out[2] = {outputs[0], outputs[1]};
    for (int i = 0; i < nFrames; ++i)
      ProcessPreampSampleScalar(p, in, out, i);
  }
  return LatencyProduct(p.mEngaged.load(std::memory_order_relaxed),
                        p.mLatencySamples.load(std::memory_order_relaxed));
}

} // namespace velmora::dsp
