/*
 * Runs two symmetric FIR filters, one call at a time. The constructors copy the tap tables into
 * the objects; process shifts its input into the history and sums mirrored pairs under one shared
 * weight. Each result depends on the calls before it, until clear zeroes the history.
 */
#include "dsp/HalfBandFilters.h"

#include <algorithm>

namespace velmora::dsp {

// Index k weighs the history pair at distance 64 - k from the centre; the
// taps at even distances are zero.
// Eight taps a row.
// clang-format off
const double kOSAATaps[OSAA::kTaps] = {
  0.0, -0.000005, 0.0, 0.000012, 0.0, -0.000025, 0.0, 0.000045,
  0.0, -0.000075, 0.0, 0.000118, 0.0, -0.00018, 0.0, 0.000264,
  0.0, -0.000377, 0.0, 0.000524, 0.0, -0.000713, 0.0, 0.000954,
  0.0, -0.001255, 0.0, 0.001627, 0.0, -0.002082, 0.0, 0.002635,
  0.0, -0.003301, 0.0, 0.004099, 0.0, -0.005051, 0.0, 0.006187,
  0.0, -0.007542, 0.0, 0.009163, 0.0, -0.011119, 0.0, 0.013505,
  0.0, -0.01647, 0.0, 0.020254, 0.0, -0.025272, 0.0, 0.032309,
  0.0, -0.043056, 0.0, 0.061915, 0.0, -0.105047, 0.0, 0.317956,
  0.5,
};

// Index k weighs the pair at distance 32 - k.
const double kOSEQTaps[OSEQ::kTaps] = {
  0.0, -0.000016, 0.0, 0.000067, 0.0, -0.000189, 0.0, 0.000438,
  0.0, -0.000891, 0.0, 0.001653, 0.0, -0.002862, 0.0, 0.00469,
  0.0, -0.007364, 0.0, 0.011189, 0.0, -0.016631, 0.0, 0.0245,
  0.0, -0.036479, 0.0, 0.056928, 0.0, -0.101933, 0.0, 0.316897,
  0.5,
};
// clang-format on

} // namespace velmora::dsp

OSAA::OSAA()
{
  std::copy(velmora::dsp::kOSAATaps, velmora::dsp::kOSAATaps + kTaps, mCoeffs);
}

double OSAA::process(double v)
{
  mOffset = -mOffset;
  // Moves the oldest value first, so that none is overwritten before it is copied; the one at
  // index 128 drops out.
  for (int k = kHistory - 1; k >= 1; --k)
    mHistory[k] = mHistory[k - 1];
  mHistory[0] = v + mOffset;

  double y = mCoeffs[0] * (mHistory[0] + mHistory[128]);
  for (int k = 1; k < 64; ++k)
    y = y + mCoeffs[k] * (mHistory[k] + mHistory[128 - k]);
  // The centre is its own mirror image, so a pair sum would count it twice.
  y = y + mCoeffs[64] * mHistory[64];
  return y - mOffset;
}

void OSAA::clear()
{
  std::fill(mHistory, mHistory + kHistory, 0.0);
}

OSEQ::OSEQ()
{
  std::copy(velmora::dsp::kOSEQTaps, velmora::dsp::kOSEQTaps + kTaps, mCoeffs);
}

double OSEQ::process(double a, double b)
{
  for (int k = kHistory - 1; k >= 1; --k)
    mHistory[k] = mHistory[k - 1];
  mHistory[0] = a;

  // Summed before b is stored, so mHistory[32] is the a of 16 calls ago and the centre contributes
  // 2 * 0.5 * a = a.
  double y = mCoeffs[0] * (mHistory[0] + mHistory[64]);
  for (int k = 1; k < 32; ++k)
    y = y + mCoeffs[k] * (mHistory[k] + mHistory[64 - k]);
  y = mCoeffs[32] * mHistory[32] + y;

  // b gets no output of its own; it only enters the window of later calls.
  for (int k = kHistory - 1; k >= 1; --k)
    mHistory[k] = mHistory[k - 1];
  mHistory[0] = b;
  return y + y;
}

void OSEQ::clear()
{
  std::fill(mHistory, mHistory + kHistory, 0.0);
}
