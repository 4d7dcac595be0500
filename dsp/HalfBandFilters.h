#pragma once
// Fixed linear-phase half-band FIR filters used to move between the base rate
// and twice the base rate.
//
// OSAA: single-rate filter run at the doubled rate around the saturator
//       (interpolation in front of it, anti-aliasing behind it).
// OSEQ: 2:1 decimator taking pairs of doubled-rate samples.

struct OSAA
{
  static constexpr int kHistory = 129;
  static constexpr int kTaps = 65;

  double mOffset = 1e-15;
  double mHistory[kHistory] = {};
  double mCoeffs[kTaps];

  OSAA();
  double process(double v);
  void clear(); // history to zero; the offset keeps its sign
};

struct OSEQ
{
  static constexpr int kHistory = 65;
  static constexpr int kTaps = 33;

  double mHistory[kHistory] = {};
  double mCoeffs[kTaps];

  OSEQ();
  double process(double a, double b);
  void clear();
};
