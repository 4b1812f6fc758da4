/*
 * Checks the 16-bit CRC against known check values for the input "123456789" under several
 * polynomials and start values. Each case runs both the one-call Crc16Of and a byte-by-byte
 * Crc16Update loop, which must agree. A second test checks that the byte and text overloads give
 * the same result and that each single-bit flip changes the CRC.
 */
#include "shared/base/crc16.h"

#include <gtest/gtest.h>

#include <vector>

namespace surpio::shared {
namespace {

struct CrcCase {
  std::string_view Name;
  std::uint16_t Polynomial;
  std::uint16_t Start;
  std::string_view In;
  std::uint16_t Crc;
};

class Crc16 : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc16, MatchesCheckValue) {
  const auto& c = GetParam();
  EXPECT_EQ(Crc16Of(c.In, c.Polynomial, c.Start), c.Crc);
  std::uint16_t crc = c.Start;
  // A running crc fed one byte at a time must reach the same value as the one-call form; the cast
  // keeps chars above 0x7F from going negative.
  for (const char ch : c.In) Crc16Update(static_cast<std::uint8_t>(ch), crc, c.Polynomial);
  EXPECT_EQ(crc, c.Crc);
}

INSTANTIATE_TEST_SUITE_P(
    Known, Crc16,
    ::testing::Values(CrcCase{"Xmodem", 0x1021, 0x0000, "123456789", 0x31C3},
                      CrcCase{"ProtocolStart8000", 0x1021, 0x8000, "123456789", 0x8E71},
                      CrcCase{"CcittFalse", 0x1021, 0xFFFF, "123456789", 0x29B1},
                      CrcCase{"Umts", 0x8005, 0x0000, "123456789", 0xFEE8},
                      CrcCase{"EmptyKeepsStart", 0x1021, 0x1234, "", 0x1234}),
    [](const auto& info) { return std::string{info.param.Name}; });

TEST(Crc16Bytes, SpanAndTextAgreeAndCatchASingleBitFlip) {
  std::vector<std::uint8_t> bytes{0x00, 0xFF, 0x10, 0x80, 0x7E};
  const std::string_view text{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  const std::uint16_t crc = Crc16Of(bytes, 0x1021, 0);
  EXPECT_EQ(Crc16Of(text, 0x1021, 0), crc);
  for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {
    // Flips one bit, checks that the CRC differs, then flips it back so each round starts from the
    // original bytes.
    bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    EXPECT_NE(Crc16Of(bytes, 0x1021, 0), crc) << bit;
    bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
  }
}

}  // namespace
}  // namespace surpio::shared
