/*
 * Tests for TAppSegments, a packed list of address, length, reserved and data-pointer records
 * shared with C code. AppSegmentsAddBytes cuts a byte span into block-sized segments at
 * consecutive addresses and appends them. AppSegmentsBounds reports the lowest start, highest end
 * and longest length. AppSegmentsCopy makes a deep copy, and AppSegmentsFree releases the arrays.
 * ListGuard frees each test's lists at scope end, so the leak checker sees anything a call leaves
 * behind.
 */
#include "shared/base/app_segment_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

extern "C" {
// Declared with C linkage; the layout test expects them to report the record size and field
// offsets as seen from C.
size_t SurpioAppSegmentSizeFromC(void);
size_t SurpioAppSegmentDataOffsetFromC(void);
size_t SurpioAppSegmentsArrayOffsetFromC(void);
}

namespace surpio::shared {
namespace {

// Frees whatever the test left in the list.
struct ListGuard {
  // Value-initialized: count zero and no array, which AppSegmentsFree and AppSegmentsAddBytes
  // accept.
  TAppSegments List{};
  ~ListGuard() { AppSegmentsFree(List); }
};

// Packed fields are read by value: a reference to one would be misaligned.
std::uint32_t CountOf(const TAppSegments& list) { return list.Count; }
const TAppSegment* SegmentsOf(const TAppSegments& list) { return list.Segments; }
const std::uint8_t* SegmentData(const TAppSegment& segment) { return segment.Data; }

std::vector<std::uint8_t> Bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  // Bytes run 1, 2, 3 and so on, so every position is distinct and a misplaced copy shows up in
  // memcmp.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  return bytes;
}

TEST(AppSegments, LayoutIsTheSameInC) {
  // C and C++ must agree: a 20-byte record with Data at offset 12, and the array pointer at offset
  // 4 in the list.
  EXPECT_EQ(SurpioAppSegmentSizeFromC(), 20u);
  EXPECT_EQ(SurpioAppSegmentDataOffsetFromC(), 12u);
  EXPECT_EQ(SurpioAppSegmentsArrayOffsetFromC(), 4u);
}

struct AddCase {
  std::size_t ByteCount;
  std::uint32_t Block;
  std::vector<std::uint32_t> Lengths;
};

class AddBytesTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddBytesTest, CutsIntoBlocks) {
  const auto& c = GetParam();
  const auto bytes = Bytes(c.ByteCount);
  ListGuard g;
  AppSegmentsAddBytes(g.List, bytes, c.Block, 0x100);
  ASSERT_EQ(CountOf(g.List), c.Lengths.size());
  std::size_t offset = 0;
  for (std::uint32_t i = 0; i < g.List.Count; ++i) {
    const TAppSegment& s = g.List.Segments[i];
    // Unary + turns the packed field into a plain value, so EXPECT_EQ does not bind a misaligned
    // reference.
    EXPECT_EQ(+s.Address, 0x100 + i * c.Block);
    EXPECT_EQ(+s.Length, c.Lengths[i]);
    EXPECT_EQ(+s.Reserved, 0u);
    ASSERT_NE(SegmentData(s), nullptr);
    EXPECT_EQ(std::memcmp(s.Data, bytes.data() + offset, s.Length), 0);
    offset += s.Length;
  }
}

// Ten bytes in blocks of 4 give lengths 4, 4, 2 at 0x100, 0x104 and 0x108. A block size of 0 or no
// bytes gives no segments, and a block larger than the data gives one short segment.
INSTANTIATE_TEST_SUITE_P(Cases, AddBytesTest,
                         ::testing::Values(AddCase{10, 4, {4, 4, 2}}, AddCase{8, 4, {4, 4}},
                                           AddCase{10, 0, {}}, AddCase{0, 4, {}},
                                           AddCase{3, 16, {3}}, AddCase{1, 1, {1}}));

TEST(AppSegments, AddBytesAppendsAfterExistingSegments) {
  ListGuard g;
  AppSegmentsAddBytes(g.List, Bytes(4), 4, 0x10);
  AppSegmentsAddBytes(g.List, Bytes(6), 4, 0x80);
  ASSERT_EQ(CountOf(g.List), 3u);
  EXPECT_EQ(+g.List.Segments[0].Address, 0x10u);
  EXPECT_EQ(+g.List.Segments[1].Address, 0x80u);
  // The second call starts a new run at 0x80, and its six bytes split into 4 + 2.
  EXPECT_EQ(+g.List.Segments[2].Address, 0x84u);
  EXPECT_EQ(+g.List.Segments[2].Length, 2u);
  EXPECT_EQ(g.List.Segments[0].Data[3], 4);
}

TEST(AppSegments, BoundsOfEmptyAndFilledLists) {
  TAppSegments empty{};
  const auto none = AppSegmentsBounds(empty);
  // An empty list gives Lowest 0xFFFFFFFF and zeros otherwise, and so does a count without an
  // array.
  EXPECT_EQ(none.Lowest, 0xFFFFFFFFu);
  EXPECT_EQ(none.HighestEnd, 0u);
  EXPECT_EQ(none.Longest, 0u);
  TAppSegments countWithoutArray{5, nullptr};
  EXPECT_EQ(AppSegmentsBounds(countWithoutArray).Lowest, 0xFFFFFFFFu);

  ListGuard g;
  AppSegmentsAddBytes(g.List, Bytes(3), 8, 0x2000);
  AppSegmentsAddBytes(g.List, Bytes(20), 8, 0x1000);
  AppSegmentsAddBytes(g.List, Bytes(2), 8, 0xFFFFFFFF);
  const auto b = AppSegmentsBounds(g.List);
  EXPECT_EQ(b.Lowest, 0x1000u);
  // The segment at 0xFFFFFFFF with 2 bytes ends at 0x100000001, so HighestEnd is wider than 32
  // bits. Twenty bytes in blocks of 8 make the longest segment 8.
  EXPECT_EQ(b.HighestEnd, 0x100000001ull);  // no 32-bit wrap
  EXPECT_EQ(b.Longest, 8u);
}

TEST(AppSegments, CopyIsDeepAndFreeReleasesEverything) {
  ListGuard source;
  AppSegmentsAddBytes(source.List, Bytes(10), 4, 0x100);
  ListGuard copy;
  AppSegmentsCopy(copy.List, source.List);
  ASSERT_EQ(CountOf(copy.List), 3u);
  ASSERT_NE(SegmentsOf(copy.List), SegmentsOf(source.List));
  for (std::uint32_t i = 0; i < 3; ++i) {
    const TAppSegment& a = source.List.Segments[i];
    const TAppSegment& b = copy.List.Segments[i];
    EXPECT_EQ(+b.Address, +a.Address);
    EXPECT_EQ(+b.Length, +a.Length);
    EXPECT_NE(SegmentData(b), SegmentData(a));
    EXPECT_EQ(std::memcmp(a.Data, b.Data, a.Length), 0);
  }
  source.List.Segments[0].Data[0] = 0xEE;
  EXPECT_EQ(copy.List.Segments[0].Data[0], 1);

  AppSegmentsFree(source.List);  // the leak checker sees anything left behind
  // Free releases the array but leaves Count as it was.
  EXPECT_EQ(CountOf(source.List), 3u);
  EXPECT_EQ(SegmentsOf(source.List), nullptr);
  AppSegmentsFree(source.List);  // a second free is harmless
}

TEST(AppSegments, CopyOfSegmentWithoutDataGivesZeros) {
  // A record with no data and a nonzero Reserved field: the copy zero-fills its 3 bytes and clears
  // Reserved.
  TAppSegment record{0x40, 3, 7, nullptr};
  const TAppSegments source{1, &record};
  ListGuard copy;
  AppSegmentsCopy(copy.List, source);
  ASSERT_EQ(CountOf(copy.List), 1u);
  const TAppSegment& s = copy.List.Segments[0];
  EXPECT_EQ(+s.Length, 3u);
  EXPECT_EQ(+s.Reserved, 0u);
  ASSERT_NE(SegmentData(s), nullptr);
  EXPECT_EQ(s.Data[0] | s.Data[1] | s.Data[2], 0);
}

TEST(AppSegments, CopyOfEmptyListHasNoArray) {
  TAppSegments source{0, nullptr};
  TAppSegments target{};
  // Copying an empty source allocates no array.
  AppSegmentsCopy(target, source);
  EXPECT_EQ(CountOf(target), 0u);
  EXPECT_EQ(SegmentsOf(target), nullptr);
}

}  // namespace
}  // namespace surpio::shared
