/*
 * Checks the byte-order helpers: each fixed width is fully reversed, while the 24-bit form
 * reverses only the low three bytes and drops the top byte.
 */
#include "shared/plugin/swap_bytes.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(SwapBytes, ReversesEachWidth) {
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
  EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
  EXPECT_EQ(SwapBytes64(0x0102030405060708ull), 0x0807060504030201ull);
}

TEST(SwapBytes, Swap24ReversesLowThreeBytesAndClearsTop) {
  // Bytes 44 33 22 11, lowest first, become 22 33 44 00.
  EXPECT_EQ(SwapBytes24(0x11223344u), 0x00443322u);
  EXPECT_EQ(SwapBytes24(0x00ABCDEFu), 0x00EFCDABu);
}

}  // namespace
}  // namespace surpio::shared
