#pragma once
// The half-band filters of both channels (one per lane) stepped many calls
// at once: the same results and filter states as calling process() on each
// filter in turn. A work buffer holds a filter pair's history in time order,
// oldest first, then the new values, interleaved (left, right).

#include "dsp/HalfBandFilters.h"
#include "dsp/Lanes.h"

namespace velmora::dsp {

// OSEQ: the outputs of n calls into y, (left, right) per call. w holds the
// 65 old values, then the pair (a, b) of each call. `sparse` may be true only
// when the taps at even distances from the centre are zero and the buffer
// holds no NaN or infinity (AllFinite); the sums then skip the zero taps.
void DecimatorOutputs(const double* w, int n, const V* c, bool sparse, double* y);

// OSAA: y - offset at the calls pos[0..count-1], stored to dst + 2 * slot[j]
// (slot = pos when null). w holds the 129 old values, then the value each
// call stored (input plus its offset); offsets holds the offset of each call.
// `sparse` as above, and only with a non-zero offset.
void ResamplerOutputs(const double* w, const int* pos, int count, const V* c, bool sparse,
                      const double* offsets, double* dst, const int* slot);

// True when no value among the first `frames` frames of a work buffer is
// NaN or infinite.
bool AllFinite(const double* w, int frames);

// Loads the taps of both lanes; returns whether every tap at an even
// distance from the centre (even k before the centre) is zero.
template <class Filter>
bool LoadCoefficients(Filter* const f[2], V* c)
{
  bool evenZero = true;
  for (int k = 0; k < Filter::kTaps; ++k)
  {
    c[k] = Pair(f[0]->mCoeffs[k], f[1]->mCoeffs[k]);
    if (k % 2 == 0 && k != Filter::kTaps - 1)
      evenZero = evenZero && f[0]->mCoeffs[k] == 0.0 && f[1]->mCoeffs[k] == 0.0;
  }
  return evenZero;
}

// History (newest first) -> work buffer (oldest first).
template <class Filter>
void LoadHistory(Filter* const f[2], double* w)
{
  constexpr int n = Filter::kHistory;
  for (int t = 0; t < n; ++t)
  {
    w[2 * t] = f[0]->mHistory[n - 1 - t];
    w[2 * t + 1] = f[1]->mHistory[n - 1 - t];
  }
}

// Work buffer -> history, after `values` new values were appended.
template <class Filter>
void StoreHistory(Filter* const f[2], const double* w, int values)
{
  constexpr int n = Filter::kHistory;
  const int newest = n - 1 + values;
  for (int k = 0; k < n; ++k)
  {
    f[0]->mHistory[k] = w[2 * (newest - k)];
    f[1]->mHistory[k] = w[2 * (newest - k) + 1];
  }
}

} // namespace velmora::dsp
