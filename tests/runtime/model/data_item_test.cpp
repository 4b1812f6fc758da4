// Definition of a data item: defaults, setters, texts, choice lists, list
// membership, assignment and reset.

#include "runtime/model/data_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "data_item_fakes.h"
#include "shared/base/error.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using test::TFakeOwner;
using test::THookLog;

// A fresh item is a single I16 value with no digit limit, multiplier and scale 1, checks on and
// visible, in no list and no project; its one sample is therefore one I16 element, two zero bytes.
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
  // The id is 38 characters beginning with an underscore, and a second new item gets a different
  // id, so each item makes its own.
  EXPECT_EQ(item.GetItemId().size(), 38u);
  EXPECT_EQ(item.GetItemId().front(), '_');
  EXPECT_NE(item.GetItemId(), TDataItem().GetItemId());
  EXPECT_EQ(item.GetIndexInList(), -1);
  EXPECT_EQ(item.GetProject(), nullptr);
}

// An item in a fake list with undo recording on and a hook that counts.
class DataItemSetters : public ::testing::Test {
 protected:
  // Undo recording is on before the item joins the list, so each setter that captures undo writes
  // into Owner.Records; the hook log is attached last, so the SetList call is not counted.
  void SetUp() override {
    Owner.UndoEnabled = true;
    Item.SetList(&Owner);
    Log.Attach(Item);
  }

  TFakeOwner Owner;
  TDataItem Item;
  THookLog Log;
};

// After one SetTitle, setting each value to what it already holds must capture no undo and reach
// no hook; 1.0 and 1 are the defaults of multiplier and count.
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

// A title change reaches the hook as a display change and a digits change as a settings change;
// each setter leaves one undo record, written as the title before and after.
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

// Retyped and Visible reach the hook once each but capture no undo and leave no record.
TEST_F(DataItemSetters, RetypedAndVisibleCaptureNoUndo) {
  const int captures = Owner.Captures;
  Item.SetRetyped(true);
  Item.SetVisible(false);
  EXPECT_EQ(Owner.Captures, captures);
  EXPECT_TRUE(Owner.Records.empty());
  EXPECT_EQ(Log.Calls, 2);
}

// With the hook attached, neither MinMaxCheck nor the write delay reaches it, yet the delay of 100
// is stored.
TEST_F(DataItemSetters, PlainFieldsNotify) {
  Item.SetMinMaxCheck(false);
  Item.SetWriteDelayMS(100);
  EXPECT_EQ(Log.Calls, 0);
  EXPECT_EQ(Item.GetWriteDelayMS(), 100);
}

// Zero scale, a zero or NaN multiplier and the text 0 all leave the old 1.0, with no hook call and
// no undo capture.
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
  // The bound is now the float 0.4 rather than the integer 0, and setting the same 0.4 again
  // counts as no change.
  EXPECT_EQ(Item.GetMinimum(), 0.4);
  EXPECT_FALSE(Item.GetMinimumNumber().IsInt);
  const int calls = Log.Calls;
  Item.SetMinimum(0.4);
  EXPECT_EQ(Log.Calls, calls);
}

// Inside WithUpdate the three setters give a single hook call that reports a settings and a
// display change together, while undo still gets one record per setter.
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

// The split is at the first @ only, so the second @ stays in the symbol; a path with no @ leaves
// the compile unit empty and the full symbol is the symbol alone.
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

// Each address part setter keeps the other two parts; 300 is 0x12C, so only its low byte 0x2C,
// which is 44, becomes the bit position.
TEST(DataItem, AddressPartsKeepTheOtherParts) {
  TDataItem item;
  item.SetDataType(idtBitField);
  item.SetAddressValue(0x20001000);
  item.SetAddressBitPos(300);  // low 8 bits: 44
  item.SetAddressBitWidth(3);
  EXPECT_EQ(item.GetAddressValue(), 0x20001000u);
  EXPECT_EQ(item.GetAddressBitPos(), 44);
  EXPECT_EQ(item.GetAddressBitWidth(), 3);
  // A bit field writes its address as value, dot, bit position, colon, bit width.
  EXPECT_EQ(item.GetAddressText(), "0x20001000.44:3");
  item.SetDataType(idtU8);  // resolution drops the bit part of a plain item
  EXPECT_EQ(item.GetAddressText(), "0x20001000");
  // The address text is read in the same form; on a plain U8 item the value 0x40 is taken from it.
  item.SetAddressText("0x40.5:2");
  EXPECT_EQ(item.GetAddressValue(), 0x40u);
}

// SetCount throws for a negative count or one above kMaxCount, while the count text setters ignore
// text that is not a number or is out of range and keep the count.
TEST(DataItem, CountOutsideItsRangeIsRefused) {
  TDataItem item;
  EXPECT_THROW(item.SetCount(-1), InvalidArgument);
  EXPECT_THROW(item.SetCount(TDataItem::kMaxCount + 1), InvalidArgument);
  item.SetCountText("abc");
  EXPECT_EQ(item.GetCount(), 1);
  item.SetCountText("-5");  // a settings text never fails: it keeps the count
  item.SetCountText("2147483647");
  EXPECT_EQ(item.GetCount(), 1);
  // 0x10 reads as 16 elements; at two bytes per I16 element that is 32 bytes of total size and of
  // sample.
  item.SetCountText("0x10");
  EXPECT_EQ(item.GetCount(), 16);
  EXPECT_EQ(item.GetTotalSize(), 32);
  EXPECT_EQ(item.GetSampleBytesCopy(0).size(), 32u);
}

// Under a comma locale the settings texts accept either separator on input but always write a
// point; 1e3 is read in exponent form and written back as 1000.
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
  // An unreadable offset text leaves -40.5 in place.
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
  // Values follow the locale, unlike settings texts: 1.5 shows as 1,5 until XML mode writes it
  // with a point.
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
  // 257 has low byte 1, so Retyped becomes true, and its text is written as 1, not as the 257
  // given.
  item.SetRetypedText("257");
  EXPECT_TRUE(item.GetRetyped());
  EXPECT_EQ(item.GetRetypedText(), "1");
  item.SetDigitsText("3");
  item.SetAddressOffsetText("-8");
  EXPECT_EQ(item.GetDigitsText(), "3");
  EXPECT_EQ(item.GetAddressOffsetText(), "-8");
  // PARAMETER reads as iuParam, whose short name is par; an unknown type name leaves the item at
  // idtI8, named i8, and the format text hex is written back as hex.
  item.SetUsageText("PARAMETER");
  EXPECT_EQ(item.GetUsage(), iuParam);
  item.SetDataTypeText("no such type");
  EXPECT_EQ(item.GetDataType(), idtI8);
  item.SetFormatText("hex");
  EXPECT_EQ(item.GetFormatXmlName(), "hex");
  EXPECT_EQ(item.GetDataTypeName(), "i8");
  EXPECT_EQ(item.GetUsageName(), "par");
}

// Bound texts follow the item's format: under ifDec a hexadecimal text gives 0, not 127.
TEST(DataItem, BoundTextsFollowTheFormat) {
  const TScopedFormatSettings scope(test::TestSettings());
  TDataItem item;
  item.SetMaximumText("0x7f");  // ifDec: the decimal rule reads "0"
  EXPECT_EQ(item.GetMaximumAsInt(), 0);
  item.SetMaximumText("100");
  EXPECT_EQ(item.GetMaximumText(), "100");
  item.SetMinimumText("not a number");  // keeps the bound
  EXPECT_EQ(item.GetMinimumAsInt(), 0);
  // Under ifAscii the maximum shows as - and a bound text is ignored, so the earlier 100 stays.
  item.SetFormat(ifAscii);
  EXPECT_EQ(item.GetMaximumText(), "-");
  item.SetMaximumText("5");
  EXPECT_EQ(item.GetMaximumAsInt(), 100);
}

// An I32 item offers 13 types and 9 formats; a format index past the end picks the last one, ifHMS
// at 8, and a negative index gives the name dec.
TEST(DataItem, ChoiceLists) {
  TDataItem item;
  item.SetDataType(idtI32);
  EXPECT_EQ(item.GetDataTypeChoiceCount(), 13);
  EXPECT_EQ(item.GetFormatChoiceCount(), 9);
  item.SetFormatChoice(100);
  EXPECT_EQ(item.GetFormat(), ifHMS);
  EXPECT_EQ(item.GetFormatChoice(), 8);
  EXPECT_EQ(item.GetFormatChoiceName(-5), "dec");
  // Type index 99 gives idtOther.
  item.SetDataTypeChoice(99);
  EXPECT_EQ(item.GetDataType(), idtOther);
  EXPECT_EQ(item.GetDataTypeChoiceName(0), "i8");
  // Usage index -3 gives iuCaption; a caption item then offers no types or formats, names no type
  // choice and ignores SetDataTypeChoice, while usage name 7 is val.
  item.SetUsageChoice(-3);
  EXPECT_EQ(item.GetUsage(), iuCaption);
  EXPECT_EQ(item.GetDataTypeChoiceCount(), 0);
  EXPECT_EQ(item.GetFormatChoiceCount(), 0);
  EXPECT_EQ(item.GetDataTypeChoiceName(1), "");
  item.SetDataTypeChoice(1);
  EXPECT_EQ(item.GetDataType(), idtOther);
  EXPECT_EQ(item.GetUsageChoiceName(7), "val");
}

// The first list holds the item at index 0, so moving it straight to a second list throws; once
// the first list no longer holds it the move works, and nullptr leaves the item in no list.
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

// A list that extracts releases the item itself when it moves, so the move succeeds without
// clearing Held first.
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

// The enumeration's element size follows the aliases copied with it: alias 1000 needs two bytes,
// so the value 1000 survives the copy.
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

// Assigning an object that is not a data item, here an alias, leaves the target as it was.
TEST(DataItemAssign, OtherObjectsChangeNothing) {
  TDataItem target;
  target.SetTitle("kept");
  const TValueAlias alias(1, "x");
  target.Assign(alias);
  EXPECT_EQ(target.GetTitle(), "kept");
}

// The mask sends the type back to I16 and keeps count 2, so the sample becomes 2 × 2 = 4 zero
// bytes, all in a single hook call.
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
  // A three-bit field on a U16 base with all 16 bits set; since the type is reset before the
  // values, both bytes end up zero, not just the field's three bits.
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

// Only the masked settings return to defaults, title empty, digits -1, visible true; units and
// scale keep their values.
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

// SetDefaults keeps the id, clears the title and drops to one sample; that sample is cut to the
// two bytes of an I16 element, keeping 1 and 2 of the U8 values 1, 2, 3, 4.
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
