#pragma once
// The resampling filters of both channels stepped a block at a time, with
// the block kernel's batched sums: the same results and the same filter
// states as calling process() on each filter in turn. Channel 0 is lane 0;
// values are interleaved (left, right) per call.

#include "dsp/HalfBandFilters.h"

namespace velmora::dsp {

// n decimator calls: pairs holds (a left, a right, b left, b right) per call;
// y receives (left, right) per call.
void DecimateBlock(OSEQ* const f[2], const double* pairs, int n, double* y);

// n calls of an OSAA pair: v holds (left, right) per call, y receives the
// results the same way.
void ResampleBlock(OSAA* const f[2], const double* v, int n, double* y);

} // namespace velmora::dsp
