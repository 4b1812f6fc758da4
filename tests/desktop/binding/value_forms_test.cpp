/*
 * Checks the value formatting helpers. Energy, power and temperature texts are built from scaled
 * integers, with the locale's decimal mark and units from the message table. Device texts, counts,
 * station addresses, and packed date and time words are converted. IP texts, station addresses and
 * trimmed ASCII texts move into and out of a data item through the recording stub. The text
 * fixture sets an English locale and afterwards resets both the locale and the message table, so
 * no test leaks its settings.
 */
#include "desktop/binding/value_forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>

#include "desktop/binding/message_lookup.h"
#include "desktop/binding/qv_data_item.h"
#include "tests/desktop/binding/stub_library.h"

namespace surpio::desk::Helpers {
namespace {

using ::testing::ElementsAre;

class ValueTexts : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    // An empty lookup removes any table a test has set.
    SetMessageLookup({});
  }
};

TEST_F(ValueTexts, EnergyRoundsHalvesToEven) {
  struct Case {
    double Value, Divisor;
    std::string_view Text;
  };
  // Values are in hundredths after division by the divisor and round half to even. For example,
  // 250/100 is 2.5 hundredths, rounded to 2, giving 0.02. 350/100 is 3.5, rounded to 4, giving
  // 0.04. 1.5 gives 0.02 and 0.5 gives 0.00.
  for (const Case c : {Case{12345, 1, "123.45"}, Case{0.5, 1, "0.00"}, Case{1.5, 1, "0.02"},
                       Case{250, 100, "0.02"}, Case{350, 100, "0.04"}, Case{-250, 100, "-0.02"},
                       Case{123456789, 1, "1234567.89"}}) {
    EXPECT_EQ(FormatEnergy(false, c.Value, c.Divisor), c.Text) << c.Value << "/" << c.Divisor;
  }
  EXPECT_EQ(FormatEnergy(true, 12345, 1), "123.45 kWh");
  EXPECT_DOUBLE_EQ(RoundHundredths(250, 100), 0.02);
  EXPECT_DOUBLE_EQ(RoundHundredths(12345, 1), 123.45);
}

TEST_F(ValueTexts, PowerAndTemperatureWithAndWithoutUnit) {
  // Power is given in hundredths, so 150 shows as 1.50; temperature is given in tenths, so -25
  // shows as -2.5.
  EXPECT_EQ(FormatPower(true, 150), "1.50 kW");
  EXPECT_EQ(FormatPower(false, -1), "-0.01");
  EXPECT_EQ(FormatTemperature(true, -25), "-2.5 \u00B0C");
  EXPECT_EQ(FormatTemperature(false, -25), "-2.5");
}

TEST_F(ValueTexts, UnitsComeFromTheMessageTableAndNumbersFollowTheLocale) {
  SetMessageLookup([](std::string_view key) -> std::optional<std::string> {
    // Keys without an entry keep their built-in unit, as kW does below.
    if (key == "kwh") return "kWh (cz)";
    return std::nullopt;
  });
  QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  // The Czech locale gives a comma as the decimal mark and no group separator, so 123456
  // hundredths become 1234,56.
  EXPECT_EQ(FormatEnergy(true, 123456, 1), "1234,56 kWh (cz)");
  EXPECT_EQ(FormatPower(true, 150), "1,50 kW");
}

TEST(ValueForms, TextsForDeviceCharacterArrays) {
  EXPECT_EQ(ToAsciiCodePage("Kotel \xC4\x8D.1"), "Kotel ?.1");  // one "?" per character
  EXPECT_EQ(ToAsciiCodePage("\xF0\x9F\x94\xA5!"), "?!");
  char key = static_cast<char>(0xC3);
  // A non-ASCII byte is replaced by 0, while an ASCII byte stays.
  RejectNonAscii(key);
  EXPECT_EQ(key, 0);
  key = 'A';
  RejectNonAscii(key);
  EXPECT_EQ(key, 'A');
  // A negative count n maps to -n-1, so -1 gives 0 and -5 gives 4; other counts pass through.
  EXPECT_EQ(FoldSignedCount(-1), 0);
  EXPECT_EQ(FoldSignedCount(-5), 4);
  EXPECT_EQ(FoldSignedCount(7), 7);
  EXPECT_EQ(MACToText(NoStationMAC()), "0.0.0.0.0.0.0.0");
  // The lowest byte is printed first: 0x0807060504030201 gives 1.2.3.4.5.6.7.8.
  EXPECT_EQ(MACToText(0x0807060504030201), "1.2.3.4.5.6.7.8");
}

TEST(ValueForms, DeviceDateAndTimeWords) {
  const shared::TDateTime now = 45500.75;  // some afternoon
  const auto dateWord = [](std::uint32_t y, std::uint32_t m, std::uint32_t d) {
    // A date word holds the year in the upper 16 bits, the month in bits 8 to 15 and the day in
    // the low byte.
    return y << 16 | m << 8 | d;
  };
  EXPECT_EQ(PackedDateToDate(dateWord(2024, 2, 29), now), shared::DateToDays(2024, 2, 29));
  // An impossible date, a zero word or month 13 gives the day of now, without its time of day.
  EXPECT_EQ(PackedDateToDate(dateWord(2023, 2, 29), now), 45500.0);
  EXPECT_EQ(PackedDateToDate(0, now), 45500.0);
  EXPECT_EQ(PackedDateToDate(dateWord(2024, 13, 1), now), 45500.0);
  const auto timeWord = [](std::uint32_t h, std::uint32_t m, std::uint32_t s) {
    // A time word holds the hour in the low byte, the minutes next and the seconds from bit 16;
    // 13:30 adds 13.5/24 of a day to the date.
    return s << 16 | m << 8 | h;
  };
  EXPECT_DOUBLE_EQ(PackedTimeToDateTime(timeWord(13, 30, 0), now), 45500.0 + 13.5 / 24);
  EXPECT_EQ(PackedTimeToDateTime(0, now), 45500.0);
  // An hour or minute out of range gives now itself, time of day included, unlike a bad date.
  EXPECT_EQ(PackedTimeToDateTime(timeWord(24, 0, 0), now), now);
  EXPECT_EQ(PackedTimeToDateTime(timeWord(1, 60, 0), now), now);
}

class ItemForms : public ::testing::Test {
 protected:
  test::TBoundStub FBound;
  // Declared after FBound, so the item is created on the bound stub as h1.
  TQVDataItem FItem{kNewRuntimeObject};
  const test::TStubControl& Stub() const { return FBound.Stub(); }
};

TEST_F(ItemForms, IPTextSetsOnePiecePerElement) {
  struct Case {
    std::string_view Text;
    std::vector<std::string> Sets;
  };
  const auto set = [](int k, int v) {
    return "QVDataItemSetIQVDataItemValuesAsInt(h1, " + std::to_string(k) + ", " +
           std::to_string(v) + ")";
  };
  FItem.SetCount(4);
  // Each dot-separated piece sets one element. An empty piece, a non-number or a value outside 0
  // to 255 sets 255. A trailing dot adds nothing, pieces beyond the four elements are dropped, and
  // an empty text sets nothing.
  for (const Case& c :
       {Case{"10.0.0.1", {set(0, 10), set(1, 0), set(2, 0), set(3, 1)}},
        Case{"10.0.0.1.", {set(0, 10), set(1, 0), set(2, 0), set(3, 1)}},
        Case{"10..1", {set(0, 10), set(1, 255), set(2, 1)}},
        Case{"a.b.c.d", {set(0, 255), set(1, 255), set(2, 255), set(3, 255)}},
        Case{"300.-1.256.255", {set(0, 255), set(1, 255), set(2, 255), set(3, 255)}},
        Case{"1.2.3.4.5.6", {set(0, 1), set(1, 2), set(2, 3), set(3, 4)}}, Case{"", {}}}) {
    Stub().Reset();
    IPTextToItem(FItem, c.Text);
    std::vector<std::string> sets = Stub().Calls();
    sets.erase(sets.begin());  // the count
    EXPECT_EQ(sets, c.Sets) << c.Text;
  }
}

TEST_F(ItemForms, IPTextAndStationAddressFromElements) {
  EXPECT_EQ(ItemToIPText(FItem), "");  // no elements
  FItem.SetCount(4);
  Stub().SetText("QVDataItemGetIQVDataItemValuesAsText", "7");
  // The stub reads every element back as 7, so all four pieces are 7.
  EXPECT_EQ(ItemToIPText(FItem), "7.7.7.7");
  FItem.SetCount(6);
  for (int i = 0; i < 6; ++i) FItem.SetValuesAsInt(i, 0x100 + i + 1);  // low bytes 1..6
  // Element i gives byte i of the address, counted from the low end, and only the low byte of each
  // value is kept.
  EXPECT_EQ(ItemToMAC(&FItem), 0x0000060504030201u);
  EXPECT_EQ(ItemToMAC(nullptr), 0u);
}

TEST_F(ItemForms, ItemTextIsTrimmedAndAscii) {
  Stub().SetText("QVDataItemGetIQVDataItemAllValuesAsText", "  ABC  ");
  // Leading and trailing spaces are removed.
  EXPECT_EQ(GetItemText(FItem), "ABC");
  Stub().Reset();
  SetItemText(FItem, "  Kotel \xC4\x8D \t ");
  // Only spaces are trimmed, so the tab and the space before it stay, and the non-ASCII character
  // becomes a single ?.
  EXPECT_THAT(Stub().Calls(), ElementsAre("QVDataItemSetIQVDataItemAllValuesAsText(h1, "
                                          "\"Kotel ? \t\")"));
}

}  // namespace
}  // namespace surpio::desk::Helpers
