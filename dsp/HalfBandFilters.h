#pragma once
// Fixed linear-phase half-band FIR filters used to move between the base rate
// and twice the base rate. Every tap at an even distance from the centre is
// zero and the centre tap is 0.5; the sums still take every pair, zero taps
// included, so a non-finite value anywhere in the window shows in the result.
//
// OSAA: single-rate filter run at the doubled rate around the saturator
//       (interpolation in front of it, anti-aliasing behind it). 64 samples
//       of delay at the rate it runs at.
// OSEQ: 2:1 decimator taking pairs of doubled-rate samples, 16 base-rate
//       samples of delay; it returns twice the filter's output, which makes up
//       for the zero-stuffing in front of it.
//
// Both are plain values: no heap, no virtuals, fixed work per call.

struct OSAA
{
  static constexpr int kHistory = 129;
  static constexpr int kTaps = 65;

  double mOffset = 1e-15;         // anti-denormal offset, sign flips every call
  double mHistory[kHistory] = {}; // stored values (input + offset), newest first
  double mCoeffs[kTaps];          // weight pairs (k, 128 - k); [64] is the centre

  OSAA();
  double process(double v);
  void clear(); // history to zero; the offset keeps its sign
};

struct OSEQ
{
  static constexpr int kHistory = 65;
  static constexpr int kTaps = 33;

  double mHistory[kHistory] = {}; // doubled-rate values, newest first
  double mCoeffs[kTaps];          // weight pairs (k, 64 - k); [32] is the centre

  OSEQ();
  double process(double a, double b);
  void clear();
};

namespace velmora::dsp {

// The taps as the filters hold them, outermost pair first.
extern const double kOSAATaps[OSAA::kTaps];
extern const double kOSEQTaps[OSEQ::kTaps];

} // namespace velmora::dsp
