#pragma once
// The passes of OversampledRoundPasses.h with AVX2: one register carries two
// evaluations, both channels each. Callable only on a CPU with AVX2
// (SimdDispatch.h chooses).

#include "dsp/Lanes.h"
#include "dsp/PowerOfTwoDivision.h"

namespace velmora::dsp {

void DoubledSaturatorArgumentsAvx2(const double* t, const double* pad, const double* drive, int evals, double* a);
// DownsamplerInputs with the calls' offsets given: `even` for the even
// calls, `odd` for the odd ones.
bool DownsamplerInputsAvx2(const double* z, const RoundDivisor& pad, const RoundDivisor& drive, int evals, V even,
                           V odd, double* w, double* offsets);

} // namespace velmora::dsp
