/*
 * Tests TextToInt32: leading whitespace, an optional sign, hex prefixes 0x, x and $, % for binary
 * and & for octal. Empty, trailing or invalid text and values beyond 32 bits give no value. Hex up
 * to 0xFFFFFFFF wraps into the signed range, so 0xFFFFFFFF gives -1, while decimal 2147483648 is
 * rejected.
 */
#include "shared/base/integer_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace surpio::shared {
namespace {

struct IntCase {
  std::string_view Text;
  std::optional<std::int32_t> Value;
};

class TextToInt32Test : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextToInt32Test, Converts) {
  EXPECT_EQ(TextToInt32(GetParam().Text), GetParam().Value) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextToInt32Test,
    ::testing::Values(
        IntCase{"0", 0}, IntCase{"123", 123}, IntCase{" \t-45", -45}, IntCase{"+7", 7},
        IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT32_MIN},
        IntCase{"2147483648", std::nullopt}, IntCase{"0x1f", 31}, IntCase{"0X1F", 31},
        IntCase{"$ff", 255}, IntCase{"x10", 16}, IntCase{"X10", 16}, IntCase{"0xFFFFFFFF", -1},
        IntCase{"0x100000000", std::nullopt}, IntCase{"-$10", -16}, IntCase{"%101", 5},
        IntCase{"%102", std::nullopt}, IntCase{"&17", 15}, IntCase{"&8", std::nullopt},
        IntCase{"", std::nullopt}, IntCase{"  ", std::nullopt}, IntCase{"-", std::nullopt},
        IntCase{"0x", std::nullopt}, IntCase{"12 ", std::nullopt}, IntCase{"1 2", std::nullopt},
        IntCase{"1.5", std::nullopt}, IntCase{"00000000000000000000012", 12}));

}  // namespace
}  // namespace surpio::shared
