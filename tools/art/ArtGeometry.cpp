#include "tools/art/ArtGeometry.h"

#include <cmath>

namespace velmora::art {

// BOOST reads minimum + (maximum - minimum) * n^1.5, so n is the inverse power.
double boostNormalised(double value)
{
  return std::pow((value - 20.0) / 44.0, 1.0 / 1.5);
}

} // namespace velmora::art
