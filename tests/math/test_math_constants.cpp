// The committed tables and constants of the exp/tanh evaluation equal their
// MPFR computation (a corrupted entry would misround a whole slice of inputs).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "dsp/math/MathConstants.h"
#include "tests/math/MathConstantsMpfr.h"

namespace {

namespace md = velmora::math::detail;
namespace mt = velmora::math::testing;

// Each test recomputes committed values with MPFR and demands the same bits. Doubles are compared
// as integers through Bits, so 0.0 and -0.0 count as different although == calls them equal.
uint64_t Bits(double d)
{
  return std::bit_cast<uint64_t>(d);
}

TEST(MathConstants, ReductionConstantsMatchMpfr)
{
  const mt::ReductionConstants c = mt::ComputeReductionConstants();
  EXPECT_EQ(Bits(md::kLn2By512Hi), Bits(c.c1));
  EXPECT_EQ(Bits(md::kLn2By512Lo), Bits(c.c2));
  EXPECT_EQ(Bits(md::k512ByLn2), Bits(c.invC));
  uint64_t words[5];
  mt::ComputeLn2Words(words);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(md::kLn2Words[i], words[i]) << "word " << i;
}

TEST(MathConstants, PowerOfTwoTablesMatchMpfr)
{
  for (unsigned j = 0; j < 512; ++j)
  {
    const mt::TableEntry e = mt::ComputeTableEntry(j);
    // Head and tail lie side by side: entry j is elements 2j and 2j + 1, so j = 511 reads 1022 and
    // 1023.
    EXPECT_EQ(Bits(md::kExp2By512[2 * j]), Bits(e.head)) << j;
    EXPECT_EQ(Bits(md::kExp2By512[2 * j + 1]), Bits(e.tail)) << j;
  }
}

TEST(MathConstants, TanhSeriesCoefficientsMatchMpfr)
{
  for (int k = 0; k < 6; ++k)
  {
    const mt::TableEntry e = mt::ComputeTanhSeriesCoefficient(k);
    // Coefficients 0 to 2 are pairs; from 3 on only the head is stored, so k = 5 reads
    // kTanhSeriesTail[2].
    if (k < 3)
    {
      EXPECT_EQ(Bits(md::kTanhSeriesPairs[2 * k]), Bits(e.head)) << k;
      EXPECT_EQ(Bits(md::kTanhSeriesPairs[2 * k + 1]), Bits(e.tail)) << k;
    }
    else
      EXPECT_EQ(Bits(md::kTanhSeriesTail[k - 3]), Bits(e.head)) << k;
  }
}

} // namespace
