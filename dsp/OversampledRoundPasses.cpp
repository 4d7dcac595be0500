#include "dsp/OversampledRoundPasses.h"

#include <array>
#include <cstring>

#include "dsp/HalfBandBlocks.h"
#include "dsp/OversampledRoundPassesAvx2.h"
#include "dsp/PowerOfTwoDivision.h"
#include "dsp/SimdDispatch.h"

namespace velmora::dsp {
namespace {

using EvalKind = PreampScratch::EvalKind;
using enum PreampScratch::EvalKind;

// The kinds of a full uniform round with two sub-samples per sample.
constexpr std::array<EvalKind, PreampScratch::kEvals> kTwoPerSample = [] {
  std::array<EvalKind, PreampScratch::kEvals> k{};
  for (int e = 0; e < PreampScratch::kEvals; ++e)
    k[e] = e % 2 == 0 ? kFirstSubSample : kFurtherSubSample;
  return k;
}();

// 0, 1, 2, ..: the samples of a round, in order.
constexpr std::array<int, PreampScratch::kFrames> kSamples = [] {
  std::array<int, PreampScratch::kFrames> k{};
  for (int i = 0; i < PreampScratch::kFrames; ++i)
    k[i] = i;
  return k;
}();

// 2 i and 2 i + 1: the calls of sample i's first and further sub-sample
// with two per sample.
constexpr std::array<int, PreampScratch::kFrames> kFirstCalls = [] {
  std::array<int, PreampScratch::kFrames> k{};
  for (int i = 0; i < PreampScratch::kFrames; ++i)
    k[i] = 2 * i;
  return k;
}();
constexpr std::array<int, PreampScratch::kEvals / 2> kFurtherCalls = [] {
  std::array<int, PreampScratch::kEvals / 2> k{};
  for (int i = 0; i < PreampScratch::kEvals / 2; ++i)
    k[i] = 2 * i + 1;
  return k;
}();

// Whether every value added is finite: x - x is +0 (all bits clear) for a
// finite x and NaN otherwise (as in AllFinite, HalfBandBlocks.h).
class FiniteCheck
{
public:
  void Add(V x) { mAcc = _mm_or_pd(mAcc, _mm_sub_pd(x, x)); }
  bool All() const { return _mm_movemask_pd(_mm_cmpeq_pd(mAcc, _mm_setzero_pd())) == 3; }

private:
  V mAcc = _mm_setzero_pd();
};

} // namespace

int UniformFactor(const EvalKind* kind, int evals)
{
  if (evals == 0 || kind[0] != kFirstSubSample)
    return 0;
  int factor = 1;
  while (factor < evals && kind[factor] == kFurtherSubSample)
    ++factor;
  if (evals % factor != 0)
    return 0;
  if (factor == 2)
    return std::memcmp(kind, kTwoPerSample.data(), static_cast<size_t>(evals)) == 0 ? 2 : 0;
  for (int e = factor; e < evals; e += factor)
  {
    if (kind[e] != kFirstSubSample)
      return 0;
    for (int j = 1; j < factor; ++j)
      if (kind[e + j] != kFurtherSubSample)
        return 0;
  }
  return factor;
}

void EvaluationSamples(const EvalKind* kind, int evals, int openSample, int* sample)
{
  int i = evals > 0 && kind[0] == kFurtherSubSample ? openSample : -1;
  for (int e = 0; e < evals; ++e)
  {
    i += kind[e] != kFurtherSubSample;
    sample[e] = i;
  }
}

bool UniformUpsamplerInputs(const double* u, int frames, int factor, V& offset, double* w, double* offsets)
{
  if (factor == 2)
  {
    // The first sub-samples take -offset, the further ones +offset.
    const V first = Negate(offset);
    const V further = offset;
    const V stuffed = _mm_add_pd(_mm_setzero_pd(), further);
    FiniteCheck finite;
    finite.Add(stuffed);
    for (int i = 0; i < frames; ++i)
    {
      const V x = _mm_add_pd(Ld(u + 2 * i), first);
      finite.Add(x);
      St(w + 4 * i, x);
      St(w + 4 * i + 2, stuffed);
      St(offsets + 4 * i, first);
      St(offsets + 4 * i + 2, further);
    }
    return finite.All();
  }
  FiniteCheck finite;
  V o = offset;
  int e = 0;
  for (int i = 0; i < frames; ++i)
  {
    o = Negate(o);
    const V x = _mm_add_pd(Ld(u + 2 * i), o);
    finite.Add(x);
    St(w + 2 * e, x);
    St(offsets + 2 * e, o);
    ++e;
    for (int j = 1; j < factor; ++j)
    {
      o = Negate(o);
      const V stuffed = _mm_add_pd(_mm_setzero_pd(), o);
      finite.Add(stuffed);
      St(w + 2 * e, stuffed);
      St(offsets + 2 * e, o);
      ++e;
    }
  }
  offset = o;
  return finite.All();
}

CallList TwoPerSampleWindowOutputs(const double* w, int calls, const V* c, V first, V stuffed, double* dst)
{
  constexpr int kNewest = OSAA::kHistory - 1;
  // First sub-sample 2 i reads its odd taps at the frames 128 + 2 i, 126 +
  // 2 i, .., 2 i + 2: the history's even frames from 2 i + 2 up, then the
  // values the further sub-samples before it stored. All hold k when the
  // history's even frames 2 .. 128 and the stuffed value do.
  const V k = Ld(w + 2 * kNewest);
  const auto equal = [&](V x) { return _mm_movemask_pd(_mm_cmpeq_pd(x, k)) == 3; };
  if (!NonZero(k) || !equal(stuffed))
    return {nullptr, 0};
  bool same = true;
  for (int f = 2; f < kNewest; f += 2)
    same &= equal(Ld(w + 2 * f));
  if (!same)
    return {nullptr, 0};
  const V fixed = halfband_detail::ConstantWindowFixedPart(c, k);
  for (int m = 0; m < calls; m += 2)
    St(dst + 2 * m, halfband_detail::ConstantWindowOutput(w, m, c, fixed, first));
  return {kFurtherCalls.data(), calls / 2};
}

KeptCalls UniformKeptCalls(int factor, int frames, int* call, int* sample)
{
  if (factor == 2)
    return {kFirstCalls.data(), kSamples.data()};
  for (int i = 0; i < frames; ++i)
  {
    call[i] = factor * i;
    sample[i] = i;
  }
  return {call, sample};
}

void DoubledSaturatorArguments(const double* t, const double* pad, const double* drive, int evals, double* a)
{
  if (ActiveSimdPath() == SimdPath::kAvx2)
  {
    DoubledSaturatorArgumentsAvx2(t, pad, drive, evals, a);
    return;
  }
  for (int e = 0; e < evals; ++e)
  {
    const V x = Ld(t + 2 * e);
    St(a + 2 * e, _mm_mul_pd(_mm_mul_pd(_mm_add_pd(x, x), Splat(pad[e])), Splat(drive[e])));
  }
}

namespace {

// Even calls take `even`, odd ones `odd`.
template <bool DriveReciprocal, bool PadReciprocal>
bool Downsample(const double* z, const RoundDivisor& pad, const RoundDivisor& drive, int evals, V even, V odd,
                double* w, double* offsets)
{
  FiniteCheck finite;
  const auto call = [&](int e, V o) {
    const V q = Divide<PadReciprocal>(Divide<DriveReciprocal>(Ld(z + 2 * e), drive, e), pad, e);
    const V x = _mm_add_pd(q, o);
    finite.Add(x);
    St(w + 2 * e, x);
    St(offsets + 2 * e, o);
  };
  int e = 0;
  for (; e + 2 <= evals; e += 2)
  {
    call(e, even);
    call(e + 1, odd);
  }
  if (e < evals)
    call(e, even);
  return finite.All();
}

} // namespace

bool DownsamplerInputs(const double* z, const double* pad, const double* drive, int evals, V& offset, double* w,
                       double* offsets)
{
  // Even calls take -offset, odd ones +offset.
  const V even = Negate(offset);
  const V odd = offset;
  const RoundDivisor pg = DivisorsOfRound(pad, evals);
  const RoundDivisor dg = DivisorsOfRound(drive, evals);
  const bool finite = ActiveSimdPath() == SimdPath::kAvx2
                        ? DownsamplerInputsAvx2(z, pg, dg, evals, even, odd, w, offsets)
                        : ForDivisorKinds(dg, pg, [&]<bool D, bool P>() {
                            return Downsample<D, P>(z, pg, dg, evals, even, odd, w, offsets);
                          });
  if (evals % 2 != 0)
    offset = even;
  return finite;
}

} // namespace velmora::dsp
