// The data item exports: each reaches its property through the code tables,
// element indexes outside the item read 0 and change nothing, texts cross by
// the two-call protocol, and an item's handle follows its list.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/api/qv_data_item.h"
#include "shared/qv_api/qv_exports.h"
#include "tests/runtime/api/api_text.h"

namespace surpio::runtime::test {
namespace {

// A data item of no list, made and ended through the exports.
class Item : public ::testing::Test {
 protected:
  // Create stores the new handle in H. Because the destructor checks Destroy, each test also
  // proves that the handle is still valid when it ends.
  Item() { EXPECT_TRUE(QVDataItemCreate(&H)); }
  ~Item() override { EXPECT_TRUE(QVDataItemDestroy(H)); }

  [[nodiscard]] std::int32_t Int(bool (*get)(void*, std::int32_t*) noexcept) const {
    // The -99 sentinel makes a getter that succeeds without writing its output show up as a wrong
    // value.
    std::int32_t value = -99;
    EXPECT_TRUE(get(H, &value));
    return value;
  }
  [[nodiscard]] std::string Text(bool (*get)(void*, char*, std::int32_t*) noexcept) const {
    return ReadText([&](char* b, std::int32_t* l) { return get(H, b, l); });
  }
  // DataItemOf reaches the model behind the handle, so tests can compare against the model's own
  // methods.
  [[nodiscard]] TDataItemEx& Model() const { return DataItemOf(H); }

  void* H = nullptr;
};

struct CodeCase {
  const char* Name;
  bool (*Set)(void*, std::int32_t) noexcept;
  bool (*Get)(void*, std::int32_t*) noexcept;
  std::int32_t In;
  std::int32_t Out;
};

class ItemCodes : public Item, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ItemCodes, CrossByTheirTables) {
  const CodeCase& c = GetParam();
  // Only a bit field keeps a bit position and width.
  if (c.Get == QVDataItemGetIQVDataItemAddressBitPos || c.Get == QVDataItemGetIQVDataItemAddressBitWidth) {
    // Type code 10 is set first so that the item keeps a bit position and width; the case is
    // recognised by comparing the getter's address.
    ASSERT_TRUE(QVDataItemSetIQVDataItemDataType(H, 10));
  }
  EXPECT_TRUE(c.Set(H, c.In));
  EXPECT_EQ(Int(c.Get), c.Out);
}

// Codes outside a table read back a fallback: data type 13 and -1 give 12, format 11 gives 0,
// usage 2 and -1 give 0, and min-max 2 gives false. The address with its high bit set crosses as a
// negative int32 and keeps all 32 bits. Bit position 300 keeps only its low byte, 300 - 256 = 44.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemCodes,
    ::testing::Values(
        CodeCase{"type_f32", QVDataItemSetIQVDataItemDataType, QVDataItemGetIQVDataItemDataType, 8, 8},
        CodeCase{"type_13_other", QVDataItemSetIQVDataItemDataType, QVDataItemGetIQVDataItemDataType, 13, 12},
        CodeCase{"type_minus1_other", QVDataItemSetIQVDataItemDataType, QVDataItemGetIQVDataItemDataType, -1, 12},
        CodeCase{"format_hex", QVDataItemSetIQVDataItemFormat, QVDataItemGetIQVDataItemFormat, 1, 1},
        CodeCase{"format_11_dec", QVDataItemSetIQVDataItemFormat, QVDataItemGetIQVDataItemFormat, 11, 0},
        CodeCase{"usage_param", QVDataItemSetIQVDataItemUsage, QVDataItemGetIQVDataItemUsage, 1, 1},
        CodeCase{"usage_2_value", QVDataItemSetIQVDataItemUsage, QVDataItemGetIQVDataItemUsage, 2, 0},
        CodeCase{"usage_minus1_value", QVDataItemSetIQVDataItemUsage, QVDataItemGetIQVDataItemUsage, -1, 0},
        CodeCase{"minmax_2_false", QVDataItemSetIQVDataItemMinMaxCheck, QVDataItemGetIQVDataItemMinMaxCheck, 2, 0},
        CodeCase{"minmax_1", QVDataItemSetIQVDataItemMinMaxCheck, QVDataItemGetIQVDataItemMinMaxCheck, 1, 1},
        CodeCase{"count", QVDataItemSetIQVDataItemCount, QVDataItemGetIQVDataItemCount, 4, 4},
        CodeCase{"digits", QVDataItemSetIQVDataItemDigits, QVDataItemGetIQVDataItemDigits, 3, 3},
        CodeCase{"delay", QVDataItemSetIQVDataItemWriteDelayMS, QVDataItemGetIQVDataItemWriteDelayMS, 250, 250},
        CodeCase{"address", QVDataItemSetIQVDataItemAddressValue, QVDataItemGetIQVDataItemAddressValue,
                 static_cast<std::int32_t>(0x80001234u), static_cast<std::int32_t>(0x80001234u)},
        CodeCase{"bitpos_low_byte", QVDataItemSetIQVDataItemAddressBitPos, QVDataItemGetIQVDataItemAddressBitPos, 300, 44},
        CodeCase{"bitwidth", QVDataItemSetIQVDataItemAddressBitWidth, QVDataItemGetIQVDataItemAddressBitWidth, 3, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Item, AddressPartsKeepEachOther) {
  ASSERT_TRUE(QVDataItemSetIQVDataItemDataType(H, 10));
  ASSERT_TRUE(QVDataItemSetIQVDataItemAddressValue(H, 0x2000));
  ASSERT_TRUE(QVDataItemSetIQVDataItemAddressBitWidth(H, 2));
  // The bit position is set last, after the address and width, to show that it overwrites neither;
  // 300 again reads 44.
  ASSERT_TRUE(QVDataItemSetIQVDataItemAddressBitPos(H, 300));
  EXPECT_EQ(Int(QVDataItemGetIQVDataItemAddressValue), 0x2000);
  EXPECT_EQ(Int(QVDataItemGetIQVDataItemAddressBitWidth), 2);
  EXPECT_EQ(Int(QVDataItemGetIQVDataItemAddressBitPos), 44);
}

TEST_F(Item, CountOutsideTheModelsRangeFails) {
  // A count of -1 is refused, and the item keeps its default count of 1.
  EXPECT_FALSE(QVDataItemSetIQVDataItemCount(H, -1));
  EXPECT_EQ(Int(QVDataItemGetIQVDataItemCount), 1);
}

TEST_F(Item, ElementIndexesOutsideTheItemReadZeroAndChangeNothing) {
  ASSERT_TRUE(QVDataItemSetIQVDataItemDataType(H, 4));  // i32
  ASSERT_TRUE(QVDataItemSetIQVDataItemCount(H, 4));
  // Elements 0 to 3 get 10 to 13, the baseline that the out-of-range writes must not touch.
  for (std::int32_t i = 0; i < 4; ++i) ASSERT_TRUE(QVDataItemSetIQVDataItemValuesAsInt(H, i, 10 + i));
  // 4 is one past the last element and -1 lies below the first; both must read 0 as a double, an
  // integer and text.
  for (const std::int32_t index : {4, -1}) {
    double value = -1;
    EXPECT_TRUE(QVDataItemGetIQVDataItemValues(H, index, &value));
    EXPECT_EQ(value, 0.0);
    std::int64_t integer = -1;
    EXPECT_TRUE(QVDataItemGetIQVDataItemValuesAsInt(H, index, &integer));
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(ReadText([&](char* b, std::int32_t* l) {
                return QVDataItemGetIQVDataItemValuesAsText(H, index, b, l);
              }),
              "0");
    // Each setter reports success but writes nothing, even when given text that is no number.
    EXPECT_TRUE(QVDataItemSetIQVDataItemValues(H, index, 7.0));
    EXPECT_TRUE(QVDataItemSetIQVDataItemValuesAsInt(H, index, 7));
    EXPECT_TRUE(QVDataItemSetIQVDataItemValuesAsText(H, index, "not even a number"));
  }
  // The semicolon-joined text proves that all four elements kept their values.
  EXPECT_EQ(Text(QVDataItemGetIQVDataItemAllValuesAsText), "10;11;12;13");
}

TEST_F(Item, NumbersAreRawAndTextsScaled) {
  ASSERT_TRUE(QVDataItemSetIQVDataItemDataType(H, 2));  // i16
  ASSERT_TRUE(QVDataItemSetIQVDataItemMultiplier(H, 0.1));
  ASSERT_TRUE(QVDataItemSetIQVDataItemDigits(H, 1));
  ASSERT_TRUE(QVDataItemSetIQVDataItemValueAsInt(H, 235));
  double value = 0;
  EXPECT_TRUE(QVDataItemGetIQVDataItemValue(H, &value));
  // 235 is stored raw, so despite the 0.1 multiplier the double getter reports 235.0, not 23.5.
  EXPECT_EQ(value, 235.0);
  // The expected text comes from the model's own scaling, so the test fixes no number format.
  EXPECT_EQ(Text(QVDataItemGetIQVDataItemValueAsText), Model().ScaledToText(15, 235.0));
  // Setting the text that the model makes for raw 12 must give back raw 12 through the integer
  // getter.
  ASSERT_TRUE(QVDataItemSetIQVDataItemValueAsText(H, Model().ScaledToText(15, 12.0).c_str()));
  std::int64_t raw = 0;
  EXPECT_TRUE(QVDataItemGetIQVDataItemValueAsInt(H, &raw));
  EXPECT_EQ(raw, 12);
  EXPECT_FALSE(QVDataItemSetIQVDataItemValueAsText(H, "twelve"));  // a text that holds no value
}

TEST_F(Item, BoundsAsDoubleAndInteger) {
  ASSERT_TRUE(QVDataItemSetIQVDataItemDataType(H, 6));  // i64
  // 5,000,000,123 does not fit in 32 bits, so for an i64 item the integer setter and getter must
  // carry all 64 bits.
  ASSERT_TRUE(QVDataItemSetIQVDataItemMaximumAsInt(H, 5'000'000'123));
  ASSERT_TRUE(QVDataItemSetIQVDataItemMinimum(H, -2.0));
  std::int64_t maximum = 0;
  EXPECT_TRUE(QVDataItemGetIQVDataItemMaximumAsInt(H, &maximum));
  EXPECT_EQ(maximum, 5'000'000'123);
  double minimum = 0;
  EXPECT_TRUE(QVDataItemGetIQVDataItemMinimum(H, &minimum));
  EXPECT_EQ(minimum, -2.0);
}

TEST_F(Item, TextsCrossByteForByte) {
  const std::string title = "Energie \xC3\xBA\xC4\x8Dinn\xC3\xA1";
  ASSERT_TRUE(QVDataItemSetIQVDataItemTitle(H, title.c_str()));
  std::int32_t length = 0;
  ASSERT_TRUE(QVDataItemGetIQVDataItemTitle(H, nullptr, &length));
  // The title holds multi-byte sequences, so its byte count, which the export reports, is larger
  // than its character count.
  EXPECT_EQ(length, static_cast<std::int32_t>(title.size()));  // bytes, not characters
  EXPECT_EQ(Text(QVDataItemGetIQVDataItemTitle), title);

  // The full symbol is split at '@': the part before it becomes the compile unit and the rest,
  // brackets and dots included, the symbol.
  ASSERT_TRUE(QVDataItemSetIQVDataItemFullSymbol(H, "../src/meas.c@sPhase[0].lPower"));
  EXPECT_EQ(Text(QVDataItemGetIQVDataItemCompileUnit), "../src/meas.c");
  EXPECT_EQ(Text(QVDataItemGetIQVDataItemSymbol), "sPhase[0].lPower");
  ASSERT_TRUE(QVDataItemSetIQVDataItemUnits(H, nullptr));  // null is the empty text
  EXPECT_EQ(Text(QVDataItemGetIQVDataItemUnits), "");
}

TEST_F(Item, ReadRequestFollowsTheFlagAndTheUsage) {
  // Only the requested state after each call is checked, and it is read through the model, not
  // through an export.
  ASSERT_TRUE(QVDataItemIQVDataItemTriggerRead(H, 1));
  EXPECT_FALSE(Model().GetReadRequested());  // a value item asked with true
  ASSERT_TRUE(QVDataItemIQVDataItemTriggerRead(H, 2));  // 2 is false
  EXPECT_TRUE(Model().GetReadRequested());
}

TEST_F(Item, ValuesToWriteOfAnItemOutsideAProjectAreRefusedQuietly) {
  // Reported through the owning list; the export itself succeeds.
  EXPECT_TRUE(QVDataItemSetIQVDataItemValueToWrite(H, 1.0));
  EXPECT_TRUE(QVDataItemSetIQVDataItemValuesToWriteAsInt(H, 5, 1));
  std::int32_t flag = -1;
  // For an item outside a project, all three flags read 0: no data received, not modified, and no
  // symbol found.
  EXPECT_TRUE(QVDataItemGetIQVDataItemDataReceived(H, &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(QVDataItemGetIQVDataItemModified(H, &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(QVDataItemGetIQVDataItemSymbolExists(H, &flag));
  EXPECT_EQ(flag, 0);
}

// A parameter of a project's list, placed by address: writable without a
// symbol or a device.
TEST(ItemInAProject, AnIntegerToWriteIsClampedToItsTypeThenToItsBounds) {
  void* group = nullptr;
  void* project = nullptr;
  void* list = nullptr;
  void* item = nullptr;
  // The handles are built top-down through the exports, so the item sits in a list of a project in
  // a group.
  ASSERT_TRUE(QVProjectGroupCreate(&group));
  ASSERT_TRUE(QVProjectGroupIQVProjectGroupAddProject(group, &project));
  ASSERT_TRUE(QVProjectIQVProjectAddDataItems(project, &list));
  ASSERT_TRUE(QVDataItemListIQVDataItemListAddItem(list, &item));
  // Usage 1 makes the item a parameter, as the usage_param case shows, and the address places it
  // without a symbol.
  ASSERT_TRUE(QVDataItemSetIQVDataItemUsage(item, 1));
  ASSERT_TRUE(QVDataItemSetIQVDataItemDataType(item, 2));  // i16
  ASSERT_TRUE(QVDataItemSetIQVDataItemAddressValue(item, 0x2000));
  ASSERT_TRUE(QVDataItemSetIQVDataItemMinimumAsInt(item, -30000));
  ASSERT_TRUE(QVDataItemSetIQVDataItemMaximumAsInt(item, 30000));

  const auto value = [&] {
    std::int64_t v = 0;
    EXPECT_TRUE(QVDataItemGetIQVDataItemValueAsInt(item, &v));
    return v;
  };
  // The low 16 bits of 99999 read -31073, which Minimum would then take.
  EXPECT_TRUE(QVDataItemSetIQVDataItemValueToWriteAsInt(item, 99999));
  // 99999 is clamped first to the i16 maximum 32767 and then to Maximum 30000; -99999 likewise
  // goes to -32768 and then to -30000.
  EXPECT_EQ(value(), 30000);
  EXPECT_TRUE(QVDataItemSetIQVDataItemValueToWriteAsInt(item, -99999));
  EXPECT_EQ(value(), -30000);
  // A double far beyond any integer range clamps the same way, ending at Maximum.
  EXPECT_TRUE(QVDataItemSetIQVDataItemValueToWrite(item, 1e30));
  EXPECT_EQ(value(), 30000);
  EXPECT_TRUE(QVDataItemSetIQVDataItemValueAsInt(item, 65536 + 5));  // a value set alike
  // Truncated to 16 bits, 65541 would read 5; reading 30000 shows that a plain value set clamps as
  // well.
  EXPECT_EQ(value(), 30000);
  EXPECT_TRUE(QVDataItemSetIQVDataItemValueToWriteAsInt(item, 1234));
  EXPECT_EQ(value(), 1234);

  // The handles are destroyed child first, the reverse of their creation.
  EXPECT_TRUE(QVDataItemDestroy(item));
  EXPECT_TRUE(QVDataItemListDestroy(list));
  EXPECT_TRUE(QVProjectDestroy(project));
  EXPECT_TRUE(QVProjectGroupDestroy(group));
}

}  // namespace
}  // namespace surpio::runtime::test
