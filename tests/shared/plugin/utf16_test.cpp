/*
 * Tests the UTF-8 and UTF-16 converters. Known strings must convert both ways through both the
 * view overload and the null-terminated overload. Malformed UTF-8 and unpaired surrogates must
 * become U+FFFD, a null pointer must read as empty, and an explicit cap must stop the reading. A
 * seeded fuzz loop checks that any output, once produced, converts back and forth without change.
 */
#include "shared/plugin/utf16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace surpio::shared {
namespace {

struct TextCase {
  std::string_view Name;
  std::string Utf8;
  std::u16string Utf16;
};

class Utf16RoundTrip : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf16RoundTrip, ConvertsBothWays) {
  const auto& c = GetParam();
  EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Utf16);
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(c.Utf16)), c.Utf8);
  // The pointer overload stops at the terminator that c_str supplies, so it sees the same units as
  // the view.
  EXPECT_EQ(Utf16ToUtf8(c.Utf16.c_str()), c.Utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Known, Utf16RoundTrip,
    ::testing::Values(TextCase{"empty", "", u""},
                      TextCase{"ascii", "Serial port (COM) driver", u"Serial port (COM) driver"},
                      TextCase{"twoByte", "Z\xC3\xA1kladn\xC3\xAD", u"Z\u00e1kladn\u00ed"},
                      TextCase{"threeByte", "\xE2\x82\xAC 5", u"\u20ac 5"},
                      TextCase{"surrogatePair", "\xF0\x9F\x94\x8C", u"\U0001F50C"},
                      TextCase{"limits", "\x7F\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                               u"\u007f\u0080\uffff\U0010FFFF"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct BadUtf8Case {
  std::string_view Name;
  std::string Utf8;
  std::u16string Utf16;
};

class Utf8Malformed : public ::testing::TestWithParam<BadUtf8Case> {};

TEST_P(Utf8Malformed, ReplacesEachBadSequence) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().Utf8), GetParam().Utf16);
}

// The replacement counts differ by case: C0 AF yields two replacements, each three- or four-byte
// bad sequence yields one, and a sequence cut short by an ASCII byte keeps that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Malformed,
    ::testing::Values(BadUtf8Case{"strayContinuation",
                                  "a\x80"
                                  "b",
                                  u"a\ufffdb"},
                      BadUtf8Case{"truncatedAtEnd", "a\xE2\x82", u"a\ufffd"},
                      BadUtf8Case{"truncatedBeforeAscii", "\xE2\x82z", u"\ufffdz"},
                      BadUtf8Case{"overlong", "\xC0\xAF", u"\ufffd\ufffd"},
                      BadUtf8Case{"overlongThreeByte", "\xE0\x80\xAF", u"\ufffd"},
                      BadUtf8Case{"encodedSurrogate", "\xED\xA0\x80", u"\ufffd"},
                      BadUtf8Case{"beyondUnicode", "\xF4\x90\x80\x80", u"\ufffd"},
                      BadUtf8Case{"invalidLead", "\xFF", u"\ufffd"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeReplacement) {
  const char16_t high[] = {u'a', 0xD800, u'b', 0};
  const char16_t low[] = {0xDC00, 0};
  const char16_t highAtEnd[] = {u'x', 0xDBFF, 0};
  // A high surrogate without a following low one, a lone low one, and a high one at the end each
  // become EF BF BD, the UTF-8 form of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(high),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16ToUtf8(low), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(highAtEnd), "x\xEF\xBF\xBD");
}

TEST(Utf16ToUtf8, NullIsEmptyAndLengthIsCapped) {
  EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
  EXPECT_EQ(Utf16Length(nullptr), 0u);
  // No terminator within the cap: reading stops at the cap.
  const char16_t unterminated[4] = {u'a', u'b', u'c', u'd'};
  // A cap of 3 stops before 'd', since the array has no terminator.
  EXPECT_EQ(Utf16Length(unterminated, 3), 3u);
  EXPECT_EQ(Utf16ToUtf8(unterminated, 3), "abc");
}

// Random bytes never break the converters, and whatever they produce is
// valid: converting the result back and forth is stable.
TEST(Utf16Fuzz, RandomInputConvertsStably) {
  std::mt19937 rng(20240517);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> unit(0, 0xFFFF);
  for (int round = 0; round < 2000; ++round) {
    // Lengths cycle through 0 to 39, so an empty input comes up once every 40 rounds.
    std::string bytes(static_cast<std::size_t>(round % 40), '\0');
    for (auto& b : bytes) b = static_cast<char>(byte(rng));
    const std::u16string wide = Utf8ToUtf16(bytes);
    const std::string narrow = Utf16ToUtf8(std::u16string_view(wide));
    // The first pass may replace bad bytes, but its output is valid, so the next pass must
    // reproduce it exactly.
    EXPECT_EQ(Utf8ToUtf16(narrow), wide);

    std::u16string units(static_cast<std::size_t>(round % 40), u'\0');
    for (auto& u : units) u = static_cast<char16_t>(unit(rng));
    const std::string fromUnits = Utf16ToUtf8(std::u16string_view(units));
    // The same holds for random code units, which can include lone surrogates.
    EXPECT_EQ(Utf16ToUtf8(std::u16string_view(Utf8ToUtf16(fromUnits))), fromUnits);
  }
}

}  // namespace
}  // namespace surpio::shared
