/*
 * Exercises TMemoryStream as a byte buffer with one position shared by reads and writes: writes
 * advance it and extend the size, reads stop at the end, and shrinking or clearing pulls the
 * position back inside the data.
 */
#include "shared/base/memory_stream.h"

#include <gtest/gtest.h>

#include <array>

namespace surpio::shared {
namespace {

TEST(MemoryStream, WriteReadAndPosition) {
  TMemoryStream s;
  const std::array<std::uint8_t, 3> abc{1, 2, 3};
  s.Write(abc);
  EXPECT_EQ(s.Size(), 3u);
  EXPECT_EQ(s.Position(), 3u);
  s.SetPosition(1);
  std::array<std::uint8_t, 5> out{};
  // From position 1 only two bytes remain, so a 5-byte request returns 2 and leaves the position
  // at the end.
  EXPECT_EQ(s.Read(out), 2u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(s.Read(out), 0u);

  s.SetPosition(5);  // beyond the end: the gap fills with zeros
  s.Write(abc);
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 1, 2, 3}));
  s.SetPosition(100);
  EXPECT_EQ(s.Read(out), 0u);

  // Cutting 8 bytes to 2 moves the position from 8 down to the new end.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2u);
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{1, 2}));
  s.Clear();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Position(), 0u);
}

}  // namespace
}  // namespace surpio::shared
