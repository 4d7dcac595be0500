#pragma once
// The signal path one sample at a time, written the plain way: each channel
// steps its filter objects through their own process calls and reads the
// settings where the chain uses them. Not part of the plug-in: the tests hold
// the block kernel to it bit for bit. Curve is the saturator's exp and tanh:
// the plug-in's own by default; the benchmark also measures the kernel
// against a reading on the C library's.

#include <cstdint>

#include "dsp/PreampBlock.h"
#include "dsp/PreampStages.h"
#include "dsp/PreampState.h"

namespace velmora::test {

using dsp::CompensatedSaturation;
using dsp::DcBlockerStep;
using dsp::LatencyProduct;
using dsp::PreampState;
using dsp::SanitizeInput;
using dsp::SetUpPreampFilters;

// One channel's filter records and DC blocker states.
struct PreampChannel
{
  SVF& hpf;
  SVF& lpf;
  OSEQ& decimator;
  SVF& preShelf;
  OSAA& upsampler;
  OSAA& downsampler;
  SVF& deShelf;
  double& dcX1;
  double& dcY1;
};

inline PreampChannel LeftChannel(PreampState& p)
{
  return {p.mHpfL,         p.mLpfL,     p.mDecimatorL, p.mPreShelfL, p.mUpsamplerL,
          p.mDownsamplerL, p.mDeShelfL, p.mDcX1L,      p.mDcY1L};
}

inline PreampChannel RightChannel(PreampState& p)
{
  return {p.mHpfR,         p.mLpfR,     p.mDecimatorR, p.mPreShelfR, p.mUpsamplerR,
          p.mDownsamplerR, p.mDeShelfR, p.mDcX1R,      p.mDcY1R};
}

inline PreampChannel Channel(PreampState& p, int c)
{
  return c == 0 ? LeftChannel(p) : RightChannel(p);
}

template <class Curve = dsp::CorrectlyRoundedCurve>
inline void ProcessPreampSampleScalar(PreampState& p, double* const inputs[2], double* const outputs[2], int i)
{
  constexpr auto rlx = std::memory_order_relaxed;
  const double d = p.mDenormalOffset;
  p.mDenormalOffset = -d;
  // One reading of the bypass switch serves both channels.
  const bool engaged = p.mEngaged.load(rlx) != 0;

  for (int c = 0; c < 2; ++c)
  {
    const PreampChannel ch = Channel(p, c);
    const double x = p.mModeGain.load(rlx) * (SanitizeInput(inputs[c][i]) - d);
    const double h0 = ch.hpf.process(x);
    const double h1 = ch.hpf.process(0.0);
    const double l0 = ch.lpf.process(h0);
    const double l1 = ch.lpf.process(h1);
    const double y = ch.decimator.process(l0, l1);
    const double u = ch.preShelf.process(y);

    double s;
    if (p.mOversampleFactor.load(rlx) > 0)
    {
      const double t = ch.upsampler.process(u);
      const double P = p.mPad.load(rlx);
      const double B = p.mDrive.load(rlx);
      s = ch.downsampler.process(CompensatedSaturation<Curve>(t + t, P, B));
      for (int j = 1; j < p.mOversampleFactor.load(rlx); ++j)
      {
        const double tj = ch.upsampler.process(0.0);
        const double Pj = p.mPad.load(rlx);
        const double Bj = p.mDrive.load(rlx);
        ch.downsampler.process(CompensatedSaturation<Curve>(tj + tj, Pj, Bj));
      }
    }
    else
    {
      const double P = p.mPad.load(rlx);
      const double B = p.mDrive.load(rlx);
      s = CompensatedSaturation<Curve>(u, P, B);
    }

    const double w = ch.deShelf.process(s);
    const double wet = ((w / p.mModeGain.load(rlx)) * p.mOutputGain.load(rlx)) * p.mPhase.load(rlx);
    const double v = (engaged ? wet : SanitizeInput(inputs[c][i])) - p.mDenormalOffset;
    outputs[c][i] = DcBlockerStep(ch.dcX1, ch.dcY1, v);
  }
}

// A whole block through the per-sample reading, with the same block start
// and end as the kernel.
template <class Curve = dsp::CorrectlyRoundedCurve>
inline int32_t ReferenceProcessPreampBlock(PreampState& p, double fs, double** inputs, double** outputs, int nFrames)
{
  SetUpPreampFilters(p, fs);
  if (nFrames > 0)
  {
    double* const in[2] = {inputs[0], inputs[1]};
    double* const out[2] = {outputs[0], outputs[1]};
    for (int i = 0; i < nFrames; ++i)
      ProcessPreampSampleScalar<Curve>(p, in, out, i);
  }
  return LatencyProduct(p.mEngaged.load(std::memory_order_relaxed), p.mLatencySamples.load(std::memory_order_relaxed));
}

} // namespace velmora::test
