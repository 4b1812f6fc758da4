/*
 * Exercises TComCollection only through its public calls: AddRange turns an address and size into
 * an AddArea call, Areas reads each item's byte start and end back, and TLimitsOwner supplies the
 * fill-in and maximum that merging reads through CollectionLimits. The tests cover merging on add
 * and again on Optimize, write data carried through merges, samples stored per area, value reads
 * with change detection, ID lookup in TComCollections, and resizing of TValues and TTimeStamps.
 * Limits is a public field, so a test can change it between the adds and Optimize; the Optimize
 * tests show it reads the limits current at that call.
 */
#include "runtime/kernel/com_collection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/kernel/com_values.h"
#include "shared/base/address_value.h"

namespace surpio::runtime {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Range = std::pair<std::int64_t, std::int64_t>;  // byte start, byte end

// Owner whose limits are a fill-in and a maximum in bytes. With {3, 512} a gap of 2 bytes is
// bridged, a gap of 4 is not, and a union of 511 bytes merges while one of 512 does not.
class TLimitsOwner final : public TComCollectionOwner {
 public:
  TComCollectionLimits Limits{3, 512};
  // The collection index is ignored, so every collection of this owner sees the same Limits as
  // they stand at the moment of the call.
  [[nodiscard]] TComCollectionLimits CollectionLimits(std::int32_t) const override { return Limits; }
};

// Byte ends are exclusive: an area added at 100 with size 4 reads back as {100, 104}.
std::vector<Range> Areas(const TComCollection& collection) {
  std::vector<Range> ranges;
  for (int i = 0; i < collection.Count(); ++i) {
    ranges.emplace_back(collection.Item(i).ByteStart(), collection.Item(i).ByteEnd());
  }
  return ranges;
}

// Bit offset and width 0 make a plain byte address, and 1 is the element size. With the default of
// one byte per address, start and size map straight to bytes.
void AddRange(TComCollection& collection, std::uint32_t address, std::int32_t size,
              const Bytes& data = {}) {
  collection.AddArea(shared::MakeAddress(address, 0, 0), size, 1, false, data);
}

// ---- Merging -------------------------------------------------------------------

struct MergeCase {
  std::string Name;
  std::int32_t Fill;
  std::int32_t Max;
  // Each pair is [start, end) in bytes, added in this order with size end - start.
  std::vector<Range> Added;
  // The area list afterwards, in item order.
  std::vector<Range> Expected;
};

class CollectionMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(CollectionMerge, AddAreaMergesByFillInAndMaximum) {
  const MergeCase& c = GetParam();
  TLimitsOwner owner;
  owner.Limits = {c.Fill, c.Max};
  // A fresh owner and collection per case, so limits and areas from one case never reach the next.
  TComCollection collection(kCollectionPeriodic, 0, owner);
  for (const auto& [start, end] : c.Added) {
    AddRange(collection, static_cast<std::uint32_t>(start), static_cast<std::int32_t>(end - start));
  }
  EXPECT_EQ(Areas(collection), c.Expected);
}

// EachCandidateTestedOnItsOwn with max 20: [0, 18) and [22, 24) stay apart because of a gap of 4.
// [19, 21) would make [0, 21), and 21 is not below 20, so it is refused; against [22, 24) the
// union [19, 24) is 5 bytes and merges. NewRangeInFront: [96, 98) is 2 bytes before 100, so the
// area starts at 96.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, CollectionMerge,
    ::testing::Values(
        MergeCase{"GapOfTwoWithinFill3", 3, 512, {{100, 104}, {106, 110}}, {{100, 110}}},
        MergeCase{"GapOfFourBeyondFill3", 3, 512, {{100, 104}, {108, 110}}, {{100, 104}, {108, 110}}},
        MergeCase{"UnionOf512IsNotBelow512", 3, 512, {{0, 300}, {300, 512}}, {{0, 300}, {300, 512}}},
        MergeCase{"UnionOf511Merges", 3, 512, {{0, 300}, {300, 511}}, {{0, 511}}},
        MergeCase{"RangeInsideAnAreaChangesNothing", 3, 512, {{100, 120}, {104, 108}}, {{100, 120}}},
        MergeCase{"FirstAreaIntoAnEmptyCollection", 3, 512, {{7, 11}}, {{7, 11}}},
        MergeCase{"NewRangeInFrontMovesTheStart", 3, 512, {{100, 104}, {96, 98}}, {{96, 104}}},
        // The first candidate's union is too large; the next one takes it.
        MergeCase{"EachCandidateTestedOnItsOwn", 3, 20, {{0, 18}, {22, 24}, {19, 21}}, {{0, 18}, {19, 24}}}),
    [](const auto& info) { return info.param.Name; });

TEST(Collection, AddressesCountInAddressUnits) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionPeriodic, 0, owner);
  // Byte start is the address times 2 while the size stays in bytes: 50 gives [100, 104) and 53
  // gives [106, 110). The 2-byte gap is bridged with fill-in 3, and Address() converts the byte
  // start back to 50.
  collection.SetBytesPerAddress(2);
  AddRange(collection, 50, 4);   // bytes [100, 104)
  AddRange(collection, 53, 4);   // bytes [106, 110): a gap of 2 bytes
  ASSERT_EQ(Areas(collection), (std::vector<Range>{{100, 110}}));
  EXPECT_EQ(collection.Item(0).Address(), 50u);
}

// Touching means a gap of 0: [100, 104) and [104, 106) join, and the buffer is the two data arrays
// end to end.
TEST(Collection, TouchingWriteAreasMergeWithoutFillAndKeepBothData) {
  TLimitsOwner owner;  // fill-in 3 in the profile; write collections use 0
  TComCollection collection(kCollectionWrite, 0, owner);
  AddRange(collection, 100, 4, {1, 2, 3, 4});
  AddRange(collection, 104, 2, {5, 6});
  AddRange(collection, 108, 2, {7, 8});  // a gap of 2: not bridged for writing
  ASSERT_EQ(Areas(collection), (std::vector<Range>{{100, 106}, {108, 110}}));
  EXPECT_EQ(collection.Item(0).Buffer(), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(collection.Item(1).Buffer(), (Bytes{7, 8}));
}

// [102, 104) first, then [100, 102) in front gives {1, 2, 3, 4}. [101, 103) lies inside, so only
// bytes 101 and 102 are replaced: {1, 9, 9, 4}.
TEST(Collection, WriteDataStoredInFrontKeepsTheEarlierBytes) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionWrite, 0, owner);
  AddRange(collection, 102, 2, {3, 4});
  AddRange(collection, 100, 2, {1, 2});
  AddRange(collection, 101, 2, {9, 9});  // overwrites the middle
  ASSERT_EQ(Areas(collection), (std::vector<Range>{{100, 104}}));
  EXPECT_EQ(collection.Item(0).Buffer(), (Bytes{1, 9, 9, 4}));
}

TEST(Collection, OptimizeMergesAndLeavesNoEmptyArea) {
  TLimitsOwner owner;
  owner.Limits = {0, 512};
  // With fill-in 0 the gaps of 2 bytes keep all four areas apart while they are added.
  TComCollection collection(kCollectionPeriodic, 0, owner);
  // Apart while they are added (fill-in 0), merged with fill-in 3.
  AddRange(collection, 100, 4);
  AddRange(collection, 110, 4);
  AddRange(collection, 106, 2);
  AddRange(collection, 300, 4);
  ASSERT_EQ(collection.Count(), 4);
  owner.Limits = {3, 512};
  // With fill-in 3: [100, 104) and [106, 108) give [100, 108), then the gap of 2 to 110 gives
  // [100, 114). [300, 304) is far away, and the merged-away items leave no empty area, so two
  // items remain.
  collection.Optimize();
  EXPECT_EQ(Areas(collection), (std::vector<Range>{{100, 114}, {300, 304}}));
}

TEST(Collection, OptimizeStopsGrowingAnAreaOnceARefusalReachedTheMaximum) {
  TLimitsOwner owner;
  owner.Limits = {0, 512};
  TComCollection collection(kCollectionPeriodic, 0, owner);
  AddRange(collection, 0, 100);
  AddRange(collection, 200, 450);
  AddRange(collection, 102, 2);
  ASSERT_EQ(collection.Count(), 3);
  // With a fill-in of 100 the first area reaches the second, but [0, 650) is
  // too large; the third would fit the first alone ([0, 104)), yet the
  // working range stays widened, so it does not merge either.
  owner.Limits = {100, 512};
  collection.Optimize();
  // The refused area keeps its place: [102, 104) stays third, behind [200, 650).
  EXPECT_EQ(Areas(collection), (std::vector<Range>{{0, 100}, {200, 650}, {102, 104}}));
}

TEST(Collection, OptimizeCarriesWriteData) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionWrite, 0, owner);
  AddRange(collection, 104, 2, {5, 6});
  AddRange(collection, 110, 2, {7, 8});
  AddRange(collection, 100, 4, {1, 2, 3, 4});  // touches the first only
  AddRange(collection, 106, 4, {9, 9, 9, 9});
  // Whatever areas the four adds left, one area [100, 112) must come out, with each write's bytes
  // at its own offset from 100.
  collection.Optimize();
  ASSERT_EQ(Areas(collection), (std::vector<Range>{{100, 112}}));
  EXPECT_EQ(collection.Item(0).Buffer(), (Bytes{1, 2, 3, 4, 5, 6, 9, 9, 9, 9, 7, 8}));
}

TEST(Collection, NegativeSizeAddsNothing) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionPeriodic, 0, owner);
  // A size below 0 is rejected outright, not clamped to 0.
  AddRange(collection, 100, -4);
  EXPECT_EQ(collection.Count(), 0);
}

// ---- Samples -------------------------------------------------------------------

TEST(CollectionItem, StoreBlockTakesOnlyBlocksOfTheAreaSize) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionHistory, 0, owner);
  AddRange(collection, 0, 4);
  TComCollectionItem& area = collection.Item(0);
  // A block must be exactly the area size: 3 or 5 bytes against 4 are refused and leave no sample.
  EXPECT_FALSE(area.StoreBlock(Bytes{1, 2, 3}, false));
  EXPECT_FALSE(area.StoreBlock(Bytes{1, 2, 3, 4, 5}, false));
  EXPECT_EQ(area.SampleCount(), 0);

  ASSERT_TRUE(area.StoreBlock(Bytes{1, 1, 1, 1}, true));  // no sample yet: appends
  ASSERT_TRUE(area.StoreBlock(Bytes{2, 2, 2, 2}, true));  // replaces the newest
  ASSERT_TRUE(area.StoreBlock(Bytes{3, 3, 3, 3}, false)); // appends
  EXPECT_EQ(area.SampleCount(), 2);
  // Samples sit oldest first, end to end: 2 samples of 4 bytes give an 8-byte buffer.
  EXPECT_EQ(area.Buffer(), (Bytes{2, 2, 2, 2, 3, 3, 3, 3}));
  EXPECT_GT(area.TimeStamps()[1], 0.0);
}

TEST(CollectionItem, ARangeChangeDropsTheSamples) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionHistory, 0, owner);
  AddRange(collection, 100, 4);
  TComCollectionItem& area = collection.Item(0);
  for (std::uint8_t s = 1; s <= 3; ++s) ASSERT_TRUE(area.StoreBlock(Bytes(4, s), false));

  // [102, 104) lies inside [100, 104), so the range is unchanged and the 3 samples stay.
  AddRange(collection, 102, 2);  // inside: the range stays, so do the samples
  EXPECT_EQ(area.SampleCount(), 3);

  // [104, 108) touches the area, which grows to [100, 108); the size change drops every sample and
  // stamp and leaves one area-sized buffer of 8 bytes.
  AddRange(collection, 104, 4);  // widens the area
  EXPECT_EQ(area.Size(), 8);
  EXPECT_EQ(area.SampleCount(), 0);
  EXPECT_EQ(area.Buffer().size(), 8u);
  EXPECT_TRUE(area.TimeStamps().empty());
  TValues values;
  TTimeStamps stamps;
  bool changed = false;
  // The widened range holds no sample yet, so the read fails.
  EXPECT_FALSE(collection.GetValues(shared::MakeAddress(104, 0, 0), 4, 1, false, values, stamps,
                                    changed));
  // From now on a block must match the new size of 8 bytes.
  ASSERT_TRUE(area.StoreBlock(Bytes(8, 7), false));
  EXPECT_EQ(area.SampleCount(), 1);
}

TEST(CollectionItem, StoreDataOfABitFieldChangesOnlyTheFieldsBits) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionWrite, 0, owner);
  AddRange(collection, 10, 2, {0xFF, 0xFF});
  // Bits 4..7 of a 2-byte element: the field's value 0 comes from the data.
  collection.AddArea(shared::MakeAddress(10, 4, 4), 2, 2, false, Bytes{0x00, 0x00});
  ASSERT_EQ(collection.Count(), 1);
  EXPECT_EQ(collection.Item(0).Buffer(), (Bytes{0x0F, 0xFF}));
}

TEST(CollectionItem, StoreDataOutsideTheAreaChangesNothing) {
  TLimitsOwner owner;
  TComCollection collection(kCollectionWrite, 0, owner);
  AddRange(collection, 10, 2, {1, 2});
  TComCollectionItem& area = collection.Item(0);
  // Address 9 starts before the area [10, 12).
  area.StoreData(shared::MakeAddress(9, 0, 0), Bytes{9}, 1, false);
  // Two bytes from 11 would run to 13, past the end at 12; the overlapping byte 11 is not written
  // either.
  area.StoreData(shared::MakeAddress(11, 0, 0), Bytes{9, 9}, 1, false);
  area.StoreData(shared::MakeAddress(11, 0, 0), Bytes{}, 1, false);
  EXPECT_EQ(area.Buffer(), (Bytes{1, 2}));
}

// ---- Values --------------------------------------------------------------------

class CollectionValues : public ::testing::Test {
 protected:
  // Owner is declared before Collection so it is built first and outlives it, since the collection
  // is given the owner at construction.
  TLimitsOwner Owner;
  TComCollection Collection{kCollectionHistory, 0, Owner};
  TValues Values;
  TTimeStamps Stamps;
  bool Changed = false;

  // Values, Stamps and Changed are kept between calls, so each call compares with what the
  // previous call left in Values.
  bool Get(shared::TAddressValue address, std::int32_t size, std::int32_t elementSize = 1) {
    return Collection.GetValues(address, size, elementSize, false, Values, Stamps, Changed);
  }
};

TEST_F(CollectionValues, NewestSampleComesFirst) {
  AddRange(Collection, 100, 4);
  TComCollectionItem& area = Collection.Item(0);
  ASSERT_TRUE(area.StoreBlock(Bytes{1, 2, 3, 4}, false));
  ASSERT_TRUE(area.StoreBlock(Bytes{5, 6, 7, 8}, false));
  // Bytes 101..102 of each sample: the newest {5, 6, 7, 8} gives {6, 7} at index 0, the older one
  // gives {2, 3}. Stamps are reversed the same way.
  ASSERT_TRUE(Get(shared::MakeAddress(101, 0, 0), 2));
  ASSERT_EQ(Values.Count(), 2);
  EXPECT_EQ(Values[0], (Bytes{6, 7}));
  EXPECT_EQ(Values[1], (Bytes{2, 3}));
  EXPECT_TRUE(Changed);
  EXPECT_EQ(Stamps[0], area.TimeStamps()[1]);
  EXPECT_EQ(Stamps[1], area.TimeStamps()[0]);

  // Values already holds exactly these bytes, so nothing compares as different.
  ASSERT_TRUE(Get(shared::MakeAddress(101, 0, 0), 2));
  EXPECT_FALSE(Changed);  // nothing new
}

TEST_F(CollectionValues, ARangeOverTwoAreasOrWithoutSamplesIsNotFound) {
  Owner.Limits = {0, 512};
  AddRange(Collection, 100, 4);
  AddRange(Collection, 110, 4);
  ASSERT_EQ(Collection.Count(), 2);
  // The area exists but holds no sample, so the read fails.
  EXPECT_FALSE(Get(shared::MakeAddress(100, 0, 0), 2));  // no sample yet
  ASSERT_TRUE(Collection.Item(0).StoreBlock(Bytes(4, 1), false));
  ASSERT_TRUE(Collection.Item(1).StoreBlock(Bytes(4, 2), false));
  Values.Resize(1, 2);
  Values[0] = {0xAA, 0xBB};
  // [103, 111) starts in [100, 104) and ends in [110, 114), crossing the gap; the read fails and
  // Values is not touched.
  EXPECT_FALSE(Get(shared::MakeAddress(103, 0, 0), 8));
  EXPECT_EQ(Values[0], (Bytes{0xAA, 0xBB}));  // left as it was
  EXPECT_TRUE(Get(shared::MakeAddress(110, 0, 0), 4));
}

TEST_F(CollectionValues, BitFieldChangesOnlyWhenItsOwnBitsChange) {
  AddRange(Collection, 10, 1);
  TComCollectionItem& area = Collection.Item(0);
  // Start bit 2 and width 3 cover the mask 0b0001'1100.
  const shared::TAddressValue field = shared::MakeAddress(10, 2, 3);  // bits 2..4
  // Bits 2..4 of 0b0000'0100 are 001. Values was empty before, so this counts as a change.
  ASSERT_TRUE(area.StoreBlock(Bytes{0b0000'0100}, true));
  ASSERT_TRUE(Get(field, 1));
  EXPECT_TRUE(Changed);

  // Bits 2..4 of 0b1100'0111 are again 001; only bits outside the field moved.
  ASSERT_TRUE(area.StoreBlock(Bytes{0b1100'0111}, true));  // neighbours only
  ASSERT_TRUE(Get(field, 1));
  EXPECT_FALSE(Changed);
  EXPECT_EQ(Values[0], (Bytes{0b1100'0111}));  // the new bytes are taken all the same

  // Bits 2..4 become 011, so the field itself differs.
  ASSERT_TRUE(area.StoreBlock(Bytes{0b1100'1111}, true));  // bit 3 is the field's
  ASSERT_TRUE(Get(field, 1));
  EXPECT_TRUE(Changed);
}

TEST_F(CollectionValues, ChangedFollowsTheLastDifferingSample) {
  AddRange(Collection, 0, 1);
  TComCollectionItem& area = Collection.Item(0);
  ASSERT_TRUE(area.StoreBlock(Bytes{1}, false));
  ASSERT_TRUE(area.StoreBlock(Bytes{2}, false));
  ASSERT_TRUE(Get(shared::MakeAddress(0, 0, 0), 1));
  // For the field bit 2: the older sample differs in the field, the newest
  // only beside it. The newest is compared last, so nothing counts as changed.
  Values[1] = {0b0000'0100};
  Values[0] = {0b0000'0000};
  // Bit 2 with width 1: Values[1] 0b100 against the older sample 1 (0b001) differs in bit 2, while
  // Values[0] 0 against the newest sample 2 (0b010) does not. The result is false, so Changed is
  // the outcome of the last comparison and not of any.
  ASSERT_TRUE(Collection.GetValues(shared::MakeAddress(0, 2, 1), 1, 1, false, Values, Stamps, Changed));
  EXPECT_FALSE(Changed);
  EXPECT_EQ(Values[1], (Bytes{1}));
  EXPECT_EQ(Values[0], (Bytes{2}));
}

// ---- Lists ---------------------------------------------------------------------

TEST(Collections, IdsMatchIgnoringAsciiCaseOnlyWhenAsked) {
  TLimitsOwner owner;
  // TComCollections owns the collections handed to Add through unique_ptr.
  TComCollections list;
  list.Add(std::make_unique<TComCollection>(kCollectionPeriodic, 0, owner));
  const int second = list.Add(std::make_unique<TComCollection>(kCollectionWrite, 0, owner));
  std::string id = list.At(second)->Id();
  // The cast to unsigned char keeps std::toupper defined for chars with the high bit set.
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The upper-cased ID must really differ, otherwise the case-insensitive lookup below would prove
  // nothing.
  ASSERT_NE(id, list.At(second)->Id());
  EXPECT_EQ(list.IndexOfId(id), second);
  EXPECT_EQ(list.IndexOfExactId(id), -1);
  EXPECT_EQ(list.IndexOfExactId(list.At(second)->Id()), second);
  // An index past the end returns nullptr.
  EXPECT_EQ(list.At(2), nullptr);
  // Delete with an index past the end leaves the list as it was.
  list.Delete(5);  // outside: nothing
  EXPECT_EQ(list.Count(), 2);
}

TEST(Values, ResizeKeepsEntriesAndAppendsZeroArrays) {
  TValues values;
  values.Resize(1, 2);
  values[0] = {7, 8};
  // Growing keeps entry 0 at its own 2 bytes and gives each new entry 4 zero bytes; the size given
  // applies only to new entries.
  values.Resize(3, 4);
  ASSERT_EQ(values.Count(), 3);
  EXPECT_EQ(values[0], (Bytes{7, 8}));
  EXPECT_EQ(values[1], (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(values[2], (Bytes{0, 0, 0, 0}));
  // Shrinking drops entries from the end and leaves the rest unchanged.
  values.Resize(1, 4);
  EXPECT_EQ(values.Count(), 1);
  EXPECT_EQ(values[0], (Bytes{7, 8}));

  TTimeStamps stamps;
  stamps.Resize(2);
  stamps[1] = 5.5;
  stamps.Resize(3);
  EXPECT_EQ(stamps[1], 5.5);
  EXPECT_EQ(stamps[2], 0.0);
  stamps.Resize(0);
  EXPECT_EQ(stamps.Count(), 0);
}

}  // namespace
}  // namespace surpio::runtime
