// Type facts of a data item: sizes, ranges and sign by data type, bit fields,
// enumerations, and what the project adds.

#include "runtime/model/data_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "data_item_fakes.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using test::TFakeOwner;
using test::TFakeProject;

// Checks the type facts a data item derives from its settings: element size, type bounds, sign,
// the float and scaled flags, bit-field sizes, and enumeration size and range from aliases. It
// also checks byte order, bytes per address, width and connection, which come from a project
// reached through the owner. Table tests give one row per data type or alias set, each on a fresh
// item. The other tests change one setting at a time on a single item, so they also show that
// these facts follow later changes.
struct TypeFactCase {
  TItemDataType Type;
  std::int32_t Size;
  std::int64_t Min;
  std::int64_t Max;
  bool Signed;
};

class DataItemTypeFacts : public ::testing::TestWithParam<TypeFactCase> {};

TEST_P(DataItemTypeFacts, FollowTheDataType) {
  const auto& c = GetParam();
  TDataItem item;
  item.SetDataType(c.Type);
  EXPECT_EQ(item.GetElementSize(), c.Size);
  EXPECT_EQ(item.GetTypeMinimum().AsInt(), c.Min);
  EXPECT_EQ(item.GetTypeMaximum().AsInt(), c.Max);
  EXPECT_EQ(item.GetIsSigned(), c.Signed);
  EXPECT_TRUE(item.GetIsInteger());
}

// Unsigned 64-bit bounds are held in a signed int64, so the U64 maximum reads -1, with all bits
// set.
INSTANTIATE_TEST_SUITE_P(
    Table, DataItemTypeFacts,
    ::testing::Values(TypeFactCase{idtI8, 1, -128, 127, true},
                      TypeFactCase{idtU8, 1, 0, 255, false},
                      TypeFactCase{idtI16, 2, -32768, 32767, true},
                      TypeFactCase{idtU16, 2, 0, 65535, false},
                      TypeFactCase{idtI32, 4, -2147483648ll, 2147483647, true},
                      TypeFactCase{idtU32, 4, 0, 4294967295ll, false},
                      TypeFactCase{idtI64, 8, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max(), true},
                      TypeFactCase{idtU64, 8, 0, -1, false},
                      TypeFactCase{idtOther, 4, 0, 255, false}));  // width 1 without a project

TEST(DataItem, FloatTypeFacts) {
  TDataItem item;
  item.SetDataType(idtF32);
  EXPECT_TRUE(item.GetIsFloat());
  EXPECT_EQ(item.GetElementSize(), 4);
  EXPECT_FALSE(item.GetTypeMaximum().IsInt);
  // The bound is compared exactly with the literal 3.4e38.
  EXPECT_EQ(item.GetTypeMaximum().Float, 3.4e38);
  item.SetDataType(idtF64);
  EXPECT_EQ(item.GetElementSize(), 8);
  EXPECT_EQ(item.GetTypeMinimum().Float, -1.7e308);
}

TEST(DataItem, BitFieldSizeFollowsTheFieldAndTheBaseType) {
  TDataItem item;
  item.SetDataType(idtBitField);
  item.SetAddress(MakeAddress(0x100, 12, 4));
  EXPECT_EQ(item.GetElementSize(), 4);  // the field ends at bit 16
  item.SetAddress(MakeAddress(0x100, 0, 3));
  // A 3-bit field from bit 0 fits one byte, but a 16-bit base type makes the element 2 bytes; the
  // maximum 7 is still 2^3 - 1 from the field width, and the field stays unsigned.
  EXPECT_EQ(item.GetElementSize(), 1);
  item.SetBaseType(idtU16);
  EXPECT_EQ(item.GetElementSize(), 2);
  EXPECT_EQ(item.GetTypeMaximum().AsInt(), 7);
  EXPECT_FALSE(item.GetIsSigned());

  // The samples follow the bit layout, so a wider field still takes values.
  item.SetAddress(MakeAddress(0x100, 20, 12));
  EXPECT_EQ(item.GetElementSize(), 8);
  EXPECT_EQ(item.GetSampleBytesCopy(0).size(), 8u);
  // 0xABC needs all 12 field bits, so reading it back unchanged shows that the 8-byte element
  // holds the whole field.
  item.SetValueAsInt(0xABC);
  EXPECT_EQ(item.GetValueAsInt(), 0xABC);
}

TEST(DataItem, ScaledMeansBeyondSinglePrecisionNoise) {
  TDataItem item;
  EXPECT_FALSE(item.GetIsScaled());
  item.SetMultiplier(1.00001);
  // 1.00001 differs from 1 by only 1e-5 and still counts as unscaled; 0.1, or an offset of -40
  // with a multiplier of exactly 1, counts as scaled.
  EXPECT_FALSE(item.GetIsScaled());
  item.SetMultiplier(0.1);
  EXPECT_TRUE(item.GetIsScaled());
  item.SetMultiplier(1.0);
  item.SetOffset(-40);
  EXPECT_TRUE(item.GetIsScaled());
}

struct EnumCase {
  std::vector<std::int32_t> Values;
  std::int32_t Size;
  bool Signed;
};

class DataItemEnumSize : public ::testing::TestWithParam<EnumCase> {};

// The size holds the largest and the smallest alias value.
TEST_P(DataItemEnumSize, HoldsEveryAliasValue) {
  const auto& c = GetParam();
  TDataItem item;
  item.SetDataType(idtEnumeration);
  TValueAliases aliases;
  for (const std::int32_t v : c.Values) {
    aliases.Add(std::make_unique<TValueAlias>(v, "v" + std::to_string(v)));
  }
  item.SetAliases(aliases);
  EXPECT_EQ(item.GetEnumSize(), c.Size);
  EXPECT_EQ(item.GetElementSize(), c.Size);
  EXPECT_EQ(item.GetSampleBytesCopy(0).size(), static_cast<std::size_t>(c.Size));
  EXPECT_EQ(item.GetIsSigned(), c.Signed);
}

// No aliases gives one unsigned byte; 255 fits a byte, but 256 needs 2 and 65536 needs 4; a
// negative alias makes the item signed, so 128 beside -1 already needs 2 bytes and -40000 needs 4.
INSTANTIATE_TEST_SUITE_P(Table, DataItemEnumSize,
                         ::testing::Values(EnumCase{{}, 1, false}, EnumCase{{0, 255}, 1, false},
                                           EnumCase{{0, 256}, 2, false}, EnumCase{{300}, 2, false},
                                           EnumCase{{65535}, 2, false}, EnumCase{{65536}, 4, false},
                                           EnumCase{{-1, 127}, 1, true},
                                           EnumCase{{-1, 128}, 2, true},
                                           EnumCase{{-129, 0}, 2, true},
                                           EnumCase{{-40000, 1}, 4, true}));

TEST(DataItem, EnumerationRangeComesFromTheAliases) {
  TDataItem item;
  item.SetDataType(idtEnumeration);
  // Without aliases the maximum starts at -2147483647 and the minimum at 2147483647, inverted so
  // that the first alias replaces both.
  EXPECT_EQ(item.GetEnumMaximum(), -2147483647);
  EXPECT_EQ(item.GetEnumMinimum(), 2147483647);
  // Without aliases the element is one unsigned byte.
  EXPECT_EQ(item.GetTypeMinimum().AsInt(), 0);
  EXPECT_EQ(item.GetTypeMaximum().AsInt(), 255);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(3, "c"));
  aliases.Add(std::make_unique<TValueAlias>(-2, "a"));
  item.SetAliases(aliases);
  EXPECT_EQ(item.GetTypeMinimum().AsInt(), -2);
  EXPECT_EQ(item.GetTypeMaximum().AsInt(), 3);

  // A lone INT32_MIN alias lies below the starting maximum of -2147483647, yet it must still
  // become both the maximum and the minimum.
  TValueAliases lowest;
  lowest.Add(std::make_unique<TValueAlias>(std::numeric_limits<std::int32_t>::min(), "low"));
  item.SetAliases(lowest);
  EXPECT_EQ(item.GetEnumMaximum(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(item.GetEnumMinimum(), std::numeric_limits<std::int32_t>::min());
}

TEST(DataItem, TypeFactsFromTheProject) {
  TFakeProject project;
  project.BigEndian = true;
  project.BytesPerAddress = 2;
  project.AddressWidth = 2;
  TFakeOwner owner;
  owner.Project = &project;
  TDataItem item;
  EXPECT_FALSE(item.GetBigEndian());
  EXPECT_EQ(item.GetBytesPerAddress(), 1);
  EXPECT_EQ(item.GetOtherWidth(), 1);
  // Before SetList the item falls back to little-endian, one byte per address and width 1;
  // afterwards each getter reads the project.
  item.SetList(&owner);
  EXPECT_TRUE(item.GetBigEndian());
  EXPECT_EQ(item.GetBytesPerAddress(), 2);
  EXPECT_EQ(item.GetOtherWidth(), 2);
  EXPECT_FALSE(item.GetConnected());
  // Connected is read from the project on each call, so a later change shows up without attaching
  // the owner again.
  project.Connected = true;
  EXPECT_TRUE(item.GetConnected());
}

}  // namespace
}  // namespace surpio::runtime
