// The accurate step of Exp and Tanh: exact integer arithmetic on 256-bit
// fixed-point numbers, used for the arguments whose fast-path result the
// rounding test cannot decide (in tanh's series range, those the middle step
// cannot decide either), and for the subnormal range of exp.
#pragma once

namespace velmora::math::detail {

// exp(x), correctly rounded, for 2^-54 < |x| and
// -0x1.74910d52d3052p+9 <= x <= 0x1.62e42fefa39efp+9 (NaN, infinities and the
// ranges outside are the caller's).
double ExpAccurate(double x);

// tanh(a), correctly rounded, for 0x1.d12ed0af1a28p-27 <= a <= 0x1.30fc1931f09cap+4.
double TanhAccurate(double a);

} // namespace velmora::math::detail
