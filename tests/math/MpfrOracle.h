// The reference for the math tests: MPFR's correctly rounded exp and tanh at
// the precision of a double (53 bits), then mpfr_subnormalize with the
// double's exponent range, so that a subnormal result is rounded once, at
// 2^-1074 (rounding at a higher precision first would round twice).
#pragma once

#include <mpfr.h>

#include <cmath>

namespace velmora::math::testing {

class MpfrOracle
{
public:
  MpfrOracle()
  {
    // The exponent range is per thread: every thread makes its own oracle.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_init2(mX, 53);
    mpfr_init2(mY, 53);
  }
  ~MpfrOracle()
  {
    mpfr_clear(mX);
    mpfr_clear(mY);
  }
  MpfrOracle(const MpfrOracle&) = delete;
  MpfrOracle& operator=(const MpfrOracle&) = delete;

  double Exp(double x) { return Apply(x, mpfr_exp); }
  double Tanh(double x) { return Apply(x, mpfr_tanh); }

private:
  double Apply(double x, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t))
  {
    if (std::isnan(x))
      return x;
    mpfr_set_d(mX, x, MPFR_RNDN);
    const int inexact = f(mY, mX, MPFR_RNDN);
    mpfr_subnormalize(mY, inexact, MPFR_RNDN);
    return mpfr_get_d(mY, MPFR_RNDN);
  }

  mpfr_t mX;
  mpfr_t mY;
};

} // namespace velmora::math::testing
