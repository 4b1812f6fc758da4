/*
 * Tests the byte-array helpers: SameBytes compares only over the second argument's length,
 * BytesFromBuffer replaces the content and resizes, and CopyString gives its result separate
 * storage.
 */
#include "shared/base/bytes.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(Bytes, SameBytes) {
  const TBytes empty;
  const TBytes other;
  const TBytes abc{1, 2, 3};
  const TBytes abcd{1, 2, 3, 4};
  const TBytes abx{1, 2, 9};
  EXPECT_TRUE(SameBytes(empty, other));
  EXPECT_TRUE(SameBytes(abc, abc));
  EXPECT_FALSE(SameBytes(empty, abc));
  EXPECT_FALSE(SameBytes(abc, empty));
  EXPECT_TRUE(SameBytes(abc, TBytes{1, 2, 3}));
  EXPECT_FALSE(SameBytes(abc, abx));
  EXPECT_TRUE(SameBytes(abc, abcd));   // compared over the length of a
  EXPECT_FALSE(SameBytes(abcd, abc));  // shorter b: never read past it
}

TEST(Bytes, BytesFromBufferResizes) {
  TBytes array{9, 9, 9, 9, 9};
  const std::uint8_t buffer[] = {1, 2};
  BytesFromBuffer(array, buffer);
  EXPECT_EQ(array, (TBytes{1, 2}));
  // An empty buffer empties the array instead of leaving the old bytes.
  BytesFromBuffer(array, {});
  EXPECT_TRUE(array.empty());
}

TEST(Bytes, CopyStringOwnsItsStorage) {
  std::string original = "text for the worker";
  const std::string copy = CopyString(original);
  original[0] = 'X';
  EXPECT_EQ(copy, "text for the worker");
  // Different data pointers show that the copy does not share the original's buffer.
  EXPECT_NE(static_cast<const void*>(copy.data()), static_cast<const void*>(original.data()));
}

}  // namespace
}  // namespace surpio::shared
