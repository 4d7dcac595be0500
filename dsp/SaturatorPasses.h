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

} // namespace velmora::dsp
