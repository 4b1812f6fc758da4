// The XML form of a data item: golden texts fix element names and order,
// every property survives a save and load, numbers come back exactly, and
// the reading rules keep what a text does not say.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data_item_fakes.h"
#include "runtime/model/data_item.h"
#include "runtime/model/format_settings.h"
#include "shared/base/error.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {
namespace {

using namespace shared;

// Checks how TDataItem is written to and read from XML, with fixed test format settings in place
// for each test. A full golden text is loaded, checked property by property and then saved back to
// the same bytes. Parameterized cases build items in code and compare the text they save. Further
// tests cover exact round trips of floating-point values and bounds, which state a load resets or
// keeps, how unreadable elements and aliases are read, and that a load sends one change
// notification.
class DataItemXml : public ::testing::Test {
 protected:
  // The scoped settings install the test settings for the fixture's lifetime and put back the
  // previous ones afterwards, as ScopedSettingsRestore checks. Number texts such as 0.1 or -4.9
  // therefore do not depend on the host locale.
  TScopedFormatSettings Settings{test::TestSettings()};
};

// Every element an item can write, in the order it writes them.
constexpr const char* kFullItem =
    "<?xml version=\"1.0\"?>\n"
    "<item>\n"
    "  <item_id>_test_item_</item_id>\n"
    "  <name>Phase power</name>\n"
    "  <var_name>sPhase[0].lPower</var_name>\n"
    "  <compile_unit>../src/meter.c</compile_unit>\n"
    "  <usage>parameter</usage>\n"
    "  <array_count>3</array_count>\n"
    "  <data_type>4-byte-signed</data_type>\n"
    "  <format>dec</format>\n"
    "  <address>0x20000010</address>\n"
    "  <bitfield_base_type>2-byte-unsigned</bitfield_base_type>\n"
    "  <address_offset>4</address_offset>\n"
    "  <multiplier>0.1</multiplier>\n"
    "  <offset>-5</offset>\n"
    "  <digits>2</digits>\n"
    "  <min>-105</min>\n"
    "  <max>195</max>\n"
    "  <retyped>1</retyped>\n"
    "  <scale>2.5</scale>\n"
    "  <units>W</units>\n"
    "  <visible>0</visible>\n"
    "  <symbol_exists>1</symbol_exists>\n"
    "  <symbol_array_count>3</symbol_array_count>\n"
    "  <symbol_data_type>4-byte-signed</symbol_data_type>\n"
    "  <values>-4.9;-4.8;14.7</values>\n"
    "  <value_aliases>\n"
    "    <value_alias0 key=\"1\">one</value_alias0>\n"
    "    <value_alias1 key=\"-2\">minus &amp; two</value_alias1>\n"
    "  </value_aliases>\n"
    "</item>\n";

// Loads every element the writer knows, then saves again. Any change in element order, escaping or
// number text breaks the final comparison.
TEST_F(DataItemXml, FullItemLoadsEveryPropertyAndSavesTheSameText) {
  TDataItem item;
  item.LoadFromXmlText(kFullItem);

  EXPECT_EQ(item.GetItemId(), "_test_item_");
  EXPECT_EQ(item.GetTitle(), "Phase power");
  EXPECT_EQ(item.GetSymbol(), "sPhase[0].lPower");
  EXPECT_EQ(item.GetCompileUnit(), "../src/meter.c");
  EXPECT_EQ(item.GetUsage(), iuParam);
  EXPECT_EQ(item.GetCount(), 3);
  EXPECT_EQ(item.GetDataType(), idtI32);
  EXPECT_EQ(item.GetFormat(), ifDec);
  EXPECT_EQ(item.GetAddressValue(), 0x20000010u);
  EXPECT_EQ(item.GetBaseType(), idtU16);
  EXPECT_EQ(item.GetAddressOffset(), 4);
  EXPECT_DOUBLE_EQ(item.GetMultiplier(), 0.1);
  EXPECT_DOUBLE_EQ(item.GetOffset(), -5.0);
  EXPECT_EQ(item.GetDigits(), 2);
  // The min and max texts are scaled. The raw bound is (text - offset) / multiplier, so -105 gives
  // (-105 + 5) / 0.1 = -1000, and 195 gives (195 + 5) / 0.1 = 2000.
  EXPECT_EQ(item.GetMinimumAsInt(), -1000);
  EXPECT_EQ(item.GetMaximumAsInt(), 2000);
  EXPECT_TRUE(item.GetRetyped());
  EXPECT_DOUBLE_EQ(item.GetScale(), 2.5);
  EXPECT_EQ(item.GetUnits(), "W");
  EXPECT_FALSE(item.GetVisible());
  EXPECT_TRUE(item.GetSymbolExists());
  EXPECT_EQ(item.GetSymbolArrayCount(), 3);
  EXPECT_EQ(item.GetSymbolDataType(), idtI32);
  // Values use the same scaling: -4.9 gives 1, -4.8 gives 2, and 14.7 gives (14.7 + 5) / 0.1 =
  // 197.
  EXPECT_EQ(item.GetValuesAsInt(0), 1);
  EXPECT_EQ(item.GetValuesAsInt(1), 2);
  EXPECT_EQ(item.GetValuesAsInt(2), 197);
  ASSERT_EQ(item.GetAliases().Count(), 2);
  EXPECT_EQ(item.GetAliases()[1].Value(), -2);
  // The escaped "&amp;" is read as a plain ampersand and written back escaped, which the
  // whole-text comparison below checks.
  EXPECT_EQ(item.GetAliases()[1].Text(), "minus & two");

  EXPECT_EQ(item.SaveToXmlText(), kFullItem);
  // The item does not stay in XML mode once a load and a save have finished.
  EXPECT_FALSE(item.GetXmlMode());
}

// One golden case: a name for the test, a function that sets up an item that already has the id
// "_id_", and the exact text the item must then save.
struct GoldenCase {
  const char* Name;
  void (*Build)(TDataItem&);
  const char* Text;
};

class DataItemGolden : public ::testing::TestWithParam<GoldenCase> {
 protected:
  TScopedFormatSettings Settings{test::TestSettings()};
};

// The id is set before Build runs, so every expected text starts with the item_id element.
TEST_P(DataItemGolden, SavesOnlyWhatDiffersFromTheDefaults) {
  TDataItem item;
  item.SetItemId("_id_");
  GetParam().Build(item);
  EXPECT_EQ(item.SaveToXmlText(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Items, DataItemGolden,
    ::testing::Values(
        GoldenCase{"Caption",
                   [](TDataItem& i) {
                     i.SetTitle("Inputs");
                     i.SetUsage(iuCaption);
                     // A caption saves only id, name and usage, so the units given here never
                     // reach the text.
                     i.SetUnits("not written for a caption");
                   },
                   "<?xml version=\"1.0\"?>\n<item>\n  <item_id>_id_</item_id>\n"
                   "  <name>Inputs</name>\n  <usage>caption</usage>\n</item>\n"},
        GoldenCase{"DefaultValueWithSymbol", [](TDataItem& i) { i.SetSymbol("lFRC"); },
                   "<?xml version=\"1.0\"?>\n<item>\n  <item_id>_id_</item_id>\n"
                   "  <var_name>lFRC</var_name>\n  <usage>value</usage>\n"
                   "  <data_type>2-byte-signed</data_type>\n  <format>dec</format>\n"
                   "  <address>0x00000000</address>\n  <values>0</values>\n</item>\n"},
        GoldenCase{"BitField",
                   [](TDataItem& i) {
                     i.SetDataType(idtBitField);
                     // The address is written as eight hex digits followed by ".3:2", taken from
                     // the two further arguments given to MakeAddress.
                     i.SetAddress(MakeAddress(0x1234, 3, 2));
                     i.SetValueAsInt(2);
                   },
                   "<?xml version=\"1.0\"?>\n<item>\n  <item_id>_id_</item_id>\n"
                   "  <usage>value</usage>\n  <data_type>bit</data_type>\n"
                   "  <format>edit</format>\n  <address>0x00001234.3:2</address>\n"
                   "  <max>2</max>\n  <values>2</values>\n</item>\n"},
        GoldenCase{"AsciiArrayAsHex",
                   [](TDataItem& i) {
                     i.SetDataType(idtU8);
                     i.SetCount(3);
                     i.SetFormat(ifAscii);
                     // "AB" fills the three u8 elements as 0x41, 0x42 and a zero, and they are
                     // written in hex because the format is ascii.
                     i.SetAllValuesAsText("AB");
                   },
                   "<?xml version=\"1.0\"?>\n<item>\n  <item_id>_id_</item_id>\n"
                   "  <usage>value</usage>\n  <array_count>3</array_count>\n"
                   "  <data_type>1-byte-unsigned</data_type>\n  <format>ascii</format>\n"
                   "  <address>0x00000000</address>\n  <max>-</max>\n"
                   "  <values>0x41;0x42;0x00</values>\n</item>\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Numbers come back exactly, bounds between -1 and 1 included.
TEST_F(DataItemXml, NumbersAndFractionalBoundsSurviveASaveAndLoad) {
  struct Case {
    TItemDataType Type;
    double Multiplier;
    double Min;
    double Max;
    double Value;
  };
  // The bounds sit between -1 and 1 or at the far ends of the double range, like 1e300 and
  // -1e-300. For the f32 cases the multipliers are not 1.
  const Case cases[] = {
      {idtF32, 1.0, 0.25, 0.75, 0.3},
      {idtF32, 3.0, -0.5, 0.5, 1.0 / 3.0},
      {idtF32, 0.001, -0.25, 0.75, 0.1},
      {idtF64, 1.0, 0.25, 1e300, 0.1},
      {idtF64, 1.0, -1e-300, 0.5, 1.0 / 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " x" + std::to_string(c.Multiplier));
    TDataItem item;
    item.SetUsage(iuParam);  // a value item would widen its bounds to its value
    item.SetDataType(c.Type);
    item.SetMultiplier(c.Multiplier);
    item.SetMinimum(c.Min);
    item.SetMaximum(c.Max);
    item.SetValue(c.Value);
    // Keeps what the item actually holds. For f32 types this need not be c.Value, and the copy
    // must match the stored value rather than the requested one.
    const double stored = item.GetValue();
    // The bounds are checked before saving, so a later mismatch can only come from the save and
    // load.
    ASSERT_EQ(item.GetMinimum(), c.Min);
    ASSERT_EQ(item.GetMaximum(), c.Max);

    TDataItem copy;
    copy.LoadFromXmlText(item.SaveToXmlText());
    // Plain equality on doubles: the text must hold enough digits to read back the exact bits.
    EXPECT_EQ(copy.GetValue(), stored);
    EXPECT_EQ(copy.GetMinimum(), c.Min);
    EXPECT_EQ(copy.GetMaximum(), c.Max);
  }
}

TEST_F(DataItemXml, ScaledIntegersSurviveWithTheFewestDigits) {
  TDataItem item;
  item.SetDataType(idtI64);
  item.SetMultiplier(0.5);
  item.SetValueAsInt(9007199254740991);  // its scaled text needs 17 digits
  TDataItem copy;
  // 9007199254740991 is 2^53 - 1, and times 0.5 it is 4503599627370495.5. Fifteen digits would
  // lose the half, so the read-back integer would differ.
  copy.LoadFromXmlText(item.SaveToXmlText());
  EXPECT_EQ(copy.GetValueAsInt(), 9007199254740991);

  item.SetMultiplier(0.001);
  item.SetValueAsInt(1234);
  // 1234 * 0.001 is written as the shortest text that reads back, "1.234", and not as a longer
  // expansion.
  EXPECT_NE(item.SaveToXmlText().find("<values>1.234</values>"), std::string::npos);
}

TEST_F(DataItemXml, LoadingATextStartsFromTheDefaults) {
  TDataItem item;
  item.SetDataType(idtU8);
  item.SetTitle("kept?");
  // LoadFromXmlText first returns the item to its defaults. The u8 type becomes the default I16,
  // the same 2-byte-signed type that the DefaultValueWithSymbol golden case writes.
  item.LoadFromXmlText("<item><name>New</name></item>");
  EXPECT_EQ(item.GetTitle(), "New");
  EXPECT_EQ(item.GetDataType(), idtI16);

  // An element without data_type keeps the current type.
  TXml document;
  document.SetText("<item><name>Other</name></item>");
  item.SetDataType(idtU32);
  // LoadFromXml on a node does not reset first, so the u32 type set just above survives a text
  // without data_type.
  item.LoadFromXml(document.Nodes().GetNode(0));
  EXPECT_EQ(item.GetDataType(), idtU32);
  EXPECT_EQ(item.GetTitle(), "Other");
}

TEST_F(DataItemXml, OtherDocumentsChangeNothingAndNoDocumentThrows) {
  TDataItem item;
  item.SetTitle("Same");
  // A root element other than item is ignored, and an empty text neither throws nor changes
  // anything.
  item.LoadFromXmlText("<items><name>x</name></items>");
  item.LoadFromXmlText("");
  EXPECT_EQ(item.GetTitle(), "Same");
  // Malformed XML throws FormatError before any property changes, so the title is still "Same"
  // afterwards.
  EXPECT_THROW(item.LoadFromXmlText("</item>"), FormatError);
  EXPECT_EQ(item.GetTitle(), "Same");
  EXPECT_FALSE(item.GetXmlMode());
}

TEST_F(DataItemXml, ValuesReadFromChildrenOrFromOneText) {
  TDataItem item;
  // value1 appears twice and value3 lies beyond array_count 3. Element 2 has no child, so it keeps
  // its default of 0.
  item.LoadFromXmlText(
      "<item><array_count>3</array_count><values><value1>7</value1><value0>5</value0>"
      "<value1>9</value1><value3>1</value3></values></item>");
  EXPECT_EQ(item.GetValuesAsInt(0), 5);
  EXPECT_EQ(item.GetValuesAsInt(1), 7);  // the first of a name counts
  EXPECT_EQ(item.GetValuesAsInt(2), 0);

  // A single text splits on semicolons, one value per element.
  item.LoadFromXmlText("<item><array_count>3</array_count><values>4;5;6</values></item>");
  EXPECT_EQ(item.GetAllValuesAsText(), "4;5;6");
}

TEST_F(DataItemXml, UnreadableTextsKeepTheCurrentSetting) {
  TDataItem item;
  // Each unreadable element leaves the default in place. An array_count of 99999999 leaves 1,
  // "two" leaves digits at -1, a multiplier of 0 leaves 1.0, and "x" leaves value 0.
  item.LoadFromXmlText(
      "<item><array_count>99999999</array_count><digits>two</digits><multiplier>0</multiplier>"
      "<values>x</values><data_type>no such type</data_type></item>");
  EXPECT_EQ(item.GetCount(), 1);
  EXPECT_EQ(item.GetDigits(), -1);
  EXPECT_EQ(item.GetMultiplier(), 1.0);
  EXPECT_EQ(item.GetValueAsInt(), 0);
  EXPECT_EQ(item.GetDataType(), idtI8);  // an unknown name is the first type

  item.LoadFromXmlText(
      "<item><array_count>2</array_count><values><value0>12</value0><value1>oops</value1>"
      "</values></item>");
  // The check is per element: "oops" leaves element 1 at 0 while element 0 still reads 12.
  EXPECT_EQ(item.GetValuesAsInt(0), 12);
  EXPECT_EQ(item.GetValuesAsInt(1), 0);
}

TEST_F(DataItemXml, AliasesStopAtTheFirstGapAndKeyDefaultsToTheirIndex) {
  TDataItem item;
  // value_alias0 has key 3, value_alias1 has no key attribute, and value_alias2 is absent, so
  // value_alias3 is never read.
  item.LoadFromXmlText(
      "<item><data_type>enumeration</data_type><value_aliases>"
      "<value_alias0 key=\"3\">three</value_alias0><value_alias1 other=\"x\">any</value_alias1>"
      "<value_alias3 key=\"9\">nine</value_alias3></value_aliases>"
      "<values>three</values></item>");
  // Reading stops at the missing value_alias2, so the count is 2.
  ASSERT_EQ(item.GetAliases().Count(), 2);
  EXPECT_EQ(item.GetAliases()[0].Value(), 3);
  EXPECT_EQ(item.GetAliases()[1].Value(), 1);  // not an integer: its index
  EXPECT_EQ(item.GetValueAsInt(), 3);          // read through the aliases just loaded
}

TEST_F(DataItemXml, OneChangeProcessingAfterALoad) {
  test::THookLog log;
  TDataItem item;
  log.Attach(item);
  // Three properties change in one load, yet the hooks see one call and one settings change.
  item.LoadFromXmlText("<item><name>A</name><units>V</units><var_name>x</var_name></item>");
  EXPECT_EQ(log.Calls, 1);
  EXPECT_EQ(log.Settings, 1);
}

}  // namespace
}  // namespace surpio::runtime
