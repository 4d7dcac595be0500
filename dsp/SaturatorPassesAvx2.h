#pragma once
// The gain passes of CompensatedSaturateAll (SaturatorPasses.h) with AVX2:
// one register carries two evaluations, both channels each. Callable only on
// a CPU with AVX2 (SimdDispatch.h chooses).

#include "dsp/PowerOfTwoDivision.h"

namespace velmora::dsp {

// y[2e + c] = (x[2e + c] * pad[e]) * drive[e]; x may be y.
void ScaleArgumentsAvx2(const double* x, double* y, const double* pad, const double* drive, int evals);

// v[2e + c] = v[2e + c] / drive[e] / pad[e], in place; each divisor by
// its reciprocal where it has one for the whole round (PowerOfTwoDivision.h).
void CompensateAvx2(double* v, const RoundDivisor& pad, const RoundDivisor& drive, int evals);

} // namespace velmora::dsp
