// Scalar and two-lane (SSE2) forms of Exp and Tanh: special values and
// ranges, the fast path, and for what its rounding test leaves undecided the
// accurate step (tanh's series range tries the middle step first).

#include "dsp/math/VelmoraMath.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "dsp/math/AccurateStep.h"
#include "dsp/math/ArrayPasses.h"
#include "dsp/math/FastPath.h"
#include "dsp/math/LaneForms.h"
#include "dsp/math/TanhSeriesMiddle.h"

namespace velmora::math {
namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;

// Arguments outside the fast range (NaN included): special values,
// overflow, underflow, and the accurate step for the subnormal range.
double ExpOutsideFastRange(double x)
{
  if (x != x)
    return x + x;
  if (x > 0)
    return std::numeric_limits<double>::infinity();
  if (x < detail::kExpMinNonzero)
    return 0.0;
  return detail::ExpAccurate(x);
}

} // namespace

double Exp(double x)
{
  const double ax = std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~kSignBit);
  if (!(ax > detail::kExpTiny))
  {
    if (x != x)
      return x + x;
    return 1.0; // exp(x) rounds to 1 for |x| <= 2^-54 (subnormals and zeros too)
  }
  if (!(x >= detail::kExpFastMin && x <= detail::kExpMaxFinite))
    return ExpOutsideFastRange(x);
  const detail::ExpFast<double, uint64_t> f = detail::ExpFastPath<double, uint64_t>(x);
  if (f.c.up == f.c.down)
    return f.c.up * f.halfScale * 2.0;
  return detail::ExpAccurate(x);
}

double Tanh(double x)
{
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t sign = bits & kSignBit;
  const double a = std::bit_cast<double>(bits & ~kSignBit);
  // Compared as integers, so that a subnormal x is answered from its bits.
  if ((bits & ~kSignBit) < std::bit_cast<uint64_t>(detail::kTanhLinear))
    return x;
  if (!(a < detail::kTanhSaturated))
  {
    if (a != a)
      return x + x;
    return std::bit_cast<double>(sign | std::bit_cast<uint64_t>(1.0));
  }
  const detail::Candidate<double> c = detail::TanhFastPath<double, uint64_t>(a);
  const double magnitude = c.up == c.down ? c.up : detail::TanhMiddleOrAccurate(a);
  return std::bit_cast<double>(sign | std::bit_cast<uint64_t>(magnitude));
}

__m128d Exp(__m128d x)
{
  return detail::ExpLanes<detail::Lanes2>(static_cast<__v2df>(x));
}

__m128d Tanh(__m128d x)
{
  return detail::TanhLanes<detail::Lanes2>(static_cast<__v2df>(x));
}

using detail::ArrayPass;
using detail::Function;
using detail::Lanes2;

void ExpArray(double* v, int n)
{
  ArrayPass<Function::kExp, detail::Lanes1, false>(v, n, 0.0);
}

void ExpArray(double* v, int n, double minus)
{
  ArrayPass<Function::kExp, detail::Lanes1, true>(v, n, minus);
}

void TanhArray(double* v, int n)
{
  ArrayPass<Function::kTanh, detail::Lanes1, false>(v, n, 0.0);
}

void TanhArray(double* v, int n, double minus)
{
  ArrayPass<Function::kTanh, detail::Lanes1, true>(v, n, minus);
}

void ExpArraySse2(double* v, int n)
{
  ArrayPass<Function::kExp, Lanes2, false>(v, n, 0.0);
}

void ExpArraySse2(double* v, int n, double minus)
{
  ArrayPass<Function::kExp, Lanes2, true>(v, n, minus);
}

void TanhArraySse2(double* v, int n)
{
  ArrayPass<Function::kTanh, Lanes2, false>(v, n, 0.0);
}

void TanhArraySse2(double* v, int n, double minus)
{
  ArrayPass<Function::kTanh, Lanes2, true>(v, n, minus);
}

} // namespace velmora::math
