/*
 * Checks that the byte transform is a one-to-one map on all 256 byte values that its inverse
 * undoes, that it changes nearly every byte, and that the in-place span forms match the
 * single-byte forms.
 */
#include "plugins/appcodeckq_kqf/byte_transform.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace surpio::codec {
namespace {

TEST(ByteTransform, IsABijectionWithItsInverse) {
  std::set<std::uint8_t> images;
  int fixedPoints = 0;
  for (unsigned b = 0; b < 256; ++b) {
    const auto plain = static_cast<std::uint8_t>(b);
    const std::uint8_t stored = TransformByte(plain);
    images.insert(stored);
    EXPECT_EQ(UntransformByte(stored), plain);
    fixedPoints += stored == plain ? 1 : 0;
  }
  // 256 distinct images show that no two inputs collide, so the map is a permutation.
  EXPECT_EQ(images.size(), 256u);
  // The stored file must not simply show its text.
  EXPECT_LT(fixedPoints, 8);
}

TEST(ByteTransform, SpanFormsMatchTheByteForms) {
  std::vector<std::uint8_t> bytes{'F', 'W', 'K', 'Q', ':', 0x00, 0xFF};
  const std::vector<std::uint8_t> plain = bytes;
  TransformBytes(bytes);
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(bytes[i], TransformByte(plain[i]));
  UntransformBytes(bytes);
  EXPECT_EQ(bytes, plain);
}

}  // namespace
}  // namespace surpio::codec
