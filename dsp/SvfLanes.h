#pragma once
// SVF records stepped as one register: one record per lane, the states held
// in the register for the length of a loop. The step is SvfStep (SVF.h), so
// every lane gets the operations of SVF::process.

#include "dsp/Lanes.h"
#include "dsp/SVF.h"

namespace velmora::dsp {

// Both channels: lane 0 the left record, lane 1 the right one.
struct SvfLanes
{
  V a1, a2, a3, m0, m1, m2;
  V ic1eq, ic2eq, band, low, diff;

  explicit SvfLanes(SVF* const f[2])
    : a1(Pair(f[0]->a1, f[1]->a1)), a2(Pair(f[0]->a2, f[1]->a2)), a3(Pair(f[0]->a3, f[1]->a3)),
      m0(Pair(f[0]->m0, f[1]->m0)), m1(Pair(f[0]->m1, f[1]->m1)), m2(Pair(f[0]->m2, f[1]->m2)),
      ic1eq(Pair(f[0]->ic1eq, f[1]->ic1eq)), ic2eq(Pair(f[0]->ic2eq, f[1]->ic2eq)), band(Pair(f[0]->band, f[1]->band)),
      low(Pair(f[0]->low, f[1]->low)), diff(Pair(f[0]->diff, f[1]->diff))
  {
  }

  void Store(SVF* const f[2]) const
  {
    f[0]->ic1eq = Left(ic1eq);
    f[1]->ic1eq = Right(ic1eq);
    f[0]->ic2eq = Left(ic2eq);
    f[1]->ic2eq = Right(ic2eq);
    f[0]->band = Left(band);
    f[1]->band = Right(band);
    f[0]->low = Left(low);
    f[1]->low = Right(low);
    f[0]->diff = Left(diff);
    f[1]->diff = Right(diff);
  }

  V Step(V x) { return SvfStep(*this, x); }
};

} // namespace velmora::dsp
