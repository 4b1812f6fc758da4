/*
 * Tests the conversions between streams and hex text. StreamToHexText writes upper-case digits
 * without separators. HexDump separates bytes with blanks and can mask a range with asterisks.
 * HexTextToStream parses text into a stream at its current position, and the table pins the
 * accepted separators, odd-length input and the all-or-nothing failure.
 */
#include "shared/base/hex_text.h"

#include <gtest/gtest.h>

#include "shared/base/memory_stream.h"

namespace surpio::shared {
namespace {

TEST(HexText, StreamToHexTextIsUpperCaseWithoutSeparators) {
  TMemoryStream s{std::vector<std::uint8_t>{0x00, 0x0A, 0xFF, 0x5c}};
  // The text covers the whole stream, not just the part from the position, and the position ends
  // up at the end.
  s.SetPosition(1);
  EXPECT_EQ(StreamToHexText(s), "000AFF5C");
  EXPECT_EQ(s.Position(), 4u);
  TMemoryStream empty;
  EXPECT_EQ(StreamToHexText(empty), "");
}

TEST(HexText, HexDumpIsUpperCaseBlankSeparatedWithMask) {
  const std::vector<std::uint8_t> bytes{0x00, 0x0A, 0xFF, 0x10};
  EXPECT_EQ(HexDump(bytes), "00 0A FF 10");
  // With 1 and 3, only the bytes at indexes 1 and 2 are masked.
  EXPECT_EQ(HexDump(bytes, 1, 3), "00 ** ** 10");
  EXPECT_EQ(HexDump({}), "");
}

struct HexCase {
  std::string_view Text;
  bool Ok;
  std::vector<std::uint8_t> Bytes;
};

class HexTextToStreamTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextToStreamTest, Decodes) {
  const auto& c = GetParam();
  TMemoryStream s{std::vector<std::uint8_t>{0xEE}};
  s.SetPosition(1);  // bytes go in at the current position
  // A successful parse leaves the position at 0; a failed one leaves it at 1 with only the
  // original byte in the stream.
  EXPECT_EQ(HexTextToStream(s, c.Text), c.Ok);
  std::vector<std::uint8_t> expected{0xEE};
  expected.insert(expected.end(), c.Bytes.begin(), c.Bytes.end());
  EXPECT_EQ(s.Bytes(), expected);
  EXPECT_EQ(s.Position(), c.Ok ? 0u : 1u);  // a failure leaves the stream as it was
}

// Letter case can mix freely, and blanks and tabs separate bytes. A newline or a non-hex digit
// fails, and empty text succeeds without writing anything.
INSTANTIATE_TEST_SUITE_P(Cases, HexTextToStreamTest,
                         ::testing::Values(HexCase{"0A 1b", true, {0x0A, 0x1B}},
                                           HexCase{"0A\t1B", true, {0x0A, 0x1B}},
                                           HexCase{"0G", false, {}}, HexCase{"0A\n1B", false, {}},
                                           HexCase{"F", true, {0x0F}},
                                           HexCase{"ABC", true, {0xAB, 0xC0}},
                                           HexCase{" F ", true, {0x0F}}, HexCase{"", true, {}},
                                           HexCase{"deadBEEF", true, {0xDE, 0xAD, 0xBE, 0xEF}}));

TEST(HexText, RoundTripsEveryByte) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  TMemoryStream source{all};
  const std::string text = StreamToHexText(source);
  TMemoryStream back;
  // All 256 byte values, encoded and then decoded, must come back unchanged.
  ASSERT_TRUE(HexTextToStream(back, text));
  EXPECT_EQ(back.Bytes(), all);
}

}  // namespace
}  // namespace surpio::shared
