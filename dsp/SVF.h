#pragma once
// Linear trapezoidal-integrated state-variable filter. One record serves as
// high-pass, low-pass, low shelf or inverse low shelf, depending only on the
// coefficients and mixing gains its set-up writes.
//
// The record is plain data: the set-ups and the step allocate nothing, take
// no lock and call no mathematical function per sample.

// One step of the filter on any record with the SVF's fields, for any lane
// type (double, or a vector of doubles acting lane by lane):
//   diff = x - ic2eq
//   band = a1 ic1eq + a2 diff
//   low  = ic2eq + a2 ic1eq + a3 diff
//   ic1eq' = 2 band - ic1eq,  ic2eq' = 2 low - ic2eq
//   y    = m0 x + m1 band + m2 low
template <class Record, class V>
inline V SvfStep(Record& f, V x)
{
  f.diff = x - f.ic2eq;
  f.band = f.a1 * f.ic1eq + f.a2 * f.diff;
  f.low = f.ic2eq + f.a2 * f.ic1eq + f.a3 * f.diff;
  f.ic1eq = 2.0 * f.band - f.ic1eq;
  f.ic2eq = 2.0 * f.low - f.ic2eq;
  return f.m0 * x + f.m1 * f.band + f.m2 * f.low;
}

// The same step with the sample in and out by reference, for a caller built
// for a wider instruction set: its vector type then never crosses a call
// boundary by value into code built without that set (once inlined, as it
// always is there, no call remains).
template <class Record, class V>
inline void SvfStepInto(Record& f, const V& x, V& y)
{
  y = SvfStep(f, x);
}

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
  double process(double x) { return SvfStep(*this, x); }

  // Coefficient set-ups. They write a1..sqrtA and leave the states alone.
  // `rate` is the rate at which the record is stepped; the high- and low-pass
  // are stepped twice per sample, so the caller passes twice the sample rate.
  void SetHighPass(double freqHz, double q, double rate);
  void SetLowPass(double freqHz, double q, double rate);
  void SetLowShelf(double freqHz, double q, double gainDb, double rate);
  void SetInverseLowShelf(double freqHz, double q, double gainDb, double rate);

  // The coefficients and mixing gains of `from` (a1..sqrtA), the states left
  // alone: for a record that takes the same set-up as another one.
  void CopyCoefficients(const SVF& from);
};
