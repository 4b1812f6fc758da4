/*
 * Checks the LZO packer and unpacker. Packed data starts with the unpacked size, followed by
 * literal runs and match tokens whose form depends on match distance and length. Damaged or
 * truncated streams must raise FormatError.
 */
#include "shared/pack/lzo.h"

#include <gtest/gtest.h>

#include "shared/base/error.h"
#include "tests/shared/pack/test_bytes.h"

namespace surpio::shared {
namespace {

using test::TBytes;
using test::TextBytes;

TEST(Lzo, ShortInputIsOneLiteralRun) {
  const TBytes source = TextBytes("0123456789");
  // The size 10 as 0x0A 0x00, one run token, then the ten literals unchanged.
  TBytes expected{0x0A, 0x00, 27};
  expected.insert(expected.end(), source.begin(), source.end());
  const TBytes packed = LzoCompress(source);
  EXPECT_EQ(packed, expected);
  EXPECT_EQ(LzoDecompress(packed), source);
}

TEST(Lzo, UnmatchedInputIsOneCountedLiteralRun) {
  const TBytes source = TextBytes("abcdefghijklmn");  // 14 bytes: past the short form
  // Past the short form, the run byte is the count minus 3.
  TBytes expected{0x0E, 0x00, 14 - 3};
  expected.insert(expected.end(), source.begin(), source.end());
  EXPECT_EQ(LzoCompress(source), expected);
}

// A pattern, a run of one byte (packed as one match at distance 1) up to the
// pattern's second copy at the given distance, then 13 unmatched bytes. The
// token of the second copy sits right before the trailing literal run.
struct TDistanceCase {
  std::string_view Name;
  std::size_t Distance;
  std::size_t PatternLength;
  // Expected bytes of the match token that encodes the second copy.
  TBytes Token;
};

class LzoDistance : public ::testing::TestWithParam<TDistanceCase> {};

TEST_P(LzoDistance, UsesTheTokenFormOfItsDistance) {
  const auto& c = GetParam();
  TBytes pattern;
  // Pattern bytes from 0x80 up occur nowhere else in the source, so their only match is the first
  // copy.
  for (std::size_t i = 0; i < c.PatternLength; ++i)
    pattern.push_back(static_cast<std::uint8_t>(0x80 + i));
  TBytes source = TextBytes("0123");
  source.reserve(4 + c.Distance + 2 * c.PatternLength + 16);  // GCC 12 at -O3 misjudges a growing insert
  source.insert(source.end(), pattern.begin(), pattern.end());
  // The 0x01 after the first copy differs from the 0x02 opening the tail, so the second copy's
  // match ends exactly at the pattern's end.
  source.push_back(0x01);
  // Filling with 'x' up to offset 4 + Distance puts the second copy exactly Distance bytes after
  // the first, which starts at offset 4.
  source.resize(4 + c.Distance, 'x');
  source.insert(source.end(), pattern.begin(), pattern.end());
  const TBytes tail = TextBytes("\x02IJKLMNOPQRST");
  source.insert(source.end(), tail.begin(), tail.end());

  const TBytes packed = LzoCompress(source);
  ASSERT_GT(packed.size(), tail.size() + 1 + c.Token.size());
  // The token sits just before the run byte and the 13 tail literals.
  const std::size_t tokenAt = packed.size() - tail.size() - 1 - c.Token.size();
  EXPECT_EQ(TBytes(packed.begin() + tokenAt, packed.begin() + tokenAt + c.Token.size()), c.Token);
  // The 13 tail literals are counted as 13 - 3 = 10.
  EXPECT_EQ(packed[packed.size() - tail.size() - 1], tail.size() - 3);
  EXPECT_EQ(LzoDecompress(packed), source);
}

INSTANTIATE_TEST_SUITE_P(Forms, LzoDistance,
                         ::testing::Values(
                             // Short matches (6 bytes).
                             TDistanceCase{"twoByte2048", 2048, 6, {0xBC, 0xFF}},
                             TDistanceCase{"middle2049", 2049, 6, {0x24, 0x00, 0x20}},
                             TDistanceCase{"middle16384", 16384, 6, {0x24, 0xFC, 0xFF}},
                             TDistanceCase{"far16385", 16385, 6, {0x14, 0x04, 0x00}},
                             TDistanceCase{"far49151", 49151, 6, {0x1C, 0xFC, 0xFF}},
                             // Long matches (40 bytes) with their zero-run length forms.
                             TDistanceCase{"longMiddle2048", 2048, 40, {0x20, 0x07, 0xFC, 0x1F}},
                             TDistanceCase{"longFar16385", 16385, 40, {0x10, 0x1F, 0x04, 0x00}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Lzo, LongRunsUseZeroRuns) {
  // Literal and match lengths above 255 need 0x00 bytes in their counts.
  TBytes source = test::RandomBytes(700, 7);
  const TBytes repeat(source.begin(), source.begin() + 600);
  source.insert(source.end(), repeat.begin(), repeat.end());
  EXPECT_EQ(LzoDecompress(LzoCompress(source)), source);
}

struct TDamagedCase {
  std::string_view Name;
  TBytes Packed;
};

class LzoDamaged : public ::testing::TestWithParam<TDamagedCase> {};

TEST_P(LzoDamaged, FailsWithFormatError) {
  // Each damaged stream must raise FormatError rather than return data or throw another type. The
  // streams are cut short, point before the output's start, or disagree with the stated size.
  EXPECT_THROW((void)LzoDecompress(GetParam().Packed), FormatError);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzoDamaged,
    ::testing::Values(
        TDamagedCase{"literalWhereMatchBelongs", {0x14, 0x00, 21, 'a', 'b', 'c', 'd', 0x05}},
        TDamagedCase{"matchBeforeStart", {0x05, 0x00, 0x11, 0x00, 0x00}},
        TDamagedCase{"distanceBeyondOutput", {0x0A, 0x00, 21, 'a', 'b', 'c', 'd', 0x50, 0x00}},
        TDamagedCase{"cutZeroRun", {0x40, 0x00, 0x00, 0x00, 0x00}},
        TDamagedCase{"cutLiterals", {0x0A, 0x00, 27, '0', '1'}},
        TDamagedCase{"cutMatchToken", {0x0A, 0x00, 21, 'a', 'b', 'c', 'd', 0x24}},
        TDamagedCase{"matchPastSize", {0x06, 0x00, 21, 'a', 'b', 'c', 'd', 0x40, 0x00}},
        TDamagedCase{"literalsPastSize", {0x02, 0x00, 21, 'a', 'b', 'c', 'd'}},
        TDamagedCase{"endsEarly", {0x0A, 0x00, 21, 'a', 'b', 'c', 'd'}},
        TDamagedCase{"sizeAboveLimit", {0x00, 0x80, 0x00, 0x40}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace surpio::shared
