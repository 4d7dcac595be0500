// IByteChunk: appends in native byte order, reads at a position, and a
// failed read leaves its destination alone.

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "iplug/IPlugStructs.h"

namespace {

using iplug::IByteChunk;

TEST(ByteChunk, AppendsAndReadsBackInNativeOrder)
{
  IByteChunk chunk;
  const int32_t i = 0x01020304;
  const float f = 1.5f;
  const double d = -2.25;
  // Put returns the chunk's new size. The float follows the int with no padding, so the sizes run
  // 4, 8, 16.
  EXPECT_EQ(chunk.Put(&i), 4);
  EXPECT_EQ(chunk.Put(&f), 8);
  EXPECT_EQ(chunk.Put(&d), 16);
  EXPECT_EQ(chunk.GetData()[0], 0x04); // little-endian machine

  int32_t i2 = 0;
  float f2 = 0;
  double d2 = 0;
  // Get returns the position just after the value it read, which is where the next read starts.
  EXPECT_EQ(chunk.Get(&i2, 0), 4);
  EXPECT_EQ(chunk.Get(&f2, 4), 8);
  EXPECT_EQ(chunk.Get(&d2, 8), 16);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(f2, f);
  EXPECT_EQ(d2, d);
}

TEST(ByteChunk, FailedReadsReturnMinusOneAndLeaveTheDestination)
{
  IByteChunk chunk;
  const double d = 3.0;
  chunk.Put(&d);
  chunk.PutBytes("abc", 3); // 11 bytes in all

  // A double needs 8 bytes, so 3 is the last good start in 11; 4 would end at 12. The int limits
  // catch a bounds check that overflows when it adds the 8.
  const int positions[] = {-1, -8, 4, 8, 11, 12, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  for (int pos : positions)
  {
    double out = 42.0;
    EXPECT_EQ(chunk.Get(&out, pos), -1) << pos;
    EXPECT_EQ(out, 42.0) << pos;
  }
  char c = 'x';
  EXPECT_EQ(chunk.Get(&c, 10), 11); // the last byte
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(chunk.Get(&c, 11), -1);
  EXPECT_EQ(c, 'c');
}

TEST(ByteChunk, SizeClearAndCompare)
{
  IByteChunk a, b;
  const int32_t v = 7;
  a.Put(&v);
  EXPECT_FALSE(a.IsEqual(b));
  b.PutChunk(&a);
  EXPECT_TRUE(a.IsEqual(b));
  a.Clear();
  EXPECT_EQ(a.Size(), 0);
  // A null source or a negative length appends nothing and reports 0.
  EXPECT_EQ(a.PutBytes(nullptr, 5), 0);
  EXPECT_EQ(a.PutBytes("x", -1), 0);
}

} // namespace
