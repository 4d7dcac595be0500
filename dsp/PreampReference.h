#pragma once
// A whole block through the plain per-sample reading of the chain. Not used
// by the plug-in: the tests hold the block kernel to it bit for bit, and the
// benchmark measures the kernel against it.

#include <cstdint>

#include "dsp/PreampScalar.h"
#include "dsp/PreampView.h"

namespace velmora::dsp {

inline int32_t ReferenceProcessPreampBlock(const PreampView& p, double fs, double** inputs,
                                           double** outputs, int nFrames)
{
  SetUpPreampFilters(p, fs);
  if (nFrames > 0)
  {
    double* const in[2] = {inputs[0], inputs[1]};
    double* const out[2] = {outputs[0], outputs[1]};
    for (int i = 0; i < nFrames; ++i)
      ProcessPreampSampleScalar(p, in, out, i);
  }
  return LatencyProduct(p.engaged->load(std::memory_order_relaxed),
                        p.latencySamples->load(std::memory_order_relaxed));
}

} // namespace velmora::dsp
