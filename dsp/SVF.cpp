#include "dsp/SVF.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// The corner as a fraction of the rate the filter is stepped at. At half the
// rate tan() reaches its pole (1.6e16 at exactly 0.5), and beyond it the warped
// cutoff turns negative or, further on, positive again with a meaningless
// value, either way an unstable filter (the low-pass corner of 22 kHz passes
// that point below a sample rate of 22 kHz). A ratio of 0.5 or more is held
// at kHeldCornerRatio, and so is a NaN ratio; below 0.5 the ratio is used as
// it stands, so every filter that is still stable keeps its exact response.
constexpr double kHeldCornerRatio = 0.4999;

double CornerRatio(double freqHz, double rate)
{
  const double ratio = freqHz / rate;
  return ratio < 0.5 ? ratio : kHeldCornerRatio;
}

// The part every set-up shares: damping k = 1/Q and the three step
// coefficients for the warped cutoff g.
double SetCoefficients(SVF& f, double g, double q)
{
  const double k = 1.0 / q;
  f.a1 = 1.0 / ((k + g) * g + 1.0);
  f.a2 = f.a1 * g;
  f.a3 = f.a2 * g;
  return k;
}

void SetShelf(SVF& f, double freqHz, double q, double A, double rate)
{
  f.A = A;
  f.sqrtA = std::sqrt(A);
  const double g = std::tan(CornerRatio(freqHz, rate) * kPi) / f.sqrtA;
  const double k = SetCoefficients(f, g, q);
  f.m0 = 1.0;
  f.m1 = (f.A - 1.0) * k;
  f.m2 = f.A * f.A - 1.0;
}

} // namespace

void SVF::SetHighPass(double freqHz, double q, double rate)
{
  A = 1.0;
  sqrtA = 1.0;
  const double g = std::tan(CornerRatio(freqHz, rate) * kPi);
  const double k = SetCoefficients(*this, g, q);
  m0 = 1.0;
  m1 = -k;
  m2 = -1.0;
}

void SVF::SetLowPass(double freqHz, double q, double rate)
{
  A = 1.0;
  sqrtA = 1.0;
  const double g = std::tan(CornerRatio(freqHz, rate) * kPi);
  SetCoefficients(*this, g, q);
  m0 = 0.0;
  m1 = 0.0;
  m2 = 1.0;
}

void SVF::SetLowShelf(double freqHz, double q, double gainDb, double rate)
{
  SetShelf(*this, freqHz, q, std::pow(10.0, gainDb / 40.0), rate);
}

void SVF::SetInverseLowShelf(double freqHz, double q, double gainDb, double rate)
{
  SetShelf(*this, freqHz, q, std::pow(10.0, -gainDb / 40.0), rate);
}

void SVF::CopyCoefficients(const SVF& from)
{
  a1 = from.a1;
  a2 = from.a2;
  a3 = from.a3;
  m0 = from.m0;
  m1 = from.m1;
  m2 = from.m2;
  A = from.A;
  sqrtA = from.sqrtA;
}
