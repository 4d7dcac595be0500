#pragma once
// The resampling filters of both channels stepped a block at a time through
// the block kernel's batched sums (on the path chosen at load), in the
// kernel's chunk sizes: for the tests that hold those sums to the filters'
// own process(). Channel 0 is lane 0; values are interleaved (left, right)
// per call.

#include <algorithm>

#include "dsp/HalfBandBlocks.h"
#include "dsp/HalfBandFilters.h"
#include "dsp/Lanes.h"
#include "dsp/PreampBlock.h"
#include "dsp/SimdDispatch.h"

namespace velmora::test {

using dsp::AllFinite;
using dsp::Ld;
using dsp::Left;
using dsp::LoadCoefficients;
using dsp::LoadHistory;
using dsp::Negate;
using dsp::NonZero;
using dsp::Pair;
using dsp::Right;
using dsp::St;
using dsp::StoreHistory;
using dsp::V;

constexpr int kChunk = dsp::kPreampChunkFrames;
constexpr int kMaxEvals = dsp::kPreampChunkEvals;
constexpr int kAAHist = OSAA::kHistory;
constexpr int kEQHist = OSEQ::kHistory;

// n decimator calls: pairs holds (a left, a right, b left, b right) per call;
// y receives (left, right) per call.
inline void DecimateBlock(OSEQ* const f[2], const double* pairs, int n, double* y)
{
  alignas(16) double w[2 * (kEQHist + 2 * kChunk)];
  alignas(16) double out[2 * kChunk];
  V c[OSEQ::kTaps];
  const bool tapsSparse = LoadCoefficients(f, c);
  for (int done = 0; done < n;)
  {
    const int len = std::min(kChunk, n - done);
    LoadHistory(f, w);
    std::copy(pairs + 4 * done, pairs + 4 * (done + len), w + 2 * kEQHist);
    dsp::ActiveHalfBandKernels().decimatorOutputs(w, len, c, tapsSparse && AllFinite(w, kEQHist + 2 * len), out);
    StoreHistory(f, w, 2 * len);
    std::copy(out, out + 2 * len, y + 2 * done);
    done += len;
  }
}

// n calls of an OSAA pair: v holds (left, right) per call, y receives the
// results the same way.
inline void ResampleBlock(OSAA* const f[2], const double* v, int n, double* y)
{
  alignas(16) double w[2 * (kAAHist + kMaxEvals)];
  alignas(16) double offsets[2 * kMaxEvals];
  int calls[kMaxEvals];
  V c[OSAA::kTaps];
  const bool tapsSparse = LoadCoefficients(f, c);
  V offset = Pair(f[0]->mOffset, f[1]->mOffset);
  for (int done = 0; done < n;)
  {
    const int len = std::min(kMaxEvals, n - done);
    LoadHistory(f, w);
    for (int m = 0; m < len; ++m)
    {
      offset = Negate(offset);
      St(w + 2 * (kAAHist + m), _mm_add_pd(Ld(v + 2 * (done + m)), offset));
      St(offsets + 2 * m, offset);
      calls[m] = m;
    }
    const bool sparse = tapsSparse && NonZero(offset) && AllFinite(w, kAAHist + len);
    dsp::ActiveHalfBandKernels().resamplerOutputs(w, calls, len, c, sparse, offsets, y + 2 * done, nullptr);
    StoreHistory(f, w, len);
    done += len;
  }
  f[0]->mOffset = Left(offset);
  f[1]->mOffset = Right(offset);
}

} // namespace velmora::test
