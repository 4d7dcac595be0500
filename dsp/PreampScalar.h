#pragma once
// The signal path one sample at a time, written the plain way: each channel
// steps its filter objects through their own process calls and reads the
// settings where the chain uses them. The block kernel falls back to it for
// a sample that asks for more oversampling sub-samples than its scratch
// memory holds; the tests and the benchmark use it as the reference that the
// block kernel must match bit for bit.

#include <cmath>
#include <cstdint>

#include "dsp/PreampView.h"

namespace velmora::dsp {

// The saturator curve: tanh(exp(exp(v) - 1) - 1). NL(0) = 0, slope 1 at 0,
// exactly 1 for large positive v, tending to tanh(1/e - 1) for large negative v.
inline double Saturate(double v)
{
  return std::tanh(std::exp(std::exp(v) - 1.0) - 1.0);
}

inline void ProcessPreampSampleScalar(const PreampView& p, double* const inputs[2],
                                      double* const outputs[2], int i)
{
  constexpr auto rlx = std::memory_order_relaxed;
  const double d = *p.denormalOffset;
  *p.denormalOffset = -d;
  // One reading of the bypass switch serves both channels.
  const bool engaged = p.engaged->load(rlx) != 0;

  for (int c = 0; c < 2; ++c)
  {
    const double x = p.modeGain->load(rlx) * (SanitizeInput(inputs[c][i]) - d);
    const double h0 = p.hpf[c]->process(x);
    const double h1 = p.hpf[c]->process(0.0);
    const double l0 = p.lpf[c]->process(h0);
    const double l1 = p.lpf[c]->process(h1);
    const double y = p.decimator[c]->process(l0, l1);
    const double u = p.preShelf[c]->process(y);

    double s;
    if (p.oversampleFactor->load(rlx) > 0)
    {
      const double t = p.upsampler[c]->process(u);
      const double P = p.pad->load(rlx);
      const double B = p.drive->load(rlx);
      s = p.downsampler[c]->process(Saturate(((t + t) * P) * B) / B / P);
      for (int j = 1; j < p.oversampleFactor->load(rlx); ++j)
      {
        const double tj = p.upsampler[c]->process(0.0);
        const double Pj = p.pad->load(rlx);
        const double Bj = p.drive->load(rlx);
        p.downsampler[c]->process(Saturate(((tj + tj) * Pj) * Bj) / Bj / Pj);
      }
    }
    else
    {
      const double P = p.pad->load(rlx);
      const double B = p.drive->load(rlx);
      s = Saturate((u * P) * B) / B / P;
    }

    const double w = p.deShelf[c]->process(s);
    const double wet = ((w / p.modeGain->load(rlx)) * p.outputGain->load(rlx)) * p.phase->load(rlx);
    const double v = (engaged ? wet : SanitizeInput(inputs[c][i])) - *p.denormalOffset;
    const double out = (0.999 * *p.dcY1[c]) + v - *p.dcX1[c];
    *p.dcY1[c] = out;
    *p.dcX1[c] = v;
    outputs[c][i] = out;
  }
}

} // namespace velmora::dsp
