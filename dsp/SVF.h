#pragma once
// Linear trapezoidal-integrated state-variable filter. One record serves as
// high-pass, low-pass, low shelf or inverse low shelf, depending only on the
// coefficients and mixing gains its set-up writes.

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

  double process(double x);

  // Coefficient set-ups. They write a1..sqrtA and leave the states alone.
  // `rate` is the rate at which the record is stepped; the high- and low-pass
  // are stepped twice per sample, so the caller passes twice the sample rate.
  void SetHighPass(double freqHz, double q, double rate);
  void SetLowPass(double freqHz, double q, double rate);
  void SetLowShelf(double freqHz, double q, double gainDb, double rate);
  void SetInverseLowShelf(double freqHz, double q, double gainDb, double rate);
};
