#pragma once
// The batched half-band sums of HalfBandBlocks.h with AVX2: one register
// carries two calls, both channels each, so one instruction does the work of
// two; every sum still runs over the same terms in the same order. Callable
// only on a CPU with AVX2 (SimdDispatch.h chooses).

#include "dsp/Lanes.h"

namespace velmora::dsp {

void DecimatorOutputsAvx2(const double* w, int n, const V* c, bool sparse, double* y);
void ResamplerOutputsAvx2(const double* w, const int* pos, int count, const V* c, bool sparse, const double* offsets,
                          double* dst, const int* slot);

} // namespace velmora::dsp
