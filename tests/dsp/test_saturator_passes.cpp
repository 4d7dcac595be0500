// The saturator's passes over a round of evaluations against the per-value
// stage, bit for bit: every evaluation with its own pad and drive, in every
// position of a register pair and in the odd one left over.

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "RequestedSimdPath.h"
#include "dsp/PreampStages.h"
#include "dsp/SaturatorPasses.h"

namespace {

using namespace velmora;

class SaturatorPasses : public test::OnRequestedSimdPath
{};

// The gains of a round: the compensation multiplies by a reciprocal where a
// gain is one power of two throughout the round, and divides otherwise.
enum class Gains
{
  kMixed,     // pads 1 and -20 dB, drives anywhere, now and then a power of two
  kPadsExact, // pads all 1, drives anywhere (the plug-in's usual case: pad off)
  kBothExact, // pads all 1/2, drives all 4
  kOneOff,    // pads all 1 but the last, drives all 2 but the first
};

TEST_F(SaturatorPasses, EveryEvaluationTakesItsOwnPadAndDrive)
{
  constexpr double kUnwritten = 123.0;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> level(-3.0, 3.0);
  std::uniform_real_distribution<double> driveDb(-30.0, 15.0);
  for (Gains gains : {Gains::kMixed, Gains::kPadsExact, Gains::kBothExact, Gains::kOneOff})
    for (int evals : {0, 1, 2, 3, 5, 64, 129})
      for (bool inPlace : {false, true})
      {
        SCOPED_TRACE(testing::Message() << "gains " << static_cast<int>(gains) << ", " << evals << " evaluations"
                                        << (inPlace ? ", in place" : ""));
        std::vector<double> x(2 * evals), pad(evals), drive(evals);
        for (int e = 0; e < evals; ++e)
        {
          x[2 * e] = level(rng);
          x[2 * e + 1] = e % 7 == 3 ? -0.0 : level(rng);
          const double anyDrive = std::exp(0.1151292546497 * driveDb(rng));
          switch (gains)
          {
            case Gains::kMixed:
              pad[e] = e % 3 == 1 ? 0.10000000000000456 : 1.0;
              drive[e] = e % 5 == 2 ? 0.5 : e % 11 == 4 ? 1.0 : anyDrive;
              break;
            case Gains::kPadsExact:
              pad[e] = 1.0;
              drive[e] = anyDrive;
              break;
            case Gains::kBothExact:
              pad[e] = 0.5;
              drive[e] = 4.0;
              break;
            case Gains::kOneOff:
              pad[e] = e == evals - 1 ? 0.10000000000000456 : 1.0;
              drive[e] = e == 0 ? anyDrive : 2.0;
              break;
          }
        }
        std::vector<double> y(2 * evals + 1, kUnwritten);
        if (inPlace)
          std::copy(x.begin(), x.end(), y.begin());
        dsp::CompensatedSaturateAll(inPlace ? y.data() : x.data(), y.data(), pad.data(), drive.data(), evals);
        for (int k = 0; k < 2 * evals; ++k)
          ASSERT_EQ(std::bit_cast<uint64_t>(y[k]),
                    std::bit_cast<uint64_t>(dsp::CompensatedSaturation(x[k], pad[k / 2], drive[k / 2])))
            << "value " << k << ": " << y[k];
        EXPECT_EQ(y[2 * evals], kUnwritten) << "written past the round";
      }
}

} // namespace
