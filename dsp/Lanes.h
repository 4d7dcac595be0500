#pragma once
// Both channels in one SSE2 register: lane 0 left, lane 1 right. The
// register type's own operators (+, -, *, /, also with a double on one side)
// act lane by lane with the same rounding as the double operations.

#include <emmintrin.h>

namespace velmora::dsp {

using V = __m128d;

inline V Pair(double left, double right)
{
  return _mm_set_pd(right, left);
}
inline V Splat(double x)
{
  return _mm_set1_pd(x);
}
inline V Ld(const double* p)
{
  return _mm_loadu_pd(p);
}
inline void St(double* p, V v)
{
  _mm_storeu_pd(p, v);
}
inline double Left(V v)
{
  return _mm_cvtsd_f64(v);
}
inline double Right(V v)
{
  return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}
inline V Negate(V v)
{
  return _mm_xor_pd(v, _mm_set1_pd(-0.0));
}
inline bool NonZero(V v)
{
  return _mm_movemask_pd(_mm_cmpeq_pd(v, _mm_setzero_pd())) == 0;
}

} // namespace velmora::dsp
