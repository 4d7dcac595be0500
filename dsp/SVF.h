#pragma once
// Linear trapezoidal-integrated state-variable filter. One record serves as
// high-pass, low-pass, low shelf or inverse low shelf, depending only on the
// coefficients and mixing gains its set-up writes.
//
// The record is plain data: the set-ups and the step allocate nothing, take
// no lock and call no mathematical function per sample.

struct SVF
{
  double a1 = 0.0;
  double a2 = 0.0;
  double a3 = 0.0;
  double m0 = 0.0;
  double m1 = 0.0;
  double m2 = 0.0;
  double A = 1.0;
  double sqrtA = 1.0;
  double ic1eq = 0.0;
  double ic2eq = 0.0;
  double band = 0.0;
  double low = 0.0;
  double diff = 0.0;

  // One step: one input sample in, one output sample out.
  double process(double x)
  {
    diff = x - ic2eq;
    band = a1 * ic1eq + a2 * diff;
    low = ic2eq + a2 * ic1eq + a3 * diff;
    ic1eq = 2.0 * band - ic1eq;
    ic2eq = 2.0 * low - ic2eq;
    return m0 * x + m1 * band + m2 * low;
  }

  // Coefficient set-ups. They write a1..sqrtA and leave the states alone.
  // `rate` is the rate at which the record is stepped; the high- and low-pass
  // are stepped twice per sample, so the caller passes twice the sample rate.
  void SetHighPass(double freqHz, double q, double rate);
  void SetLowPass(double freqHz, double q, double rate);
  void SetLowShelf(double freqHz, double q, double gainDb, double rate);
  void SetInverseLowShelf(double freqHz, double q, double gainDb, double rate);
};
