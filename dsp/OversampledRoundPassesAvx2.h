#pragma once
// The passes of OversampledRoundPasses.h with AVX2: one register carries two
// evaluations, both channels each. Callable only on a CPU with AVX2
// (SimdDispatch.h chooses).

#include "dsp/Lanes.h"
#include "dsp/SaturatorPassesAvx2.h"

namespace velmora::dsp {

void DoubledSaturatorArgumentsAvx2(const double* t, const double* pad, const double* drive, int evals, double* a);
// One group of DownsamplerInputs: the calls from an even one on, even calls
// taking the offset `even` and odd ones `odd`; the gains as for
// CompensateAvx2.
void DownsamplerInputsAvx2(const double* z, CompensationGains pad, CompensationGains drive, int evals, V even, V odd,
                           double* w, double* offsets);

} // namespace velmora::dsp
