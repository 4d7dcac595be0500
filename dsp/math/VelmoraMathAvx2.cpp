// Four-lane (AVX2) forms of Exp and Tanh. This file alone is compiled for AVX2
// and FMA (see CMakeLists.txt); the instantiations it makes are its own
// (internal linkage), so the rest of the library stays baseline x86-64.

#include "dsp/math/ArrayPasses.h"
#include "dsp/math/LaneForms.h"
#include "dsp/math/VelmoraMath.h"

namespace velmora::math {
namespace {

struct Lanes4
{
  using V = __v4df;
  using U = __v4du;
  static constexpr int kCount = 4;
};

} // namespace

__attribute__((target("avx2,fma"))) __m256d Exp(__m256d x)
{
  return detail::ExpLanes<Lanes4>(static_cast<__v4df>(x));
}

__attribute__((target("avx2,fma"))) __m256d Tanh(__m256d x)
{
  return detail::TanhLanes<Lanes4>(static_cast<__v4df>(x));
}

using detail::ArrayPass;
using detail::Function;

void ExpArrayAvx2(double* v, int n)
{
  ArrayPass<Function::kExp, Lanes4, false>(v, n, 0.0);
}

void ExpArrayAvx2(double* v, int n, double minus)
{
  ArrayPass<Function::kExp, Lanes4, true>(v, n, minus);
}

void TanhArrayAvx2(double* v, int n)
{
  ArrayPass<Function::kTanh, Lanes4, false>(v, n, 0.0);
}

void TanhArrayAvx2(double* v, int n, double minus)
{
  ArrayPass<Function::kTanh, Lanes4, true>(v, n, minus);
}

} // namespace velmora::math
