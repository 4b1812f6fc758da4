// Raw bytes and numbers of a data item: byte order, encoding, bit fields,
// masks, local changes, bounds and samples.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "data_item_fakes.h"
#include "runtime/model/data_item.h"
#include "shared/base/error.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using Bytes = std::vector<std::uint8_t>;

// A free item placed in a fake project of the given byte order.
class ItemInProject {
 public:
  // Checks how a data item turns raw element bytes into numbers and back, and how it changes,
  // clamps and records its values. GetRawNumber and SetRawNumber work on one element of a caller's
  // buffer, chosen by index, in the byte order and width of the project reached through SetList;
  // bit fields touch only their own bits, which SetRawMask marks. Setting a value goes through the
  // same encoding and clamps to the element's range, and for parameters also to Minimum and
  // Maximum. It then announces the change through hooks, which THookLog counts, unless an update
  // is open. Samples keep further element bytes, each with a time.
  explicit ItemInProject(bool bigEndian) {
    Project.BigEndian = bigEndian;
    Owner.Project = &Project;
    Item.SetList(&Owner);
  }

  // The constructor gives Owner the address of Project and Item the address of Owner, so the three
  // members are kept together in one object.
  test::TFakeProject Project;
  test::TFakeOwner Owner;
  TDataItem Item;
};

struct DecodeCase {
  TItemDataType Type;
  bool BigEndian;
  Bytes Raw;
  std::int64_t Int;
};

class RawDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(RawDecode, ReadsInTargetByteOrderAndWritesTheSameBytesBack) {
  const auto& c = GetParam();
  ItemInProject p(c.BigEndian);
  p.Item.SetDataType(c.Type);
  const TItemNumber number = p.Item.GetRawNumber(c.Raw, 0);
  EXPECT_TRUE(number.IsInt);
  EXPECT_EQ(number.Int, c.Int);
  // The number decoded in the project's byte order is encoded into a zeroed buffer of the same
  // size, which must reproduce Raw.
  Bytes back(c.Raw.size(), 0);
  ASSERT_TRUE(p.Item.SetRawNumber(back, 0, number));
  EXPECT_EQ(back, c.Raw);
}

// Little-endian {0xFF, 0xFE} is 0xFEFF, read signed as 65279 - 65536 = -257; big-endian it is
// 0xFFFE, which is -2 signed and 65534 unsigned.
INSTANTIATE_TEST_SUITE_P(
    Table, RawDecode,
    ::testing::Values(
        DecodeCase{idtI16, true, {0xFF, 0xFE}, -2}, DecodeCase{idtI16, false, {0xFF, 0xFE}, -257},
        DecodeCase{idtU16, true, {0xFF, 0xFE}, 0xFFFE}, DecodeCase{idtI8, false, {0x80}, -128},
        DecodeCase{idtU8, true, {0x80}, 128},
        DecodeCase{idtI32, true, {0x80, 0, 0, 1}, -2147483647},
        DecodeCase{idtU32, false, {0x01, 0x02, 0x03, 0x84}, 0x84030201},
        DecodeCase{idtI64, true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, -2},
        DecodeCase{idtU64, false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1}));

TEST(RawFloat, BothByteOrders) {
  ItemInProject big(true);
  big.Item.SetDataType(idtF32);
  const Bytes one = {0x3F, 0x80, 0x00, 0x00};
  // 0x3F800000 is single-precision 1.0, and -2.5 encodes as 0xC0200000, most significant byte
  // first.
  EXPECT_EQ(big.Item.GetRawNumber(one, 0).Float, 1.0);
  Bytes out(4);
  ASSERT_TRUE(big.Item.SetRawNumber(out, 0, TItemNumber::OfFloat(-2.5)));
  EXPECT_EQ(out, (Bytes{0xC0, 0x20, 0x00, 0x00}));

  ItemInProject little(false);
  little.Item.SetDataType(idtF64);
  Bytes value(8);
  ASSERT_TRUE(little.Item.SetRawNumber(value, 0, TItemNumber::OfFloat(0.1)));
  // Little-endian order puts the sign and exponent byte of 0.1, 0x3F, last.
  EXPECT_EQ(value[7], 0x3F);
  EXPECT_EQ(little.Item.GetRawNumber(value, 0).Float, 0.1);
  EXPECT_FALSE(little.Item.GetRawNumber(value, 0).IsInt);
}

TEST(RawFloat, SinglePrecisionOverflowFails) {
  TDataItem item;
  item.SetDataType(idtF32);
  Bytes out(4);
  // 1e39 is beyond single precision, so both the raw write and SetValue throw InvalidArgument,
  // while 3.4e38 still fits.
  EXPECT_THROW((void)item.SetRawNumber(out, 0, TItemNumber::OfFloat(1e39)), InvalidArgument);
  EXPECT_THROW(item.SetValue(-1e39), InvalidArgument);
  EXPECT_NO_THROW(item.SetValue(3.4e38));
}

struct OtherCase {
  std::int32_t Width;
  bool BigEndian;
  Bytes Raw;
  std::int64_t Int;
  Bytes Mask;
};

class RawOther : public ::testing::TestWithParam<OtherCase> {};

TEST_P(RawOther, WidthDecidesTheBytes) {
  const auto& c = GetParam();
  ItemInProject p(c.BigEndian);
  p.Project.AddressWidth = c.Width;
  p.Item.SetDataType(idtOther);
  EXPECT_EQ(p.Item.GetRawNumber(c.Raw, 0).Int, c.Int);
  // The 0xEE filler must survive beyond the width, and the mask marks exactly the bytes that were
  // written.
  Bytes back(4, 0xEE);
  ASSERT_TRUE(p.Item.SetRawNumber(back, 0, TItemNumber::OfInt(c.Int)));
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(back[k], c.Mask[k] ? c.Raw[k] : 0xEE) << "byte " << k;
  }
  Bytes mask(4, 0);
  ASSERT_TRUE(p.Item.SetRawMask(mask, 0));
  EXPECT_EQ(mask, c.Mask);
}

// Width 3 reads 12 34 56 as 0x123456 big-endian and as 0x563412 little-endian; widths -1 and 8
// both use 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, RawOther,
    ::testing::Values(OtherCase{1, false, {0xAB, 0, 0, 0}, 0xAB, {0xFF, 0, 0, 0}},
                      OtherCase{2, true, {0x12, 0x34, 0, 0}, 0x1234, {0xFF, 0xFF, 0, 0}},
                      OtherCase{3, true, {0x12, 0x34, 0x56, 0}, 0x123456, {0xFF, 0xFF, 0xFF, 0}},
                      OtherCase{3, false, {0x12, 0x34, 0x56, 0}, 0x563412, {0xFF, 0xFF, 0xFF, 0}},
                      OtherCase{4, false, {1, 2, 3, 4}, 0x04030201, {0xFF, 0xFF, 0xFF, 0xFF}},
                      // Any other width is 4 bytes, never more than the element.
                      OtherCase{-1, false, {1, 2, 3, 4}, 0x04030201, {0xFF, 0xFF, 0xFF, 0xFF}},
                      OtherCase{8, true, {1, 2, 3, 4}, 0x01020304, {0xFF, 0xFF, 0xFF, 0xFF}}));

TEST(RawIndex, OutOfRangeReadsZeroAndWritesNothing) {
  TDataItem item;
  item.SetCount(2);
  Bytes buffer = {1, 0, 2, 0};
  // With no type set the element is 2 little-endian bytes, so index 1 reads bytes 2 and 3 as 2; an
  // index beyond the count, a negative index or a buffer too short reads 0, and writes return
  // false.
  EXPECT_EQ(item.GetRawNumber(buffer, 1).Int, 2);
  EXPECT_EQ(item.GetRawNumber(buffer, 2).Int, 0);
  EXPECT_EQ(item.GetRawNumber(buffer, -1).Int, 0);
  EXPECT_EQ(item.GetRawNumber(Bytes{1, 0, 2}, 1).Int, 0);  // buffer too short
  EXPECT_EQ(item.GetRawNumber({}, 0).Int, 0);
  EXPECT_FALSE(item.SetRawNumber(buffer, 2, TItemNumber::OfInt(5)));
  EXPECT_FALSE(item.SetRawMask(buffer, -1));
  EXPECT_EQ(buffer, (Bytes{1, 0, 2, 0}));
}

// ---- Bit fields --------------------------------------------------------------

TEST(RawBitField, FieldBitsOnlyInBothByteOrders) {
  for (const bool bigEndian : {false, true}) {
    ItemInProject p(bigEndian);
    TDataItem& item = p.Item;
    item.WithUpdate([&] {
      item.SetDataType(idtBitField);
      item.SetBaseType(idtU16);
      item.SetAddress(MakeAddress(0x10, 3, 4));
    });
    Bytes element = {0xFF, 0xFF};
    // Writing 0 into an all-ones container clears only the four field bits and keeps every other
    // bit.
    ASSERT_TRUE(item.SetRawNumber(element, 0, TItemNumber::OfInt(0)));
    // Little-endian: bits 3..6 of the 16-bit container; big-endian: the field
    // counted from the top, bits 9..12.
    EXPECT_EQ(element, bigEndian ? (Bytes{0xFF, 0xE1}) : (Bytes{0x87, 0xFF})) << bigEndian;
    ASSERT_TRUE(item.SetRawNumber(element, 0, TItemNumber::OfInt(0x1A)));  // 4 bits: 0xA
    EXPECT_EQ(item.GetRawNumber(element, 0).Int, 0xA);
    Bytes mask(2, 0);
    ASSERT_TRUE(item.SetRawMask(mask, 0));
    // The mask sets exactly the bits the zero write cleared: 0x78 against 0x87 little-endian, 0x1E
    // against 0xE1 big-endian.
    EXPECT_EQ(mask, bigEndian ? (Bytes{0x00, 0x1E}) : (Bytes{0x78, 0x00})) << bigEndian;
  }
}

TEST(RawBitField, ThirtyTwoBitFieldIsUnsigned) {
  TDataItem item;
  item.WithUpdate([&] {
    item.SetDataType(idtBitField);
    item.SetAddress(MakeAddress(0, 0, 32));
  });
  ASSERT_EQ(item.GetElementSize(), 8);
  const Bytes element = {0xFF, 0xFF, 0xFF, 0xFF, 0x5A, 0, 0, 0};
  // The first four bytes are all ones and read as 4294967295, not -1, so a full 32-bit field is
  // not sign-extended, and the 0x5A beyond it is ignored.
  EXPECT_EQ(item.GetRawNumber(element, 0).Int, 4294967295ll);
}

TEST(RawBitField, WideFieldsKeepAllTheirBits) {
  for (const bool bigEndian : {false, true}) {
    ItemInProject p(bigEndian);
    TDataItem& item = p.Item;
    item.WithUpdate([&] {
      item.SetDataType(idtBitField);
      // A 40-bit field from bit 4 reaches past 32 bits, so the element is 8 bytes; the round trip
      // shows no high bit is lost, and the mask must hold exactly 40 set bits.
      item.SetAddress(MakeAddress(0, 4, 40));
    });
    ASSERT_EQ(item.GetElementSize(), 8);
    Bytes element(8, 0);
    const std::int64_t value = 0xAB12345678;
    ASSERT_TRUE(item.SetRawNumber(element, 0, TItemNumber::OfInt(value)));
    EXPECT_EQ(item.GetRawNumber(element, 0).Int, value) << bigEndian;
    Bytes mask(8, 0);
    ASSERT_TRUE(item.SetRawMask(mask, 0));
    int bits = 0;
    for (const std::uint8_t b : mask) bits += __builtin_popcount(b);
    EXPECT_EQ(bits, 40);
  }
}

// ---- Enumerations --------------------------------------------------------------

TEST(RawEnumeration, NegativeAliasesMakeItSigned) {
  ItemInProject p(true);
  p.Item.SetDataType(idtEnumeration);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(-1, "error"));
  aliases.Add(std::make_unique<TValueAlias>(200, "ok"));
  p.Item.SetAliases(aliases);
  // Once -1 makes the item signed, 200 no longer fits a byte, so the element takes two big-endian
  // bytes: FF FF is -1 and 00 C8 is 200.
  ASSERT_EQ(p.Item.GetElementSize(), 2);
  EXPECT_EQ(p.Item.GetRawNumber(Bytes{0xFF, 0xFF}, 0).Int, -1);
  EXPECT_EQ(p.Item.GetRawNumber(Bytes{0x00, 0xC8}, 0).Int, 200);
  Bytes out(2);
  ASSERT_TRUE(p.Item.SetRawNumber(out, 0, TItemNumber::OfInt(200)));
  EXPECT_EQ(out, (Bytes{0x00, 0xC8}));
}

// ---- Local changes of elements --------------------------------------------------

TEST(ElementChange, DoubleIntoAnIntegerElementRoundsHalfToEven) {
  TDataItem item;
  item.SetValue(2.5);
  // Without a type set the element is signed 16-bit; doubles round half to even, so 2.5 gives 2
  // and 3.5 gives 4.
  EXPECT_EQ(item.GetValueAsInt(), 2);
  item.SetValue(3.5);
  EXPECT_EQ(item.GetValueAsInt(), 4);
  item.SetValue(70000.0);  // beyond the element: its bound, not its low 16 bits
  EXPECT_EQ(item.GetValueAsInt(), 32767);
}

TEST(ElementChange, NotANumberIsRefusedByAnIntegerElement) {
  TDataItem item;
  item.SetValueAsInt(7);
  // The refusal throws and leaves the stored 7 in place.
  EXPECT_THROW(item.SetValue(std::nan("")), InvalidArgument);
  EXPECT_EQ(item.GetValueAsInt(), 7);
  item.SetValues(3, std::nan(""));  // no such element: nothing to refuse
  item.SetDataType(idtU64);
  EXPECT_THROW(item.SetValue(std::nan("")), InvalidArgument);
}

// ---- Numbers beyond an element's range ------------------------------------------

struct ClampCase {
  const char* Name;
  TItemDataType Type;
  TItemNumber Number;
  std::int64_t Stored;  // what the element reads afterwards
};

class ClampedEncoding : public ::testing::TestWithParam<ClampCase> {};

// An integer element takes the nearest number it can hold, as it does from
// text, in either byte order; what the device sent reads back unchanged
// (RawDecode above).
TEST_P(ClampedEncoding, StoresTheNearestBoundNotTheLowBits) {
  const auto& c = GetParam();
  for (const bool bigEndian : {false, true}) {
    ItemInProject p(bigEndian);
    p.Item.SetDataType(c.Type);
    // The buffer is sized from the element and filled with 0xEE, so the read-back passes only if
    // the write covers every byte.
    Bytes element(static_cast<std::size_t>(p.Item.GetElementSize()), 0xEE);
    ASSERT_TRUE(p.Item.SetRawNumber(element, 0, c.Number));
    EXPECT_EQ(p.Item.GetRawNumber(element, 0).Int, c.Stored) << bigEndian;
  }
}

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

// 32767.5 rounds half to even to 32768, above the I16 maximum, and is stored as 32767. U64 rows
// store the bit pattern: 1.2e19 is above the int64 maximum but below 2^64 and is kept, while
// 1.9e19 is above 2^64 and stores all bits, -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ClampedEncoding,
    ::testing::Values(
        ClampCase{"I8Above", idtI8, TItemNumber::OfInt(200), 127},
        ClampCase{"I8Below", idtI8, TItemNumber::OfInt(-200), -128},
        ClampCase{"U8Above", idtU8, TItemNumber::OfInt(300), 255},
        ClampCase{"U8Negative", idtU8, TItemNumber::OfInt(-5), 0},
        ClampCase{"I16Above", idtI16, TItemNumber::OfInt(99999), 32767},
        ClampCase{"I16Below", idtI16, TItemNumber::OfInt(-40000), -32768},
        ClampCase{"I16Edge", idtI16, TItemNumber::OfInt(-32768), -32768},
        ClampCase{"U16Above", idtU16, TItemNumber::OfInt(70000), 65535},
        ClampCase{"U16Negative", idtU16, TItemNumber::OfInt(-1), 0},
        ClampCase{"I32Above", idtI32, TItemNumber::OfInt(2147483648ll), 2147483647},
        ClampCase{"I32Below", idtI32, TItemNumber::OfInt(-2147483649ll), -2147483648ll},
        ClampCase{"U32Edge", idtU32, TItemNumber::OfInt(4294967295ll), 4294967295ll},
        ClampCase{"U32Above", idtU32, TItemNumber::OfInt(4294967296ll), 4294967295ll},
        ClampCase{"U32Negative", idtU32, TItemNumber::OfInt(-1), 0},
        ClampCase{"I64Edges", idtI64, TItemNumber::OfInt(kI64Min), kI64Min},
        // Int -1 is how the unsigned 64-bit top value is held.
        ClampCase{"U64AllBits", idtU64, TItemNumber::OfInt(-1), -1},
        ClampCase{"OtherAbove", idtOther, TItemNumber::OfInt(300), 255},  // one byte wide here
        ClampCase{"I16DoubleAbove", idtI16, TItemNumber::OfFloat(70000.0), 32767},
        ClampCase{"I16DoubleHalfAbove", idtI16, TItemNumber::OfFloat(32767.5), 32767},
        ClampCase{"I32DoubleAbove", idtI32, TItemNumber::OfFloat(3e9), 2147483647},
        ClampCase{"I32DoubleBelow", idtI32, TItemNumber::OfFloat(-3e9), -2147483648ll},
        ClampCase{"U32DoubleNegative", idtU32, TItemNumber::OfFloat(-3e9), 0},
        ClampCase{"I64DoubleAbove", idtI64, TItemNumber::OfFloat(1e30), kI64Max},
        ClampCase{"I64DoubleBelow", idtI64, TItemNumber::OfFloat(-1e30), kI64Min},
        ClampCase{"U64DoubleBeyondInt64", idtU64, TItemNumber::OfFloat(1.2e19),
                  static_cast<std::int64_t>(12000000000000000000u)},
        ClampCase{"U64DoubleAbove", idtU64, TItemNumber::OfFloat(1.9e19), -1},
        ClampCase{"U64DoubleNegative", idtU64, TItemNumber::OfFloat(-2.5), 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ClampedEncoding, EnumerationsHoldWhatTheirBytesHold) {
  TDataItem item;
  item.SetDataType(idtEnumeration);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(0, "off"));
  aliases.Add(std::make_unique<TValueAlias>(1, "on"));
  item.SetAliases(aliases);
  item.SetValueAsInt(300);  // one unsigned byte: never the low byte 44
  EXPECT_EQ(item.GetValueAsInt(), 255);
  // -3 lies below an unsigned byte and is stored as 0.
  item.SetValueAsInt(-3);
  EXPECT_EQ(item.GetValueAsInt(), 0);

  aliases.Add(std::make_unique<TValueAlias>(-1, "error"));
  aliases.Add(std::make_unique<TValueAlias>(200, "full"));
  // With -1 and 200 added, the aliases need two signed bytes, so 99999 stops at 32767.
  item.SetAliases(aliases);
  ASSERT_EQ(item.GetElementSize(), 2);
  item.SetValueAsInt(99999);  // two signed bytes
  EXPECT_EQ(item.GetValueAsInt(), 32767);
}

class ParameterChange : public ::testing::Test {
 protected:
  // The bounds are set inside one update and Log is attached afterwards, so the setup itself is
  // never counted.
  void SetUp() override {
    Item.WithUpdate([&] {
      Item.SetUsage(iuParam);
      Item.SetMinimumAsInt(0);
      Item.SetMaximumAsInt(100);
    });
    Log.Attach(Item);
  }

  TDataItem Item;
  test::THookLog Log;
};

TEST_F(ParameterChange, IsStoredClampedAndAnnouncedOnlyWhenItChanged) {
  Item.SetValueAsInt(150);
  EXPECT_EQ(Item.GetValueAsInt(), 100);
  EXPECT_EQ(Log.Value, 1);
  Item.SetValueAsInt(150);  // stored 100 again: no change
  EXPECT_EQ(Log.Value, 1);
  Item.SetValueAsInt(50);
  // 50 differs from the stored 100, so a second value hook follows.
  EXPECT_EQ(Log.Value, 2);
}

TEST_F(ParameterChange, ANumberBeyondTheTypeMeetsTheBoundsClampedToIt) {
  // The low 16 bits of 99999 would read -31073 and become Minimum.
  Item.SetValueAsInt(99999);
  EXPECT_EQ(Item.GetValueAsInt(), 100);
  Item.SetValue(1e30);
  EXPECT_EQ(Item.GetValueAsInt(), 100);
  // -70000 meets the type's -32768 first and then the bound 0.
  Item.SetValueAsInt(-70000);
  EXPECT_EQ(Item.GetValueAsInt(), 0);
}

TEST_F(ParameterChange, NoClampWithoutMinMaxCheck) {
  Item.SetMinMaxCheck(false);
  // With the check off, the parameter keeps 150 above its maximum of 100.
  Item.SetValueAsInt(150);
  EXPECT_EQ(Item.GetValueAsInt(), 150);
}

TEST_F(ParameterChange, WhileUpdatingOnlyTheBytesChange) {
  Item.BeginUpdate();
  // While the update is open the bound 100 is not applied and no hook runs.
  Item.SetValueAsInt(150);
  EXPECT_EQ(Item.GetValueAsInt(), 150);
  EXPECT_EQ(Log.Calls, 0);
  Item.EndUpdate();
}

TEST_F(ParameterChange, ChangedBoundsClampTheValueAsAValueChange) {
  Item.SetValueAsInt(80);
  const int values = Log.Value;
  // Lowering the maximum below the stored 80 clamps the value and counts as one value change, with
  // no settings hook.
  Item.SetMaximumAsInt(50);
  EXPECT_EQ(Item.GetValueAsInt(), 50);
  EXPECT_EQ(Log.Value, values + 1);
  EXPECT_EQ(Log.Settings, 0);
}

TEST(ValueChange, WidensTheRangeSeen) {
  TDataItem item;
  item.WithUpdate([&] {
    item.SetMinimumAsInt(0);
    item.SetMaximumAsInt(5);
  });
  test::THookLog log;
  log.Attach(item);
  int events = 0;
  item.SetOnValueChange([&](TDataItem&) { ++events; });
  // This item is not a parameter, so 7 outside 0..5 is kept and widens Maximum through one min-max
  // hook; -3 then lowers Minimum, and the callback counts both changes.
  item.SetValueAsInt(7);
  EXPECT_EQ(item.GetMaximumAsInt(), 7);
  EXPECT_EQ(log.MinMax, 1);
  item.SetValueAsInt(-3);
  EXPECT_EQ(item.GetMinimumAsInt(), -3);
  EXPECT_EQ(events, 2);
}

TEST(ValueChange, UnsignedSixtyFourBitRangeComparesUnsigned) {
  TDataItem item;
  item.SetDataType(idtU64);
  item.SetValueAsInt(-1);  // all bits: the largest value
  // Compared unsigned, all bits is the largest value, so it raises Maximum and leaves Minimum at
  // 0.
  EXPECT_EQ(item.GetMaximumAsInt(), -1);
  EXPECT_EQ(item.GetMinimumAsInt(), 0);
}

TEST(CheckMinMax, ClampsOneOrEveryElementOfABuffer) {
  TDataItem item;
  item.WithUpdate([&] {
    item.SetUsage(iuParam);
    item.SetDataType(idtU8);
    item.SetCount(3);
    item.SetMinimumAsInt(10);
    item.SetMaximumAsInt(20);
  });
  Bytes buffer = {5, 15, 25};
  // Index 2 clamps only the third element, 25 to 20, and returns true; -1 walks every element and
  // lifts 5 to 10.
  EXPECT_TRUE(item.CheckMinMax(buffer, 2));
  EXPECT_EQ(buffer, (Bytes{5, 15, 20}));
  EXPECT_TRUE(item.CheckMinMax(buffer, -1));
  EXPECT_EQ(buffer, (Bytes{10, 15, 20}));
  // A second pass finds nothing to clamp and returns false.
  EXPECT_FALSE(item.CheckMinMax(buffer, -1));
  item.SetFormat(ifAscii);
  buffer = {0, 0, 0};
  // In ASCII format the call returns false even though every byte is below 10.
  EXPECT_FALSE(item.CheckMinMax(buffer, -1));
}

// ---- Samples ---------------------------------------------------------------------

TEST(Samples, CountSizeAndTimes) {
  TDataItem item;
  item.SetValueAsInt(0x0102);
  // Growing to three samples adds zeroed ones; index 3 is past the end and gives nullptr, and a
  // negative index copies as empty.
  item.SetSampleCount(3);
  ASSERT_NE(item.GetSampleBytes(2), nullptr);
  EXPECT_EQ(item.GetSampleBytes(3), nullptr);
  EXPECT_EQ(item.GetSampleBytesCopy(-1), Bytes{});
  EXPECT_EQ(*item.GetSampleBytes(2), (Bytes{0, 0}));
  item.SetSampleTime(1, 45000.5);
  EXPECT_EQ(item.GetSampleTime(1), 45000.5);
  EXPECT_GT(item.GetSampleTime(7), 45000.0);  // now, as days since 1899-12-30
  // A negative sample count throws InvalidArgument.
  EXPECT_THROW(item.SetSampleCount(-1), InvalidArgument);

  item.SetDataType(idtU32);
  // After widening to U32, sample 0 copies as the earlier 0x0102 bytes followed by zeros, and
  // other samples copy at 4 bytes too.
  EXPECT_EQ(item.GetSampleBytesCopy(0), (Bytes{0x02, 0x01, 0, 0}));
  EXPECT_EQ(item.GetSampleBytesCopy(2).size(), 4u);
}

TEST(Samples, SampleValuesAreUnscaledAndAnnounced) {
  TDataItem item;
  item.SetMultiplier(10.0);
  item.SetSampleCount(2);
  test::THookLog log;
  log.Attach(item);
  // Sample 1 stores and reads 42 directly, without the multiplier of 10; an unset sample reads 0.
  item.SetSampleValue(1, 0, 42.0);
  EXPECT_EQ(item.GetSampleValue(1, 0), 42.0);
  EXPECT_EQ(item.GetSampleValue(0, 0), 0.0);
  EXPECT_EQ(item.GetSampleValue(5, 0), 0.0);
  EXPECT_EQ(log.Value, 1);
  // Sample index 5 and element index 3 are out of range: the writes are dropped and announce
  // nothing.
  item.SetSampleValue(5, 0, 1.0);
  item.SetSampleValue(1, 3, 1.0);
  EXPECT_EQ(log.Value, 1);
}

}  // namespace
}  // namespace surpio::runtime
