// The front pass with AVX2: one 256-bit register holds the high-pass records
// (low half: left, right) and the low-pass records (high half), and each
// step of it steps both filters. The low-pass runs a frame behind: at frame
// i the register takes the high-pass input of frame i and the low-pass
// input of frame i - 1, the high-pass output of frame i - 1, which is ready
// by then; so the two recursions stay as independent as they are apart.
// Every lane does the operations of SVF::process in its order. Only the
// function marked AVX2 uses AVX2 instructions; what it inlines from the
// headers is compiled with it.

#include <immintrin.h>

#include "dsp/PreampFrontPass.h"

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace velmora::dsp {
namespace {

using W = __m256d; // high-pass (left, right), low-pass (left, right)

VELMORA_AVX2 inline W Quad(double hpL, double hpR, double lpL, double lpR)
{
  return _mm256_set_pd(lpR, lpL, hpR, hpL);
}

// Low half from a, high half from b.
VELMORA_AVX2 inline W Halves(V a, V b)
{
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(a), b, 1);
}

VELMORA_AVX2 inline V Low(W w)
{
  return _mm256_castpd256_pd128(w);
}
VELMORA_AVX2 inline V High(W w)
{
  return _mm256_extractf128_pd(w, 1);
}

struct TwoFilters
{
  W a1, a2, a3, m0, m1, m2;
  W ic1eq, ic2eq, band, low, diff;

#define VELMORA_FIELD(x) Quad(hp[0]->x, hp[1]->x, lp[0]->x, lp[1]->x)
  VELMORA_AVX2 TwoFilters(SVF* const hp[2], SVF* const lp[2])
    : a1(VELMORA_FIELD(a1)), a2(VELMORA_FIELD(a2)), a3(VELMORA_FIELD(a3)), m0(VELMORA_FIELD(m0)), m1(VELMORA_FIELD(m1)),
      m2(VELMORA_FIELD(m2)), ic1eq(VELMORA_FIELD(ic1eq)), ic2eq(VELMORA_FIELD(ic2eq)), band(VELMORA_FIELD(band)),
      low(VELMORA_FIELD(low)), diff(VELMORA_FIELD(diff))
  {
  }
#undef VELMORA_FIELD

  VELMORA_AVX2 W Step(W x)
  {
    W y;
    SvfStepInto(*this, x, y);
    return y;
  }

  // The states of one half (0: high-pass, 1: low-pass) back to those of `from`.
  template <int Half>
  VELMORA_AVX2 void KeepHalf(const TwoFilters& from)
  {
    constexpr int mask = Half == 0 ? 0x3 : 0xC;
    ic1eq = _mm256_blend_pd(ic1eq, from.ic1eq, mask);
    ic2eq = _mm256_blend_pd(ic2eq, from.ic2eq, mask);
    band = _mm256_blend_pd(band, from.band, mask);
    low = _mm256_blend_pd(low, from.low, mask);
    diff = _mm256_blend_pd(diff, from.diff, mask);
  }

  VELMORA_AVX2 void Store(SVF* const hp[2], SVF* const lp[2]) const
  {
    alignas(32) double v[5][4];
    _mm256_store_pd(v[0], ic1eq);
    _mm256_store_pd(v[1], ic2eq);
    _mm256_store_pd(v[2], band);
    _mm256_store_pd(v[3], low);
    _mm256_store_pd(v[4], diff);
    SVF* const f[4] = {hp[0], hp[1], lp[0], lp[1]};
    for (int k = 0; k < 4; ++k)
    {
      f[k]->ic1eq = v[0][k];
      f[k]->ic2eq = v[1][k];
      f[k]->band = v[2][k];
      f[k]->low = v[3][k];
      f[k]->diff = v[4][k];
    }
  }
};

} // namespace

VELMORA_AVX2 bool PreampFrontPassAvx2(const PreampFrontChunk& f)
{
  const int n = f.frames;
  if (n == 0)
    return PreampFrontPass(f);
  TwoFilters both(f.hpf, f.lpf);
  SvfLanes pre(f.preShelf);
  const V zero = _mm_setzero_pd();
  V nonFinite = zero; // x - x is zero for a finite x, NaN otherwise
  double* const dst = f.dec + 2 * OSEQ::kHistory;

  // Frame 0: the high-pass only.
  V h0, h1;
  {
    const TwoFilters before = both;
    h0 = Low(both.Step(Halves(FrontInput(f, 0), zero)));
    h1 = Low(both.Step(Halves(zero, zero)));
    both.KeepHalf<1>(before);
  }
  // Frame i of the high-pass, frame i - 1 of the low-pass and the rest of
  // the chain at frame i - 1.
  for (int i = 1; i <= n; ++i)
  {
    const V x = i < n ? FrontInput(f, i) : zero;
    const TwoFilters before = both;
    const W a = both.Step(Halves(x, h0));
    const W b = both.Step(Halves(zero, h1));
    if (i == n)
      both.KeepHalf<0>(before);
    const V l0 = High(a);
    const V l1 = High(b);
    h0 = Low(a);
    h1 = Low(b);
    const int m = i - 1;
    St(dst + 4 * m, l0);
    St(dst + 4 * m + 2, l1);
    nonFinite = _mm_or_pd(nonFinite, _mm_or_pd(_mm_sub_pd(l0, l0), _mm_sub_pd(l1, l1)));
    FrontDecimatorOutput(f, m);
    St(f.y + 2 * m, pre.Step(Ld(f.y + 2 * m)));
  }
  both.Store(f.hpf, f.lpf);
  if (FrontRedoNeeded(f, nonFinite))
    return true;
  pre.Store(f.preShelf);
  return false;
}

} // namespace velmora::dsp
