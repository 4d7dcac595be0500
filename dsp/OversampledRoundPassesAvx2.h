#pragma once
// The passes of OversampledRoundPasses.h with AVX2: one register carries two
// evaluations, both channels each. Callable only on a CPU with AVX2
// (SimdDispatch.h chooses).

#include "dsp/Lanes.h"

namespace velmora::dsp {

void DoubledSaturatorArgumentsAvx2(const double* t, const double* pad, const double* drive, int evals, double* a);
void DownsamplerInputsAvx2(const double* z, const double* pad, const double* drive, int evals, V& offset, double* w,
                           double* offsets);

} // namespace velmora::dsp
