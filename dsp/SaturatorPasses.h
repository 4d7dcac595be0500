#pragma once
// The saturator curve over an array of arguments, one function at a time:
// every exp first, then every second exp, then every tanh. Each value goes
// through exactly the operations of Saturate() (PreampStages.h), so the
// results are the same bits; but the calls of one pass do not wait on each
// other, so they overlap. The arrays stay plain doubles in and out, so that
// a vector exp or tanh can take the place of a pass as it stands.

#include <cmath>

namespace velmora::dsp {

// v[0..n-1] = tanh(exp(exp(v) - 1) - 1), in place.
inline void SaturateAll(double* v, int n)
{
  for (int i = 0; i < n; ++i)
    v[i] = std::exp(v[i]);
  for (int i = 0; i < n; ++i)
    v[i] = std::exp(v[i] - 1.0);
  for (int i = 0; i < n; ++i)
    v[i] = std::tanh(v[i] - 1.0);
}

} // namespace velmora::dsp
