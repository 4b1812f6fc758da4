#include "shared/pack/hash_lz.h"

#include <gtest/gtest.h>

#include "shared/base/error.h"
#include "tests/shared/pack/test_bytes.h"

namespace surpio::shared {
namespace {

using test::TBytes;
using test::TextBytes;

TEST(HashLz, RepeatedPatternPacksAsLiteralsAndOneMatch) {
  // Three literals, a 14-byte match from the slot of "abc" (0x457, L = 12),
  // one literal: only bit 3 of the control word is set.
  const TBytes packed = HashLzCompress(TextBytes("abcabcabcabcabcabc"));
  EXPECT_EQ(packed, (TBytes{0x12, 0x00, 0x08, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x7C, 0x45, 'c'}));
  EXPECT_EQ(HashLzDecompress(packed), TextBytes("abcabcabcabcabcabc"));
}

TEST(HashLz, LongMatchesTakeAnExtraLengthByte) {
  // 300 bytes of "xyz": a 273-byte match (extra byte 255), then one of 23
  // bytes (extra byte 5) that the 271-byte cap and the tail leave.
  TBytes source;
  for (int i = 0; i < 100; ++i) source.insert(source.end(), {'x', 'y', 'z'});
  const TBytes packed = HashLzCompress(source);
  EXPECT_EQ(packed, (TBytes{0x2C, 0x01, 0x18, 0x00, 0x00, 0x00, 'x', 'y', 'z', 0xF0, 0xED, 0xFF,
                            0xF0, 0xED, 0x05, 'z'}));
  EXPECT_EQ(HashLzDecompress(packed), source);
}

TEST(HashLz, RunOfOneByteStaysLiteralWithAControlWordAfterEvery32Items) {
  // The slot always holds the previous position, one byte back: too near.
  const TBytes source(64, 'z');
  const TBytes packed = HashLzCompress(source);
  ASSERT_EQ(packed.size(), 2u + 3 * 4 + 64);
  for (const std::size_t at : {2u, 2u + 4 + 32, 2u + 8 + 64}) {
    EXPECT_EQ(packed[at] | packed[at + 1] | packed[at + 2] | packed[at + 3], 0) << at;
  }
  EXPECT_EQ(HashLzDecompress(packed), source);
}

struct TDamagedCase {
  std::string_view Name;
  TBytes Packed;
};

class HashLzDamaged : public ::testing::TestWithParam<TDamagedCase> {};

TEST_P(HashLzDamaged, FailsWithFormatError) {
  EXPECT_THROW((void)HashLzDecompress(GetParam().Packed), FormatError);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, HashLzDamaged,
    ::testing::Values(
        TDamagedCase{"emptySlot", {0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34, 0x12}},
        TDamagedCase{"cutControlWord", {0x03, 0x00, 0x00, 0x00}},
        TDamagedCase{"cutToken", {0x05, 0x00, 0x08, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x7C}},
        TDamagedCase{"cutExtraByte",
                     {0x30, 0x00, 0x08, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x70, 0x45}},
        TDamagedCase{"matchPastSize",
                     {0x05, 0x00, 0x08, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x7C, 0x45}},
        TDamagedCase{"literalPastSize", {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 'a', 'b', 'c'}},
        TDamagedCase{"endsEarly", {0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 'a', 'b', 'c'}},
        TDamagedCase{"sizeAboveLimit", {0x00, 0x80, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace surpio::shared
