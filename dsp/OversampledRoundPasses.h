#pragma once
// The block kernel's oversampled saturator round (PreampBlock.cpp) as plain
// passes, for the rounds where no evaluation needs its own branch.
//
// A round of sub-samples alone (no evaluation at the base rate) takes its
// t, curve and down-sampler values in evaluation order, so the saturator's
// arguments and the compensation run straight over the evaluations. A round
// is uniform when, besides, every sample in it has the same number F of
// sub-samples there, the first one first: evaluation e is then sub-sample
// j = e % F of the round's sample i = e / F, and the up-sampler's inputs and
// the down-sampler's kept calls follow from e alone.
//
// Each pass gives every value the operations of the per-sample reading in
// its order; an AVX2 form (two evaluations per register) runs where the
// path chosen at load (SimdDispatch.h) is AVX2.

#include "dsp/Lanes.h"
#include "dsp/PreampScratch.h"

namespace velmora::dsp {

// F when the round's evaluations, of the kinds given, form a uniform round
// with F sub-samples per sample; 0 otherwise.
int UniformFactor(const PreampScratch::EvalKind* kind, int evals);

// The sample each of a round's evaluations, of the kinds given, belongs to,
// into sample[e]: a base-rate evaluation or a first sub-sample begins the
// next one, from 0 on; a round that begins with a further sub-sample is one
// of the further rounds of `openSample`, the chunk's open last sample.
void EvaluationSamples(const PreampScratch::EvalKind* kind, int evals, int openSample, int* sample);

// The up-sampler's calls of a uniform round of `frames` samples: call
// e = F i + j stores x + o_e, with x = u[i] at j = 0 and x = 0 at j > 0, into
// w[e] and o_e into offsets[e] (pairs: left, right), where the offset flips
// its sign before each call, o_e = -o_(e-1); `offset` holds o_(-1) on entry
// and the last call's on return. Returns whether every value stored is
// finite (neither NaN nor infinite).
bool UniformUpsamplerInputs(const double* u, int frames, int factor, V& offset, double* w, double* offsets);

// The calls the up-sampler's shortcut for two sub-samples per sample leaves
// to the full sums, and how many.
struct CallList
{
  const int* call;
  int count;
};

// The up-sampler's outputs y - o_e (into dst[e]) at the first sub-samples
// of a uniform round with two sub-samples per sample, whose calls stored
// `first` and `stuffed` as UniformUpsamplerInputs does, when every one of
// them has the window ConstantWindowOutputs (HalfBandBlocks.h) takes: every
// odd tap's value equal to the history's newest, non-zero, value, here the
// stuffed zero plus the further sub-samples' offset. Computes them as that
// does and returns the further sub-samples' calls, left to the full sums;
// returns {nullptr, 0} and writes nothing when some first sub-sample's
// window differs. w, c and the conditions on them as for
// ConstantWindowOutputs.
CallList TwoPerSampleWindowOutputs(const double* w, int calls, const V* c, V first, V stuffed, double* dst);

// The down-sampler's kept calls of a uniform round of `frames` samples:
// call F k, whose output is sample k's. Tables of their own for F = 2,
// otherwise written to the buffers given.
struct KeptCalls
{
  const int* call;
  const int* sample;
};
KeptCalls UniformKeptCalls(int factor, int frames, int* call, int* sample);

// The saturator's arguments of a round of sub-samples alone, from the
// up-sampler's outputs t (doubled to make up for the stuffed zeros):
//   a[e] = ((t[e] + t[e]) * pad[e]) * drive[e].
void DoubledSaturatorArguments(const double* t, const double* pad, const double* drive, int evals, double* a);

// The compensated curve values of a round of sub-samples alone into the
// down-sampler's calls: w[e] = z[e] / drive[e] / pad[e] + o_e and
// offsets[e] = o_e, the offset flipping as above. Returns whether every
// value stored in w is finite.
bool DownsamplerInputs(const double* z, const double* pad, const double* drive, int evals, V& offset, double* w,
                       double* offsets);

} // namespace velmora::dsp
