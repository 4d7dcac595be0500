#pragma once
// The gain passes of CompensatedSaturateAll (SaturatorPasses.h) with AVX2:
// one register carries two evaluations, both channels each. Callable only on
// a CPU with AVX2 (SimdDispatch.h chooses).

namespace velmora::dsp {

// y[2e + c] = (x[2e + c] * pad[e]) * drive[e]; x may be y.
void ScaleArgumentsAvx2(const double* x, double* y, const double* pad, const double* drive, int evals);

// v[2e + c] = v[2e + c] / drive[e] / pad[e], in place. With
// drive.reciprocals (pad.reciprocals) set, drive.g (pad.g) holds the gains'
// exact reciprocals, which the pass multiplies by instead.
struct CompensationGains
{
  const double* g;
  bool reciprocals;
};
void CompensateAvx2(double* v, CompensationGains pad, CompensationGains drive, int evals);

} // namespace velmora::dsp
