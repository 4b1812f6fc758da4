// Definition of a data item: defaults, setters, type facts, choice lists,
// symbol resolution, assignment and reset.

#include "runtime/model/data_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "data_item_fakes.h"
#include "shared/base/error.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using test::TFakeOwner;
using test::TFakeProject;
using test::TFakeResolver;
using test::THookLog;

TEST(DataItem, NewItemHasTheDefaults) {
  const TDataItem item;
  EXPECT_EQ(item.GetDataType(), idtI16);
  EXPECT_EQ(item.GetCount(), 1);
  EXPECT_EQ(item.GetUsage(), iuValue);
  EXPECT_EQ(item.GetFormat(), ifDec);
  EXPECT_EQ(item.GetDigits(), -1);
  EXPECT_EQ(item.GetMultiplier(), 1.0);
  EXPECT_EQ(item.GetScale(), 1.0);
  EXPECT_TRUE(item.GetMinMaxCheck());
  EXPECT_TRUE(item.GetVisible());
  EXPECT_EQ(item.GetBaseType(), idtU8);
  EXPECT_EQ(item.GetSampleCount(), 1);
  EXPECT_EQ(item.GetSampleBytesCopy(0), std::vector<std::uint8_t>(2, 0));
  EXPECT_EQ(item.GetItemId().size(), 38u);
  EXPECT_EQ(item.GetItemId().front(), '_');
  EXPECT_NE(item.GetItemId(), TDataItem().GetItemId());
  EXPECT_EQ(item.GetIndexInList(), -1);
  EXPECT_EQ(item.GetProject(), nullptr);
}

// An item in a fake list with undo recording on and a hook that counts.
class DataItemSetters : public ::testing::Test {
 protected:
  void SetUp() override {
    Owner.UndoEnabled = true;
    Item.SetList(&Owner);
    Log.Attach(Item);
  }

  TFakeOwner Owner;
  TDataItem Item;
  THookLog Log;
};

TEST_F(DataItemSetters, EqualValueChangesNothing) {
  Item.SetTitle("power");
  const int captures = Owner.Captures;
  const int calls = Log.Calls;
  Item.SetTitle("power");
  Item.SetMultiplier(1.0);
  Item.SetCount(1);
  Item.SetAddress(Item.GetAddress());
  EXPECT_EQ(Owner.Captures, captures);
  EXPECT_EQ(Log.Calls, calls);
}

TEST_F(DataItemSetters, SettingAndDisplaySettersNotifyTheirKindWithOneUndoRecordEach) {
  Item.SetTitle("power");
  EXPECT_EQ(Log.Display, 1);
  EXPECT_EQ(Log.Settings, 0);
  ASSERT_EQ(Owner.Records.size(), 1u);
  EXPECT_EQ(Owner.Records[0], "before:|after:power");

  Item.SetDigits(2);
  EXPECT_EQ(Log.Settings, 1);
  EXPECT_EQ(Owner.Records.size(), 2u);
}

TEST_F(DataItemSetters, RetypedAndVisibleCaptureNoUndo) {
  const int captures = Owner.Captures;
  Item.SetRetyped(true);
  Item.SetVisible(false);
  EXPECT_EQ(Owner.Captures, captures);
  EXPECT_TRUE(Owner.Records.empty());
  EXPECT_EQ(Log.Calls, 2);
}

TEST_F(DataItemSetters, PlainFieldsNotify) {
  Item.SetMinMaxCheck(false);
  Item.SetWriteDelayMS(100);
  EXPECT_EQ(Log.Calls, 0);
  EXPECT_EQ(Item.GetWriteDelayMS(), 100);
}

TEST_F(DataItemSetters, ZeroScaleAndZeroMultiplierAreRefused) {
  Item.SetScale(0.0);
  Item.SetMultiplier(0.0);
  Item.SetMultiplier(std::nan(""));
  Item.SetMultiplierText("0");
  EXPECT_EQ(Item.GetScale(), 1.0);
  EXPECT_EQ(Item.GetMultiplier(), 1.0);
  EXPECT_EQ(Log.Calls, 0);
  EXPECT_EQ(Owner.Captures, 0);
}

// A bound of the other kind is a new bound even where Equal rounds it to
// the old one: a float item's integer 0 must take 0.4.
TEST_F(DataItemSetters, AFloatBoundReplacesAnIntegerBoundItRoundsTo) {
  Item.SetUsage(iuParam);  // a value item would widen its bounds to its value 0
  Item.SetDataType(idtF32);
  Item.SetMinimum(0.4);
  EXPECT_EQ(Item.GetMinimum(), 0.4);
  EXPECT_FALSE(Item.GetMinimumNumber().IsInt);
  const int calls = Log.Calls;
  Item.SetMinimum(0.4);
  EXPECT_EQ(Log.Calls, calls);
}

TEST_F(DataItemSetters, UpdateBracketGivesOneChange) {
  Item.WithUpdate([&] {
    Item.SetTitle("a");
    Item.SetUnits("W");
    Item.SetDigits(1);
  });
  EXPECT_EQ(Log.Calls, 1);
  EXPECT_EQ(Log.Settings, 1);
  EXPECT_EQ(Log.Display, 1);
  EXPECT_EQ(Owner.Records.size(), 3u);  // each setter makes its own record
}

TEST(DataItem, FullSymbolSplitsAtTheFirstAt) {
  TDataItem item;
  item.SetFullSymbol("../src/unit.c@s.a[0].b@x");
  EXPECT_EQ(item.GetCompileUnit(), "../src/unit.c");
  EXPECT_EQ(item.GetSymbol(), "s.a[0].b@x");
  EXPECT_EQ(item.GetFullSymbol(), "../src/unit.c@s.a[0].b@x");
  item.SetFullSymbol("plain.path");
  EXPECT_EQ(item.GetCompileUnit(), "");
  EXPECT_EQ(item.GetFullSymbol(), "plain.path");
}

TEST(DataItem, AddressPartsKeepTheOtherParts) {
  TDataItem item;
  item.SetDataType(idtBitField);
  item.SetAddressValue(0x20001000);
  item.SetAddressBitPos(300);  // low 8 bits: 44
  item.SetAddressBitWidth(3);
  EXPECT_EQ(item.GetAddressValue(), 0x20001000u);
  EXPECT_EQ(item.GetAddressBitPos(), 44);
  EXPECT_EQ(item.GetAddressBitWidth(), 3);
  EXPECT_EQ(item.GetAddressText(), "0x20001000.44:3");
  item.SetDataType(idtU8);  // resolution drops the bit part of a plain item
  EXPECT_EQ(item.GetAddressText(), "0x20001000");
  item.SetAddressText("0x40.5:2");
  EXPECT_EQ(item.GetAddressValue(), 0x40u);
}

TEST(DataItem, CountOutsideItsRangeIsRefused) {
  TDataItem item;
  EXPECT_THROW(item.SetCount(-1), InvalidArgument);
  EXPECT_THROW(item.SetCount(TDataItem::kMaxCount + 1), InvalidArgument);
  item.SetCountText("abc");
  EXPECT_EQ(item.GetCount(), 1);
  item.SetCountText("-5");  // a settings text never fails: it keeps the count
  item.SetCountText("2147483647");
  EXPECT_EQ(item.GetCount(), 1);
  item.SetCountText("0x10");
  EXPECT_EQ(item.GetCount(), 16);
  EXPECT_EQ(item.GetTotalSize(), 32);
  EXPECT_EQ(item.GetSampleBytesCopy(0).size(), 32u);
}

TEST(DataItem, FloatSettingsAreWrittenWithAPointOnEveryLocale) {
  TFormatSettings comma = test::TestSettings();
  comma.DecimalSeparator = ",";
  const TScopedFormatSettings scope(comma);
  TDataItem item;
  item.SetMultiplierText("0,25");
  item.SetOffsetText("-40.5");
  item.SetScaleText("1e3");
  EXPECT_EQ(item.GetMultiplier(), 0.25);
  EXPECT_EQ(item.GetOffset(), -40.5);
  EXPECT_EQ(item.GetMultiplierText(), "0.25");
  EXPECT_EQ(item.GetOffsetText(), "-40.5");
  EXPECT_EQ(item.GetScaleText(), "1000");
  item.SetOffsetText("not a number");
  EXPECT_EQ(item.GetOffset(), -40.5);

  // The limits too, also of a float item whose values show the locale's comma.
  item.SetDataType(idtF32);
  item.SetOffset(0.0);
  item.SetMultiplier(1.0);
  item.SetMinimumText("-0,5");
  item.SetMaximumText("2.25");
  EXPECT_EQ(item.GetMinimumText(), "-0.5");
  EXPECT_EQ(item.GetMaximumText(), "2.25");
  item.SetValue(1.5);
  EXPECT_EQ(item.GetValueAsText(), "1,5");
  item.SetXmlMode(true);
  EXPECT_EQ(item.GetAllValuesAsText(), "1.5");
}

TEST(DataItem, IntegerAndNameTexts) {
  TDataItem item;
  item.SetSymbol("x");         // unresolved: resolution keeps Retyped
  item.SetRetypedText("256");  // low byte 0
  EXPECT_FALSE(item.GetRetyped());
  item.SetRetypedText("257");
  EXPECT_TRUE(item.GetRetyped());
  EXPECT_EQ(item.GetRetypedText(), "1");
  item.SetDigitsText("3");
  item.SetAddressOffsetText("-8");
  EXPECT_EQ(item.GetDigitsText(), "3");
  EXPECT_EQ(item.GetAddressOffsetText(), "-8");
  item.SetUsageText("PARAMETER");
  EXPECT_EQ(item.GetUsage(), iuParam);
  item.SetDataTypeText("no such type");
  EXPECT_EQ(item.GetDataType(), idtI8);
  item.SetFormatText("hex");
  EXPECT_EQ(item.GetFormatXmlName(), "hex");
  EXPECT_EQ(item.GetDataTypeName(), "i8");
  EXPECT_EQ(item.GetUsageName(), "par");
}

TEST(DataItem, BoundTextsFollowTheFormat) {
  const TScopedFormatSettings scope(test::TestSettings());
  TDataItem item;
  item.SetMaximumText("0x7f");  // ifDec: the decimal rule reads "0"
  EXPECT_EQ(item.GetMaximumAsInt(), 0);
  item.SetMaximumText("100");
  EXPECT_EQ(item.GetMaximumText(), "100");
  item.SetMinimumText("not a number");  // keeps the bound
  EXPECT_EQ(item.GetMinimumAsInt(), 0);
  item.SetFormat(ifAscii);
  EXPECT_EQ(item.GetMaximumText(), "-");
  item.SetMaximumText("5");
  EXPECT_EQ(item.GetMaximumAsInt(), 100);
}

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
  EXPECT_EQ(item.GetElementSize(), 1);
  item.SetBaseType(idtU16);
  EXPECT_EQ(item.GetElementSize(), 2);
  EXPECT_EQ(item.GetTypeMaximum().AsInt(), 7);
  EXPECT_FALSE(item.GetIsSigned());

  // The samples follow the bit layout, so a wider field still takes values.
  item.SetAddress(MakeAddress(0x100, 20, 12));
  EXPECT_EQ(item.GetElementSize(), 8);
  EXPECT_EQ(item.GetSampleBytesCopy(0).size(), 8u);
  item.SetValueAsInt(0xABC);
  EXPECT_EQ(item.GetValueAsInt(), 0xABC);
}

TEST(DataItem, ScaledMeansBeyondSinglePrecisionNoise) {
  TDataItem item;
  EXPECT_FALSE(item.GetIsScaled());
  item.SetMultiplier(1.00001);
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

  TValueAliases lowest;
  lowest.Add(std::make_unique<TValueAlias>(std::numeric_limits<std::int32_t>::min(), "low"));
  item.SetAliases(lowest);
  EXPECT_EQ(item.GetEnumMaximum(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(item.GetEnumMinimum(), std::numeric_limits<std::int32_t>::min());
}

TEST(DataItem, ChoiceLists) {
  TDataItem item;
  item.SetDataType(idtI32);
  EXPECT_EQ(item.GetDataTypeChoiceCount(), 13);
  EXPECT_EQ(item.GetFormatChoiceCount(), 9);
  item.SetFormatChoice(100);
  EXPECT_EQ(item.GetFormat(), ifHMS);
  EXPECT_EQ(item.GetFormatChoice(), 8);
  EXPECT_EQ(item.GetFormatChoiceName(-5), "dec");
  item.SetDataTypeChoice(99);
  EXPECT_EQ(item.GetDataType(), idtOther);
  EXPECT_EQ(item.GetDataTypeChoiceName(0), "i8");
  item.SetUsageChoice(-3);
  EXPECT_EQ(item.GetUsage(), iuCaption);
  EXPECT_EQ(item.GetDataTypeChoiceCount(), 0);
  EXPECT_EQ(item.GetFormatChoiceCount(), 0);
  EXPECT_EQ(item.GetDataTypeChoiceName(1), "");
  item.SetDataTypeChoice(1);
  EXPECT_EQ(item.GetDataType(), idtOther);
  EXPECT_EQ(item.GetUsageChoiceName(7), "val");
}

TEST(DataItem, ListChangeNeedsTheItemExtractedFirst) {
  TFakeOwner first;
  TFakeOwner second;
  TDataItem item;
  item.SetList(&first);
  first.Held = &item;
  EXPECT_EQ(item.GetIndexInList(), 0);
  EXPECT_THROW(item.SetList(&second), InvalidArgument);
  first.Held = nullptr;
  item.SetList(&second);
  EXPECT_EQ(item.GetOwningList(), &second);
  item.SetList(nullptr);
  EXPECT_EQ(item.GetOwningList(), nullptr);
}

TEST(DataItem, AListThatExtractsLetsTheItemMove) {
  TFakeOwner first;
  first.Extracts = true;
  TFakeOwner second;
  TDataItem item;
  item.SetList(&first);
  first.Held = &item;
  item.SetList(&second);
  EXPECT_EQ(first.Held, nullptr);
  EXPECT_EQ(item.GetOwningList(), &second);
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
  item.SetList(&owner);
  EXPECT_TRUE(item.GetBigEndian());
  EXPECT_EQ(item.GetBytesPerAddress(), 2);
  EXPECT_EQ(item.GetOtherWidth(), 2);
  EXPECT_FALSE(item.GetConnected());
  project.Connected = true;
  EXPECT_TRUE(item.GetConnected());
}

struct WidthCase {
  TItemDataType Type;
  TItemFormat Format;
  int Count;
  double Multiplier;
  const char* Units;
  std::int32_t Width;
};

class DataItemTextWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DataItemTextWidth, FromTypeFormatSignAndUnits) {
  const auto& c = GetParam();
  TDataItem item;
  item.SetDataType(c.Type);
  item.SetFormat(c.Format);
  item.SetCount(c.Count);
  item.SetMultiplier(c.Multiplier);
  item.SetUnits(c.Units);
  EXPECT_EQ(item.GetTextWidth(), c.Width);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataItemTextWidth,
    ::testing::Values(
        WidthCase{idtU8, ifDec, 1, 1.0, "", 3}, WidthCase{idtI8, ifDec, 1, 1.0, "", 4},
        WidthCase{idtU8, ifDec, 1, 0.5, "", 14}, WidthCase{idtI16, ifHex, 1, 1.0, "", 6},
        WidthCase{idtI16, ifHex, 2, 1.0, "", 4}, WidthCase{idtU16, ifBin, 1, 1.0, "", 17},
        WidthCase{idtU32, ifDateTime, 1, 1.0, "", 19}, WidthCase{idtI32, ifHMS, 1, 1.0, "", 13},
        WidthCase{idtI64, ifDate, 1, 1.0, "", 2}, WidthCase{idtI64, ifDec, 1, 2.0, "", 25},
        WidthCase{idtU64, ifOct, 1, 1.0, "", 24}, WidthCase{idtF32, ifDec, 1, 1.0, "kWh", 18},
        WidthCase{idtF64, ifDec, 1, 1.0, "", 22},
        WidthCase{idtOther, ifOct, 1, 1.0,
                  "\xc2\xb0"
                  "C",
                  15}));

TEST(DataItem, TextWidthOfEnumerationsAndBitFields) {
  TDataItem item;
  item.SetDataType(idtEnumeration);
  EXPECT_EQ(item.GetTextWidth(), 12);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(0, "a rather long alias name"));
  item.SetAliases(aliases);
  EXPECT_EQ(item.GetTextWidth(), 24);
  item.SetDataType(idtBitField);
  item.SetFormat(ifEdit);
  EXPECT_EQ(item.GetTextWidth(), 1);
}

// ---- Symbol resolution -----------------------------------------------------

class DataItemResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    Project.DebugInfo = &Resolver;
    Owner.Project = &Project;
    Item.SetList(&Owner);
  }

  // "unit.c@var" resolves to an i32 array of 4 at 0x1000.
  void AddVar(TItemDataType type = idtI32, std::uint32_t count = 4,
              std::uint32_t address = 0x1000) {
    TFakeResolver::TEntry entry;
    entry.Result.Address = MakeAddress(address, 0, 0);
    entry.Result.DataType = type;
    entry.Result.ElementCount = count;
    entry.Result.CompileUnit = "unit.c";
    Resolver.Symbols["unit.c@var"] = entry;
  }

  TFakeResolver Resolver;
  TFakeProject Project;
  TFakeOwner Owner;
  TDataItem Item;
};

TEST_F(DataItemResolve, BitLayoutIsClamped) {
  Item.WithUpdate([&] {
    Item.SetDataType(idtBitField);
    Item.SetAddress(MakeAddress(0x10, 60, 10));
  });
  EXPECT_EQ(Item.GetAddressBitPos(), 60);
  EXPECT_EQ(Item.GetAddressBitWidth(), 4);

  Item.SetAddressBitPos(70);
  EXPECT_EQ(Item.GetAddressBitPos(), 63);
  EXPECT_EQ(Item.GetAddressBitWidth(), 1);

  Item.SetDataType(idtU8);
  EXPECT_EQ(Item.GetAddressBitPos(), 0);
  EXPECT_EQ(Item.GetAddressBitWidth(), 0);
}

TEST_F(DataItemResolve, BitFieldKeepsItsBaseType) {
  Item.WithUpdate([&] {
    Item.SetDataType(idtBitField);
    Item.SetAddress(MakeAddress(0x10, 12, 4));
  });
  EXPECT_EQ(Item.GetBaseType(), idtU8);
  EXPECT_EQ(Item.GetElementSize(), 4);
  EXPECT_EQ(Item.GetFormat(), ifEdit);  // ifDec is outside a bit field's formats
}

TEST_F(DataItemResolve, FormatOutsideTheTypeBecomesItsFirstFormat) {
  Item.SetFormat(ifHex);
  Item.SetDataType(idtF32);
  EXPECT_EQ(Item.GetFormat(), ifDec);
}

// An unsigned 64-bit type's maximum is all bits; a float bound below it stays.
TEST_F(DataItemResolve, FloatBoundOfAnUnsigned64BitParameterStays) {
  Item.WithUpdate([&] {
    Item.SetUsage(iuParam);
    Item.SetDataType(idtU64);
    Item.SetMaximum(100.0);
  });
  EXPECT_EQ(Item.GetMaximum(), 100.0);
  Item.SetValueAsInt(500);
  EXPECT_EQ(Item.GetValueAsInt(), 100);

  // A bound above Int64 clamps the element too, which stores it unsigned.
  Item.SetMaximum(1.5e19);
  Item.SetValueAsInt(-1);  // all bits
  EXPECT_EQ(static_cast<std::uint64_t>(Item.GetValueAsInt()), 15000000000000000000u);
}

TEST_F(DataItemResolve, BoundsAreClampedIntoTheTypeRange) {
  Item.WithUpdate([&] {
    Item.SetUsage(iuParam);  // a value item would widen its bounds to its value
    Item.SetDataType(idtU8);
    Item.SetMinimumAsInt(500);
    Item.SetMaximumAsInt(100);
  });
  EXPECT_EQ(Item.GetMinimumAsInt(), 255);
  EXPECT_EQ(Item.GetMaximumAsInt(), 255);
}

TEST_F(DataItemResolve, ResolvedSymbolGivesTypeCountAddressAndUnit) {
  AddVar();
  THookLog log;
  log.Attach(Item);
  Item.SetSymbol("var");
  Item.SetCompileUnit("unit.c");
  EXPECT_TRUE(Item.GetSymbolExists());
  EXPECT_EQ(Item.GetDataType(), idtI32);
  EXPECT_EQ(Item.GetCount(), 4);
  EXPECT_EQ(Item.GetAddressValue(), 0x1000u);
  EXPECT_EQ(Item.GetSampleBytesCopy(0).size(), 16u);
  EXPECT_EQ(log.Settings, 2);
  EXPECT_FALSE(Item.ResolveSymbol());  // nothing changed since
  EXPECT_TRUE(Item.GetCanRead());
}

TEST_F(DataItemResolve, EnumerationTakesTheAliasesOfItsSymbol) {
  TFakeResolver::TEntry entry;
  entry.Result.DataType = idtEnumeration;
  entry.Result.Address = MakeAddress(0x2000, 0, 0);
  entry.Result.CompileUnit = "unit.c";
  entry.Aliases = {{0, "off"}, {1, "on"}, {300, "boost"}};
  Resolver.Symbols["unit.c@mode"] = entry;
  Item.SetFullSymbol("unit.c@mode");
  ASSERT_EQ(Item.GetAliases().Count(), 3);
  EXPECT_EQ(Item.GetElementSize(), 2);
  EXPECT_EQ(Item.GetSampleBytesCopy(0).size(), 2u);
}

TEST_F(DataItemResolve, RetypedItemWhoseSymbolMatchesLosesRetyped) {
  AddVar(idtI16, 1, 0x1000);
  Item.WithUpdate([&] {
    Item.SetFullSymbol("unit.c@var");
    Item.SetAddressValue(0x1000);
    Item.SetRetyped(true);
  });
  EXPECT_FALSE(Item.GetRetyped());
  EXPECT_TRUE(Item.GetSymbolExists());
}

TEST_F(DataItemResolve, RetypedItemWhoseSymbolMovedTakesOnlyTheAddress) {
  AddVar(idtI32, 4, 0x3000);
  Item.WithUpdate([&] {
    Item.SetFullSymbol("unit.c@var");
    Item.SetDataType(idtBitField);
    Item.SetAddress(MakeAddress(0x1000, 3, 2));
    Item.SetRetyped(true);
  });
  EXPECT_TRUE(Item.GetRetyped());
  EXPECT_EQ(Item.GetDataType(), idtBitField);
  EXPECT_EQ(Item.GetCount(), 1);
  EXPECT_EQ(Item.GetAddressValue(), 0x3000u);
  EXPECT_EQ(Item.GetAddressBitPos(), 3);
  EXPECT_EQ(Item.GetAddressBitWidth(), 2);
  EXPECT_EQ(Item.GetSymbolDataType(), idtI32);
  EXPECT_EQ(Item.GetSymbolArrayCount(), 4);
}

TEST_F(DataItemResolve, EmptySymbolClearsRetypedAndReportsIt) {
  Item.BeginUpdate();  // keeps change processing from resolving first
  Item.SetRetyped(true);
  EXPECT_TRUE(Item.ResolveSymbol());
  EXPECT_FALSE(Item.GetRetyped());
  EXPECT_FALSE(Item.ResolveSymbol());
  Item.EndUpdate();
}

TEST_F(DataItemResolve, FailureClearsSymbolExistsOnly) {
  AddVar();
  Item.SetFullSymbol("unit.c@var");
  ASSERT_TRUE(Item.GetSymbolExists());
  Resolver.Symbols.clear();
  EXPECT_TRUE(Item.ResolveSymbol());
  EXPECT_FALSE(Item.GetSymbolExists());
  EXPECT_EQ(Item.GetDataType(), idtI32);
  EXPECT_EQ(Item.GetCount(), 4);
  EXPECT_FALSE(Item.GetCanRead());
  EXPECT_FALSE(Item.ResolveSymbol());
}

TEST_F(DataItemResolve, WithoutTablesOrProjectTheSymbolFieldsStay) {
  AddVar();
  Resolver.Tables = false;
  Item.SetFullSymbol("unit.c@var");
  EXPECT_FALSE(Item.GetSymbolExists());
  EXPECT_EQ(Item.GetDataType(), idtI16);
  EXPECT_EQ(Resolver.Calls, 0);

  TDataItem free;
  free.SetSymbol("var");
  EXPECT_FALSE(free.ResolveSymbol());
  EXPECT_FALSE(free.GetCanRead());
}

TEST_F(DataItemResolve, HugeArraysAreCut) {
  AddVar(idtU8, 0xFFFFFFFFu);
  Item.SetFullSymbol("unit.c@var");
  EXPECT_EQ(Item.GetCount(), TDataItem::kMaxCount);
}

// ---- Assignment and reset ----------------------------------------------------

TEST(DataItemAssign, CopiesSettingsAndValuesInOneChange) {
  const TScopedFormatSettings scope(test::TestSettings());
  TDataItem source;
  source.SetTitle("power");
  source.SetFullSymbol("unit.c@p");
  source.SetDataType(idtU16);
  source.SetCount(3);
  source.SetMultiplier(0.5);
  source.SetUnits("W");
  source.SetMinMaxCheck(false);
  source.SetWriteDelayMS(50);
  source.SetValuesAsInt(2, 1234);

  TDataItem target;
  THookLog log;
  log.Attach(target);
  target.Assign(source);
  EXPECT_EQ(log.Calls, 1);
  EXPECT_EQ(target.GetTitle(), "power");
  EXPECT_EQ(target.GetFullSymbol(), "unit.c@p");
  EXPECT_EQ(target.GetDataType(), idtU16);
  EXPECT_EQ(target.GetCount(), 3);
  EXPECT_EQ(target.GetMultiplier(), 0.5);
  EXPECT_EQ(target.GetValuesAsInt(2), 1234);
  EXPECT_NE(target.GetItemId(), source.GetItemId());
  EXPECT_TRUE(target.GetMinMaxCheck());
  EXPECT_EQ(target.GetWriteDelayMS(), 0);
}

TEST(DataItemAssign, EnumerationValuesUseTheSourceAliasesSize) {
  TDataItem source;
  source.SetDataType(idtEnumeration);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(1000, "high"));
  source.SetAliases(aliases);
  source.SetValueAsInt(1000);
  TDataItem target;
  target.Assign(source);
  EXPECT_EQ(target.GetElementSize(), 2);
  EXPECT_EQ(target.GetValueAsInt(), 1000);
}

TEST(DataItemAssign, OtherObjectsChangeNothing) {
  TDataItem target;
  target.SetTitle("kept");
  const TValueAlias alias(1, "x");
  target.Assign(alias);
  EXPECT_EQ(target.GetTitle(), "kept");
}

TEST(DataItemReset, DataTypeFirstThenValues) {
  TDataItem item;
  item.SetDataType(idtU8);
  item.SetCount(2);
  item.SetValuesAsInt(0, 7);
  item.SetValuesAsInt(1, 9);
  THookLog log;
  log.Attach(item);
  item.ResetSettings(0x4010);
  EXPECT_EQ(log.Calls, 1);
  EXPECT_EQ(item.GetDataType(), idtI16);
  EXPECT_EQ(item.GetCount(), 2);
  EXPECT_EQ(item.GetSampleBytesCopy(0), std::vector<std::uint8_t>(4, 0));

  // In the other order a bit field would zero only its field's bits.
  TDataItem field;
  field.WithUpdate([&] {
    field.SetDataType(idtBitField);
    field.SetBaseType(idtU16);
    field.SetAddress(MakeAddress(0, 0, 3));
  });
  *field.GetSampleBytes(0) = {0xFF, 0xFF};
  field.ResetSettings(TDataItem::kResetDataType | TDataItem::kResetValues);
  EXPECT_EQ(field.GetDataType(), idtI16);
  EXPECT_EQ(field.GetSampleBytesCopy(0), std::vector<std::uint8_t>(2, 0));
}

TEST(DataItemReset, EachBitResetsItsSettingOnly) {
  TDataItem item;
  item.WithUpdate([&] {
    item.SetTitle("t");
    item.SetUnits("u");
    item.SetDigits(3);
    item.SetScale(2.0);
    item.SetVisible(false);
  });
  item.ResetSettings(TDataItem::kResetTitle | TDataItem::kResetDigits | TDataItem::kResetVisible);
  EXPECT_EQ(item.GetTitle(), "");
  EXPECT_EQ(item.GetDigits(), -1);
  EXPECT_TRUE(item.GetVisible());
  EXPECT_EQ(item.GetUnits(), "u");
  EXPECT_EQ(item.GetScale(), 2.0);  // Scale has no bit
}

TEST(DataItemDefaults, SetDefaultsKeepsSampleZerosLeadingBytes) {
  TDataItem item;
  item.SetDataType(idtU8);
  item.SetCount(4);
  for (int i = 0; i < 4; ++i) item.SetValuesAsInt(i, i + 1);
  item.SetSampleCount(3);
  item.SetTitle("t");
  const std::string id = item.GetItemId();
  item.SetDefaults();
  EXPECT_EQ(item.GetItemId(), id);
  EXPECT_EQ(item.GetTitle(), "");
  EXPECT_EQ(item.GetSampleCount(), 1);
  EXPECT_EQ(item.GetSampleBytes(1), nullptr);
  EXPECT_EQ(item.GetSampleBytesCopy(0), (std::vector<std::uint8_t>{1, 2}));
}

}  // namespace
}  // namespace surpio::runtime
