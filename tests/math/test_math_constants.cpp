// The committed tables and constants of the exp/tanh evaluation equal their
// MPFR computation (a corrupted entry would misround a whole slice of inputs).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "dsp/math/MathConstants.h"
#include "tests/math/MathConstantsMpfr.h"

namespace
{

namespace md = velmora::math::detail;
namespace mt = velmora::math::testing;

uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }

TEST(MathConstants, ReductionConstantsMatchMpfr)
{
  const mt::ReductionConstants c = mt::ComputeReductionConstants();
  EXPECT_EQ(Bits(md::kLn2By4096Hi), Bits(c.c1));
  EXPECT_EQ(Bits(md::kLn2By4096Mid), Bits(c.c2));
  EXPECT_EQ(Bits(md::kLn2By4096Lo), Bits(c.c3));
  EXPECT_EQ(Bits(md::k4096ByLn2), Bits(c.invC));
  uint64_t words[5];
  mt::ComputeLn2Words(words);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(md::kLn2Words[i], words[i]) << "word " << i;
}

TEST(MathConstants, PowerOfTwoTablesMatchMpfr)
{
  for (unsigned i = 0; i < 64; ++i)
  {
    const mt::TableEntry coarse = mt::ComputeTableEntry(64, i);
    const mt::TableEntry fine = mt::ComputeTableEntry(4096, i);
    EXPECT_EQ(Bits(md::kExp2CoarseHi[i]), Bits(coarse.hi)) << i;
    EXPECT_EQ(Bits(md::kExp2CoarseLo[i]), Bits(coarse.lo)) << i;
    EXPECT_EQ(Bits(md::kExp2FineHi[i]), Bits(fine.hi)) << i;
    EXPECT_EQ(Bits(md::kExp2FineLo[i]), Bits(fine.lo)) << i;
  }
}

} // namespace
