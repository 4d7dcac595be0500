// The middle step of Tanh in the series range, between the fast path and the
// accurate step: for 0x1.d12ed0af1a28p-27 <= a < 2^-7, tanh(a) in
// double-double within 2^-105.5 and a rounding test with margin 2^-104. What
// that test leaves undecided (a result within about 2^-104 of a rounding
// boundary) goes on to the accurate step. See TanhSeriesMiddle.cpp.
#pragma once

namespace velmora::math::detail {

// The middle step's rounding-test margin, relative to the result: a power of
// two, and at least twice the bound 2^-105.5 of TanhSeriesDoubleDouble.
inline constexpr double kTanhMiddleMargin = 0x1p-104;

// An unevaluated sum hi + lo.
struct DoubleDouble
{
  double hi, lo;
};

// tanh(a) as hi + lo within 2^-105.5 tanh(a), for 0x1.d12ed0af1a28p-27 <= a < 2^-7.
DoubleDouble TanhSeriesDoubleDouble(double a);

// The rounding test on TanhSeriesDoubleDouble(a): where it decides, value is
// tanh(a) correctly rounded.
struct MiddleStep
{
  double value;
  bool decided;
};

MiddleStep TanhSeriesMiddle(double a);

// tanh(a), correctly rounded, for 0x1.d12ed0af1a28p-27 <= a < 0x1.30fc1931f09cap+4
// whose fast-path rounding test failed: the middle step below 2^-7, and the
// accurate step above it or where the middle step does not decide.
double TanhMiddleOrAccurate(double a);

} // namespace velmora::math::detail
