#pragma once
// The gain passes of CompensatedSaturateAll (SaturatorPasses.h) with AVX2:
// one register carries two evaluations, both channels each. Callable only on
// a CPU with AVX2 (SimdDispatch.h chooses).

namespace velmora::dsp {

// y[2e + c] = (x[2e + c] * pad[e]) * drive[e]; x may be y.
void ScaleArgumentsAvx2(const double* x, double* y, const double* pad, const double* drive, int evals);

// v[2e + c] = v[2e + c] / drive[e] / pad[e], in place.
void CompensateAvx2(double* v, const double* pad, const double* drive, int evals);

} // namespace velmora::dsp
