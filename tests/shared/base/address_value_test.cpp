/*
 * Tests for TAddressValue, a packed 64-bit value holding a 32-bit address, a bit position and a
 * bit width, built by MakeAddress and read back by AddressOf, BitPosOf and BitWidthOf.
 * AddressToText writes eight hex digits after "0x", optionally followed by ".pos" and ":width".
 * TextToAddress parses that form and looser variants, clamping the bit part into range.
 * SameAddress compares only the packed fields.
 */
#include "shared/base/address_value.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

struct ToTextCase {
  std::uint32_t Address;
  std::uint8_t Pos;
  std::uint8_t Width;
  bool WithBits;
  std::string_view Text;
};

class AddressToTextTest : public ::testing::TestWithParam<ToTextCase> {};

TEST_P(AddressToTextTest, Formats) {
  const auto& c = GetParam();
  EXPECT_EQ(AddressToText(MakeAddress(c.Address, c.Pos, c.Width), c.WithBits), c.Text);
}

// Widths 0 and 1 print only the position; larger widths add ":width". Without WithBits the bit
// part is dropped even if set.
INSTANTIATE_TEST_SUITE_P(Cases, AddressToTextTest,
                         ::testing::Values(ToTextCase{0x1234, 0, 0, false, "0x00001234"},
                                           ToTextCase{0x1234, 3, 4, false,
                                                      "0x00001234"},  // bit part not asked for
                                           ToTextCase{0x1234, 3, 0, true, "0x00001234.3"},
                                           ToTextCase{0x1234, 3, 1, true, "0x00001234.3"},
                                           ToTextCase{0x1234, 3, 4, true, "0x00001234.3:4"},
                                           ToTextCase{0xABCDEF01, 63, 1, true, "0xABCDEF01.63"},
                                           ToTextCase{0xFFFFFFFF, 0, 64, true, "0xFFFFFFFF.0:64"}));

struct FromTextCase {
  std::string_view Text;
  std::uint32_t Address;
  std::uint8_t Pos;
  std::uint8_t Width;
};

class TextToAddressTest : public ::testing::TestWithParam<FromTextCase> {};

TEST_P(TextToAddressTest, Parses) {
  const auto& c = GetParam();
  const TAddressValue v = TextToAddress(c.Text);
  EXPECT_EQ(AddressOf(v), c.Address);
  EXPECT_EQ(BitPosOf(v), c.Pos);
  EXPECT_EQ(BitWidthOf(v), c.Width);
  // A parsed value uses only the low 48 bits.
  EXPECT_EQ(v >> 48, 0u);
}

// A position without a width means width 1. Position 70 clamps to 63, leaving width 64 - 63 = 1;
// at 60 the width 10 clamps to 4. A negative position becomes 0 and width 0 becomes 1. "0x", "$"
// and "x" mark hex, and plain digits are decimal. A bad address gives 0, yet its bit part is still
// parsed, as "0x1G.3" and ".5" show.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToAddressTest,
    ::testing::Values(FromTextCase{"0x00001234", 0x1234, 0, 0},
                      FromTextCase{"0x00001234.3", 0x1234, 3, 1},
                      FromTextCase{"0x00001234.3:4", 0x1234, 3, 4},
                      FromTextCase{"0x00001234.70:10", 0x1234, 63, 1},  // position clamped first
                      FromTextCase{"0x10.60:10", 0x10, 60, 4},          // width clamped to 64 - pos
                      FromTextCase{"0x10.-2:0", 0x10, 0, 1},
                      FromTextCase{"0xFFFFFFFF", 0xFFFFFFFF, 0, 0},  // all 32 bits in hex
                      FromTextCase{"$8000", 0x8000, 0, 0}, FromTextCase{"x20", 0x20, 0, 0},
                      FromTextCase{"4096", 4096, 0, 0}, FromTextCase{"nonsense", 0, 0, 0},
                      FromTextCase{"", 0, 0, 0},
                      FromTextCase{"0x12 ", 0, 0, 0},  // nothing may follow the number
                      FromTextCase{"0x1G.3", 0, 3, 1}, FromTextCase{"0x10.", 0x10, 0, 1},
                      FromTextCase{"0x10.a:b", 0x10, 0, 1},
                      FromTextCase{"0x10.2:3:4", 0x10, 2, 1},  // "3:4" is no number
                      FromTextCase{".5", 0, 5, 1}));

// Covers all 2080 valid pairs, 64 + 63 + ... + 1, each surviving text and back unchanged.
TEST(AddressValue, TextRoundTripsEveryPositionAndWidth) {
  for (unsigned pos = 0; pos < 64; ++pos) {
    for (unsigned width = 1; width <= 64 - pos; ++width) {
      const TAddressValue v =
          MakeAddress(0x8001F00D, static_cast<std::uint8_t>(pos), static_cast<std::uint8_t>(width));
      ASSERT_EQ(TextToAddress(AddressToText(v, true)), v) << pos << ":" << width;
    }
  }
}

TEST(AddressValue, SameAddressIgnoresTopBits) {
  const TAddressValue v = MakeAddress(0x100, 2, 3);
  // The top 16 bits may differ, but position, width or address may not.
  EXPECT_TRUE(SameAddress(v, v | 0xABCD000000000000ull));
  EXPECT_FALSE(SameAddress(v, MakeAddress(0x100, 2, 4)));
  EXPECT_FALSE(SameAddress(v, MakeAddress(0x100, 3, 3)));
  EXPECT_FALSE(SameAddress(v, MakeAddress(0x101, 2, 3)));
}

}  // namespace
}  // namespace surpio::shared
