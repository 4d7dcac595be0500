#pragma once
// The saturator curve over an array of arguments, one function at a time:
// every exp first, then every second exp, then every tanh, each pass in the
// widest lanes of the path chosen at load (SimdDispatch.h). The exp and tanh
// are the correctly rounded ones of dsp/math, whose passes return the scalar
// form's bits for every value, so each value ends up exactly as Saturate()
// (PreampStages.h) computes it, on either path.

namespace velmora::dsp {

// v[0..n-1] = tanh(exp(exp(v) - 1) - 1), in place.
void SaturateAll(double* v, int n);

// The saturator with its gain compensation over a round of evaluations, each
// one frame of both channels (left, right), with its own pad and drive:
//   y[2e + c] = NL((x[2e + c] * pad[e]) * drive[e]) / drive[e] / pad[e],
// exactly as CompensatedSaturation() (PreampStages.h) computes each value.
// The gains are applied in passes of their own, like the curve: two
// evaluations per register on the AVX2 path. x may be y.
void CompensatedSaturateAll(const double* x, double* y, const double* pad, const double* drive, int evals);

} // namespace velmora::dsp
