#include "shared/base/bit_field.h"

#include <gtest/gtest.h>

#include <vector>

namespace surpio::shared {
namespace {

TEST(BitFieldByteSize, FieldEndingOnABoundaryTakesTheNextSize) {
  struct Case {
    std::uint32_t Pos, Width;
    std::size_t Size;
  };
  for (const Case c :
       {Case{0, 7, 1}, Case{0, 8, 2}, Case{7, 1, 2}, Case{0, 15, 2}, Case{8, 8, 4}, Case{0, 31, 4},
        Case{0, 32, 8}, Case{16, 16, 8}, Case{63, 1, 8}, Case{0, 64, 8}}) {
    EXPECT_EQ(BitFieldByteSize(c.Pos, c.Width), c.Size) << c.Pos << ":" << c.Width;
  }
}

TEST(BitField, ReadsWholeAndPartialWords) {
  const std::vector<std::uint8_t> word{0xFF, 0xFF, 0xFF, 0xFF};  // 0xFFFFFFFF, little-endian
  EXPECT_EQ(GetBitField(word, 4, 0, 32, false), -1);
  EXPECT_EQ(GetBitField(word, 4, 0, 31, false), 0x7FFFFFFF);
  const std::vector<std::uint8_t> pattern{0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(GetBitField(pattern, 4, 0, 32, false), 0x12345678);
  EXPECT_EQ(GetBitField(pattern, 4, 4, 8, false), 0x67);
  EXPECT_EQ(GetBitField(pattern, 4, 28, 4, false), 0x1);
}

TEST(BitField, BigEndianCountsFromTheTopOfTheContainer) {
  const std::vector<std::uint8_t> byte{0x80};
  EXPECT_EQ(GetBitField(byte, 1, 0, 1, true), 1);
  EXPECT_EQ(GetBitField(byte, 1, 0, 1, false), 0);
  EXPECT_EQ(GetBitField(byte, 1, 7, 1, false), 1);
  // 16-bit container 0xA5C3 (bytes C3 A5): big-endian position 0 width 4 is the top nibble.
  const std::vector<std::uint8_t> half{0xC3, 0xA5};
  EXPECT_EQ(GetBitField(half, 2, 0, 4, true), 0xA);
  EXPECT_EQ(GetBitField(half, 2, 8, 4, true), 0xC);
  // A field ending at bit 16 takes a four-byte container, so big-endian counts
  // from bit 32 and the field lies in bytes the caller did not pass.
  EXPECT_EQ(GetBitField(half, 2, 12, 4, true), 0);
  const std::vector<std::uint8_t> word{0x00, 0x00, 0xC3, 0xA5};
  EXPECT_EQ(GetBitField(word, 2, 12, 4, true), 0x3);
}

TEST(BitField, SetStoresMaskedValueWithoutSignExtensionOnRead) {
  std::vector<std::uint8_t> buffer{0x00, 0x00};
  SetBitField(-1, 2, 3, 4, false, buffer);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0x78, 0x00}));
  EXPECT_EQ(GetBitField(buffer, 2, 3, 4, false), 15);
  SetBitField(0x1F, 2, 3, 4, false, buffer);  // the fifth bit does not spill
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0x78, 0x00}));
}

// Every field position and width in both byte orders: the field reads back
// what was stored and no bit outside it changes.
class BitFieldSweep : public ::testing::TestWithParam<bool> {};

TEST_P(BitFieldSweep, SetChangesOnlyTheField) {
  const bool bigEndian = GetParam();
  for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
    for (std::uint32_t pos = 0; pos < 64; ++pos) {
      for (std::uint32_t width = 1; pos + width <= 64; ++width) {
        const std::size_t container = std::max<std::size_t>(size, BitFieldByteSize(pos, width));
        if (pos + width > container * 8) continue;
        std::vector<std::uint8_t> buffer(container);
        for (std::size_t i = 0; i < container; ++i)
          buffer[i] = static_cast<std::uint8_t>(0x5A ^ (i * 37));
        const std::vector<std::uint8_t> before = buffer;
        const std::int32_t value = static_cast<std::int32_t>(0x9E3779B9u * (pos + 1) * width);
        SetBitField(value, size, pos, width, bigEndian, buffer);

        const std::uint32_t shift = bigEndian ? container * 8 - pos - width : pos;
        const std::uint64_t mask = width == 64 ? ~0ull : (1ull << width) - 1;
        const std::uint64_t stored =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(value)) & mask;
        for (std::uint32_t bit = 0; bit < container * 8; ++bit) {
          const bool was = (before[bit / 8] >> (bit % 8)) & 1;
          const bool now = (buffer[bit / 8] >> (bit % 8)) & 1;
          const bool inField = bit >= shift && bit < shift + width;
          const bool expected = inField ? ((stored >> (bit - shift)) & 1) != 0 : was;
          ASSERT_EQ(now, expected)
              << "size " << size << " pos " << pos << " width " << width << " bit " << bit;
        }
        ASSERT_EQ(GetBitField(buffer, size, pos, width, bigEndian),
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(stored)));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, BitFieldSweep, ::testing::Bool(), [](const auto& info) {
  return info.param ? "BigEndian" : "LittleEndian";
});

// The container may be larger than what the caller passed (position 0, width 8
// needs two bytes). Exact-size heap buffers let the sanitizer catch any access
// beyond them.
TEST(BitField, NeverTouchesBytesBeyondTheBuffer) {
  for (const bool bigEndian : {false, true}) {
    std::vector<std::uint8_t> one{0x81};
    const std::int32_t got = GetBitField(one, 1, 0, 8, bigEndian);
    EXPECT_EQ(got, bigEndian ? 0x00 : 0x81);  // big-endian: the field is in the missing byte
    SetBitField(0x3C, 1, 0, 8, bigEndian, one);
    EXPECT_EQ(one[0], bigEndian ? 0x81 : 0x3C);

    std::vector<std::uint8_t> three{0x01, 0x02, 0x03};
    SetBitField(-1, 4, 20, 8, bigEndian, three);  // four-byte container over three bytes
    EXPECT_EQ(three, bigEndian ? (std::vector<std::uint8_t>{0xF1, 0x0F, 0x03})
                               : (std::vector<std::uint8_t>{0x01, 0x02, 0xF3}));
    EXPECT_EQ(GetBitField(three, 4, 20, 8, bigEndian), bigEndian ? 0xFF : 0x0F);
    std::vector<std::uint8_t> none;
    EXPECT_EQ(GetBitField(none, 8, 0, 64, bigEndian), 0);
    SetBitField(-1, 8, 0, 64, bigEndian, none);
  }
}

TEST(BitField, FieldOutsideItsContainerIsIgnored) {
  std::vector<std::uint8_t> buffer(8, 0xFF);
  // Width 0, or a big-endian field that would end past the container.
  EXPECT_EQ(GetBitField(buffer, 8, 3, 0, false), 0);
  EXPECT_EQ(GetBitField(buffer, 8, 60, 10, true), 0);
  SetBitField(0, 8, 60, 10, true, buffer);
  SetBitField(0, 8, 200, 3, false, buffer);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(8, 0xFF));
}

TEST(BitField, CopyMovesOnlyTheField) {
  const std::vector<std::uint8_t> source{0xF0, 0x0F};
  std::vector<std::uint8_t> target{0x00, 0xFF};
  CopyBitField(source, 2, 4, 8, false, target);  // bits 4..11 of 0x0FF0 are 0xFF
  EXPECT_EQ(target, (std::vector<std::uint8_t>{0xF0, 0xFF}));
  std::vector<std::uint8_t> target2{0xFF, 0x00};
  CopyBitField(source, 2, 0, 4, true, target2);  // top nibble of 0x0FF0 is 0
  EXPECT_EQ(target2, (std::vector<std::uint8_t>{0xFF, 0x00}));
  CopyBitField(source, 2, 4, 4, true, target2);  // next nibble is 0xF
  EXPECT_EQ(target2, (std::vector<std::uint8_t>{0xFF, 0x0F}));
}

}  // namespace
}  // namespace surpio::shared
