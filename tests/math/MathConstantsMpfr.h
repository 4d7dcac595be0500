// The exp/tanh tables and constants computed with MPFR: shared by the
// generator of dsp/math/MathConstants.h and by the test that checks it.
#pragma once

#include <mpfr.h>

#include <cstdint>

namespace velmora::math::testing {

struct ReductionConstants
{
  double c1, c2, invC;
};

struct TableEntry
{
  double head, tail;
};

// v truncated (towards zero) to `bits` significant bits.
inline double TruncateToBits(const mpfr_t v, int bits)
{
  mpfr_t t;
  mpfr_init2(t, bits);
  mpfr_set(t, v, MPFR_RNDZ);
  const double d = mpfr_get_d(t, MPFR_RNDN); // exact: bits <= 53
  mpfr_clear(t);
  return d;
}

// v rounded to nearest with `bits` significant bits.
inline double RoundToBits(const mpfr_t v, int bits)
{
  mpfr_t t;
  mpfr_init2(t, bits);
  mpfr_set(t, v, MPFR_RNDN);
  const double d = mpfr_get_d(t, MPFR_RNDN); // exact: bits <= 53
  mpfr_clear(t);
  return d;
}

// ln 2 / 512 as a 33-bit head (truncated) and a rounded tail; 512 / ln 2.
inline ReductionConstants ComputeReductionConstants()
{
  ReductionConstants out{};
  mpfr_t c, rest;
  mpfr_init2(c, 400);
  mpfr_init2(rest, 400);
  mpfr_const_log2(c, MPFR_RNDN);
  mpfr_div_ui(c, c, 512, MPFR_RNDN);
  out.c1 = TruncateToBits(c, 33);
  mpfr_sub_d(rest, c, out.c1, MPFR_RNDN);
  out.c2 = mpfr_get_d(rest, MPFR_RNDN);
  mpfr_ui_div(rest, 1, c, MPFR_RNDN);
  out.invC = mpfr_get_d(rest, MPFR_RNDN);
  mpfr_clear(c);
  mpfr_clear(rest);
  return out;
}

// 2^(index / 512) as a head rounded to 26 significant bits and the rounded
// remainder.
inline TableEntry ComputeTableEntry(unsigned index)
{
  mpfr_t v;
  mpfr_init2(v, 400);
  mpfr_set_ui(v, index, MPFR_RNDN);
  mpfr_div_ui(v, v, 512, MPFR_RNDN);
  mpfr_ui_pow(v, 2, v, MPFR_RNDN);
  TableEntry e{};
  e.head = RoundToBits(v, 26);
  mpfr_sub_d(v, v, e.head, MPFR_RNDN);
  e.tail = mpfr_get_d(v, MPFR_RNDN);
  mpfr_clear(v);
  return e;
}

// The coefficients c_0..c_5 of S in tanh(a) = a + a^3 S(a^2): the Taylor
// coefficients of tanh at a^3, a^5, ..., a^13.
struct Rational
{
  long num, den;
};
inline constexpr Rational kTanhSeriesCoefficients[6] = {
  {-1, 3}, {2, 15}, {-17, 315}, {62, 2835}, {-1382, 155925}, {21844, 6081075},
};

// c_k rounded to nearest, and the remainder c_k - head rounded to nearest.
inline TableEntry ComputeTanhSeriesCoefficient(int k)
{
  mpfr_t v;
  mpfr_init2(v, 400);
  mpfr_set_si(v, kTanhSeriesCoefficients[k].num, MPFR_RNDN);
  mpfr_div_si(v, v, kTanhSeriesCoefficients[k].den, MPFR_RNDN);
  TableEntry e{};
  e.head = mpfr_get_d(v, MPFR_RNDN);
  mpfr_sub_d(v, v, e.head, MPFR_RNDN);
  e.tail = mpfr_get_d(v, MPFR_RNDN);
  mpfr_clear(v);
  return e;
}

// floor(ln 2 * 2^320) as five 64-bit words, least significant first.
inline void ComputeLn2Words(uint64_t out[5])
{
  mpfr_t v;
  mpz_t z, word;
  mpfr_init2(v, 500);
  mpz_init(z);
  mpz_init(word);
  mpfr_const_log2(v, MPFR_RNDZ);
  mpfr_mul_2ui(v, v, 320, MPFR_RNDZ);
  mpfr_get_z(z, v, MPFR_RNDZ);
  for (int i = 0; i < 5; ++i)
  {
    mpz_fdiv_r_2exp(word, z, 64);
    out[i] = static_cast<uint64_t>(mpz_get_ui(word));
    mpz_fdiv_q_2exp(z, z, 64);
  }
  mpz_clear(word);
  mpz_clear(z);
  mpfr_clear(v);
}

} // namespace velmora::math::testing
