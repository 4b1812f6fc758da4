/*
 * Tests the byte-order helpers: fixed swaps of 16, 24, 32 and 64 bits, the size-driven ReadOrdinal
 * and WriteOrdinal pair, and the Load, Store and Append routines for any count up to 8. Each case
 * pins both the value read and the exact bytes written. The short-buffer cases use exact-size heap
 * vectors so that a sanitizer would report any access beyond the span.
 */
#include "shared/base/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace surpio::shared {
namespace {

// The flag only decides whether bytes are swapped; with false every width returns its input
// unchanged.
TEST(ByteOrder, SwapsOnlyForBigEndian) {
  EXPECT_EQ(ByteOrder16(0x1234, false), 0x1234);
  EXPECT_EQ(ByteOrder16(0x1234, true), 0x3412);
  EXPECT_EQ(ByteOrder32(0x12345678, true), 0x78563412u);
  EXPECT_EQ(ByteOrder32(0x12345678, false), 0x12345678u);
  EXPECT_EQ(ByteOrder64(0x0102030405060708ull, true), 0x0807060504030201ull);
  EXPECT_EQ(ByteOrder64(0x0102030405060708ull, false), 0x0102030405060708ull);
}

// Only the low three bytes survive: 0xAA123456 keeps 12 34 56, and reversing those gives 0x563412.
TEST(ByteOrder, TwentyFourBitsDropTheTopByte) {
  EXPECT_EQ(ByteOrder24(0xAA123456, false), 0x123456u);
  EXPECT_EQ(ByteOrder24(0xAA123456, true), 0x563412u);
}

struct OrdinalCase {
  std::size_t Size;
  bool BigEndian;
  std::uint64_t Value;
};

class OrdinalTest : public ::testing::TestWithParam<OrdinalCase> {};

// Reads the first Size bytes of the source, then writes the same value into a buffer filled with
// 0xEE and checks that exactly those bytes match the source and the rest stay 0xEE.
TEST_P(OrdinalTest, ReadsAndWritesTheSameBytes) {
  const auto& c = GetParam();
  const std::array<std::uint8_t, 9> source{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xEE};
  EXPECT_EQ(ReadOrdinal(source, c.Size, c.BigEndian), c.Value);
  std::array<std::uint8_t, 9> out{};
  out.fill(0xEE);
  WriteOrdinal(c.Value, c.Size, c.BigEndian, out);
  // Sizes 2, 4 and 8 move that many bytes; any other size, including 3 and 0, moves a single byte,
  // as the last two cases show.
  const std::size_t n = c.Size == 2 || c.Size == 4 || c.Size == 8 ? c.Size : 1;
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i], i < n ? source[i] : 0xEE) << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OrdinalTest,
    ::testing::Values(OrdinalCase{1, false, 0x01}, OrdinalCase{1, true, 0x01},
                      OrdinalCase{2, false, 0x0201}, OrdinalCase{2, true, 0x0102},
                      OrdinalCase{4, false, 0x04030201}, OrdinalCase{4, true, 0x01020304},
                      OrdinalCase{8, false, 0x0807060504030201ull},
                      OrdinalCase{8, true, 0x0102030405060708ull},
                      OrdinalCase{3, false, 0x01},  // any other size reads one byte
                      OrdinalCase{0, true, 0x01}));

TEST(ByteOrder, ShortBufferStaysInsideItsSpan) {
  // Heap buffers of exact size so that the sanitizer sees any overrun.
  const std::vector<std::uint8_t> two{0xAB, 0xCD};
  // A four-byte read over two bytes uses only what is there: little-endian gives 0xCDAB,
  // big-endian puts AB CD in the top half, giving 0xABCD0000.
  EXPECT_EQ(ReadOrdinal(two, 4, false), 0xCDABu);
  EXPECT_EQ(ReadOrdinal(two, 4, true), 0xABCD0000u);
  std::vector<std::uint8_t> out(2, 0);
  // Only the first two bytes of the four-byte image are written: 44 33 little-endian, then 11 22
  // big-endian.
  WriteOrdinal(0x11223344, 4, false, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x44, 0x33}));
  WriteOrdinal(0x11223344, 4, true, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x11, 0x22}));
  EXPECT_EQ(ReadOrdinal({}, 8, false), 0u);
}

// The routines every format's reader and writer share: any count up to 8, in
// either order, never past the span.
TEST(ByteOrder, UnsignedOfAnyCountStaysInsideItsSpan) {
  const std::vector<std::uint8_t> three{0x01, 0x02, 0x03};
  EXPECT_EQ(LoadLe(three, 3), 0x030201u);
  EXPECT_EQ(LoadUnsigned(three, 3, true), 0x010203u);
  EXPECT_EQ(LoadLe(three, 2), 0x0201u);
  EXPECT_EQ(LoadLe(three, 4), 0x030201u);  // the missing byte reads as 0
  EXPECT_EQ(LoadLe(three, 0), 0u);
  const std::vector<std::uint8_t> nine(9, 0xFF);
  EXPECT_EQ(LoadLe(nine, 9), ~std::uint64_t{0});  // at most 8 bytes count

  std::vector<std::uint8_t> out(3, 0xEE);
  StoreLe(0x11223344, 3, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x44, 0x33, 0x22}));
  StoreUnsigned(0x11223344, 3, true, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x22, 0x33, 0x44}));
  // Cutting the span to two bytes leaves the third byte, 0x44 from the previous store, untouched.
  StoreLe(0x11223344, 4, std::span(out).first(2));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x44, 0x33, 0x44}));

  std::vector<std::uint8_t> appended{0xAA};
  // Each append grows the vector by the count, low byte first, after the existing 0xAA.
  AppendLe(appended, 0x0102, 2);
  AppendLe(appended, 0x030405, 3);
  EXPECT_EQ(appended, (std::vector<std::uint8_t>{0xAA, 0x02, 0x01, 0x05, 0x04, 0x03}));
}

}  // namespace
}  // namespace surpio::shared
