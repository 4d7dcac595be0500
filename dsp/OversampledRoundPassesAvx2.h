#pragma once
// The passes of OversampledRoundPasses.h with AVX2: one register carries two
// evaluations, both channels each. Callable only on a CPU with AVX2
// (SimdDispatch.h chooses).

#include "dsp/Lanes.h"

namespace velmora::dsp {

void DoubledSaturatorArgumentsAvx2(const double* t, const double* pad, const double* drive, int evals, double* a);
// A gain of every evaluation of a round: g[e], or, with `reciprocal` set,
// one and the same power of two throughout, whose exact reciprocal r the
// compensation multiplies by instead.
struct RoundGain
{
  const double* g;
  double r;
  bool reciprocal;
};

// DownsamplerInputs with the calls' offsets given: `even` for the even
// calls, `odd` for the odd ones.
bool DownsamplerInputsAvx2(const double* z, RoundGain pad, RoundGain drive, int evals, V even, V odd, double* w,
                           double* offsets);

} // namespace velmora::dsp
