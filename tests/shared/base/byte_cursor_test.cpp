// The bounded cursor: byte orders, LEB128 and texts, and that a read past
// the end fails once and for good without moving.

#include "shared/base/byte_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace surpio::shared {
namespace {

TEST(ByteCursor, ReadsBothByteOrders) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  TByteCursor little(bytes);
  EXPECT_EQ(little.U16(), 0x0201);
  EXPECT_EQ(little.UInt(3), 0x050403u);
  TByteCursor big(bytes, true);
  EXPECT_EQ(big.U32(), 0x01020304u);
  EXPECT_EQ(big.UInt(3), 0x050607u);
  TByteCursor whole(bytes, true);
  EXPECT_EQ(whole.U64(), 0x0102030405060708u);
  EXPECT_TRUE(whole.AtEnd());
  TByteCursor odd(bytes);
  EXPECT_EQ(odd.UInt(5), 0u);  // unsupported size: skipped
  EXPECT_EQ(odd.Position(), 5u);
}

TEST(ByteCursor, Leb128) {
  const std::vector<std::uint8_t> bytes = {0xE5, 0x8E, 0x26, 0x7F, 0x80, 0x7F, 0x80, 0x80, 0x00};
  TByteCursor cur(bytes);
  EXPECT_EQ(cur.ULeb128(), 624485u);
  EXPECT_EQ(cur.SLeb128(), -1);
  EXPECT_EQ(cur.SLeb128(), -128);
  EXPECT_EQ(cur.ULeb128(), 0u);  // padded zero
  EXPECT_TRUE(cur.Ok());
  // Bits beyond 64 are dropped.
  std::vector<std::uint8_t> longValue(12, 0xFF);
  longValue.push_back(0x01);
  TByteCursor wide(longValue);
  EXPECT_EQ(wide.ULeb128(), ~std::uint64_t{0});
  EXPECT_TRUE(wide.AtEnd());
}

TEST(ByteCursor, FailureIsStickyAndLeavesThePosition) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x80};
  TByteCursor cur(bytes);
  EXPECT_EQ(cur.U16(), 0x0201);
  EXPECT_EQ(cur.ULeb128(), 0u);  // unterminated
  EXPECT_FALSE(cur.Ok());
  EXPECT_EQ(cur.FailedAt(), 2u);
  EXPECT_EQ(cur.U8(), 0u);  // later reads fail too
  EXPECT_EQ(cur.Position(), 2u);

  TByteCursor take(bytes);
  EXPECT_TRUE(take.Take(4).empty());
  EXPECT_FALSE(take.Ok());
  TByteCursor huge(bytes);
  huge.Skip(SIZE_MAX);  // no wrap-around
  EXPECT_FALSE(huge.Ok());
  TByteCursor seek(bytes, false, 4);
  EXPECT_FALSE(seek.Ok());
}

TEST(ByteCursor, TextsNeedTheirTerminator) {
  const std::vector<std::uint8_t> bytes = {'a', 'b', 0, 'c'};
  TByteCursor cur(bytes);
  EXPECT_EQ(cur.CString(), "ab");
  EXPECT_EQ(cur.CString(), "");
  EXPECT_FALSE(cur.Ok());
}

}  // namespace
}  // namespace surpio::shared
