/*
 * Checks ScrambleString and UnscrambleString. Scrambling keeps the length and maps printable ASCII
 * between space and 0x7F onto that same range, and unscrambling restores the input exactly.
 */
#include "shared/base/scramble_string.h"

#include <gtest/gtest.h>

#include <random>

namespace surpio::shared {
namespace {

TEST(ScrambleString, IsAFixedLengthPreservingBijection) {
  // Fixed outputs: stored files depend on the rule never changing.
  EXPECT_EQ(ScrambleString("abc"), "r4T");
  EXPECT_EQ(ScrambleString(""), "");
  EXPECT_EQ(ScrambleString("a b"), "r S");
  // The texts cover blanks, punctuation, multi-byte UTF-8, the last printable character and
  // control bytes.
  for (const std::string_view text : {"secret", "p@ss word!", "Zürich", "~~~~~~~~", "\x01\x7F"}) {
    const std::string scrambled = ScrambleString(text);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_EQ(UnscrambleString(scrambled), text);
  }
  EXPECT_NE(ScrambleString("secret"), "secret");
}

TEST(ScrambleString, RandomTextsRoundTripAndKeepNonAsciiBytes) {
  // A fixed seed makes the 200 random texts, each 0 to 299 bytes of any value, the same on every
  // run.
  std::mt19937 random{12345};
  for (int round = 0; round < 200; ++round) {
    std::string text(random() % 300, '\0');
    for (char& c : text) c = static_cast<char>(random() & 0xFF);
    const std::string scrambled = ScrambleString(text);
    ASSERT_EQ(UnscrambleString(scrambled), text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto in = static_cast<unsigned char>(text[i]);
      const auto out = static_cast<unsigned char>(scrambled[i]);
      // Space, control bytes and bytes from 0x7F upward pass through unchanged.
      if (in <= ' ' || in >= 0x7F) {
        ASSERT_EQ(out, in);
      } else {
        ASSERT_TRUE(out > ' ' && out < 0x7F);
      }
    }
  }
}

}  // namespace
}  // namespace surpio::shared
