/*
 * Checks the size header round trip. Sizes below 0x8000 are written as one little-endian 16-bit
 * word. Larger sizes are written as two words, the first holding the low 15 bits with its top bit
 * set as a flag and the second holding the next 15 bits, up to 2^30 - 1. ReadSizeHeader must
 * report the size and the number of bytes used, and PackedSize must agree with it.
 */
#include "shared/pack/size_header.h"

#include <gtest/gtest.h>

#include <string_view>

#include "shared/base/error.h"

namespace surpio::shared {
namespace {

using TBytes = std::vector<std::uint8_t>;

struct THeaderCase {
  std::string_view Name;
  std::uint32_t Size;
  TBytes Bytes;
};

class SizeHeader : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(SizeHeader, WritesAndReadsBack) {
  const auto& c = GetParam();
  TBytes out;
  WriteSizeHeader(out, c.Size);
  EXPECT_EQ(out, c.Bytes);
  const TSizeHeader header = ReadSizeHeader(out);
  EXPECT_EQ(header.Size, c.Size);
  EXPECT_EQ(header.Length, c.Bytes.size());
  EXPECT_EQ(PackedSize(out), c.Size);
}

// Worked case: 40000 = 0x9C40, whose low 15 bits 0x1C40 plus the flag give 0x9C40 (bytes 40 9C),
// while 40000 >> 15 = 1 gives 01 00.
INSTANTIATE_TEST_SUITE_P(
    Forms, SizeHeader,
    ::testing::Values(THeaderCase{"empty", 0, {0x00, 0x00}}, THeaderCase{"ten", 10, {0x0A, 0x00}},
                      THeaderCase{"largestShort", 0x7FFF, {0xFF, 0x7F}},
                      THeaderCase{"smallestLong", 0x8000, {0x00, 0x80, 0x01, 0x00}},
                      THeaderCase{"n40000", 40000, {0x40, 0x9C, 0x01, 0x00}},
                      THeaderCase{"largest", (1u << 30) - 1, {0xFF, 0xFF, 0xFF, 0x7F}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SizeHeaderLimits, RefusesSizesTheHeaderCannotHold) {
  TBytes out;
  // 2^30 is the first size that does not fit in two 15-bit halves, and the write must throw before
  // anything is appended.
  EXPECT_THROW(WriteSizeHeader(out, 1u << 30), InvalidArgument);
  EXPECT_TRUE(out.empty());
}

TEST(SizeHeaderLimits, ShortHeadersAreFormatErrors) {
  EXPECT_THROW((void)ReadSizeHeader(TBytes{}), FormatError);
  EXPECT_THROW((void)ReadSizeHeader(TBytes{0x05}), FormatError);
  // A flagged first word promises a second word, so three bytes are too short.
  EXPECT_THROW((void)ReadSizeHeader(TBytes{0x00, 0x80, 0x01}), FormatError);
}

}  // namespace
}  // namespace surpio::shared
