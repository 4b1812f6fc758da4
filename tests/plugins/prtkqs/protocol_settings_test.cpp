/*
 * Checks how protocol settings XML is read and written. Out-of-range numbers are clamped to each
 * field's limits, and keys that are missing or not numbers leave the field as it was. A document
 * with the wrong root changes nothing and returns false, while malformed XML throws. Saving writes
 * every key in a fixed order, and the result loads back to the same values.
 */
#include "plugins/prtkqs/protocol_settings.h"

#include <gtest/gtest.h>

#include "shared/base/error.h"
#include "tests/plugins/element_names.h"

namespace surpio::prtkqs {
namespace {

// Wraps a body in the kestrova_protocol_settings root, which the loader needs before it reads any
// key.
std::string Doc(const std::string& body) {
  return "<kestrova_protocol_settings>" + body + "</kestrova_protocol_settings>";
}

TEST(ProtocolSettings, ClampsOnLoad) {
  struct Case {
    const char* Xml;
    // Pointer to member, so one table can check a different uint32 field in each case.
    std::uint32_t TProtocolSettings::*Field;
    std::uint32_t Expected;
  };
  // Each value is pushed to the nearest limit: max_msg_size 5000 becomes 2048 and 3 becomes 10,
  // and address_range 9 becomes 4. A base_address of -1 is kept as the 32-bit pattern 0xFFFFFFFF,
  // and hex text is accepted.
  const Case cases[] = {
      {"<max_msg_size>5000</max_msg_size>", &TProtocolSettings::MaxMsgSize, 2048},
      {"<max_msg_size>3</max_msg_size>", &TProtocolSettings::MaxMsgSize, 10},
      {"<address_range>0</address_range>", &TProtocolSettings::AddressRange, 1},
      {"<address_range>9</address_range>", &TProtocolSettings::AddressRange, 4},
      {"<error_delay>-5</error_delay>", &TProtocolSettings::ErrorDelay, 0},
      {"<error_delay>3600000</error_delay>", &TProtocolSettings::ErrorDelay, 60000},
      {"<base_address>-1</base_address>", &TProtocolSettings::BaseAddress, 0xFFFFFFFF},
      {"<base_address>0x20000000</base_address>", &TProtocolSettings::BaseAddress, 0x20000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Xml);
    // A fresh default object for each case, so no clamp depends on the case before it.
    TProtocolSettings s;
    ASSERT_TRUE(LoadProtocolSettings(Doc(c.Xml), s));
    EXPECT_EQ(s.*c.Field, c.Expected);
  }
  TProtocolSettings s;
  ASSERT_TRUE(
      LoadProtocolSettings(Doc("<crc_polynomial>70000</crc_polynomial><crc_start>-3</crc_start>"
                               "<virtual_addressing>258</virtual_addressing>"),
                           s));
  // The 16-bit CRC fields are clamped as well: a polynomial of 70000 becomes 65535, a start of -3
  // becomes 0, and a virtual_addressing value of 258 becomes 2.
  EXPECT_EQ(s.CrcPolynomial, 65535);
  EXPECT_EQ(s.CrcStart, 0);
  EXPECT_EQ(s.VirtualAddressing, 2);
}

TEST(ProtocolSettings, MissingKeysAndBadNumbersKeepValues) {
  TProtocolSettings s;
  s.MaxMsgSize = 100;
  ASSERT_TRUE(
      LoadProtocolSettings(Doc("<crc_start>32768</crc_start><error_delay>soon</error_delay>"), s));
  // 32768 fits in 16 bits and is kept as 0x8000. "soon" is not a number, so ErrorDelay keeps its
  // default of 1000, and MaxMsgSize, absent from the text, keeps the 100 set above.
  EXPECT_EQ(s.CrcStart, 0x8000);
  EXPECT_EQ(s.MaxMsgSize, 100u);
  EXPECT_EQ(s.ErrorDelay, 1000u);
}

TEST(ProtocolSettings, WithoutRootNothingChanges) {
  TProtocolSettings s;
  EXPECT_FALSE(LoadProtocolSettings("<other><max_msg_size>20</max_msg_size></other>", s));
  // With the wrong root, MaxMsgSize keeps its default of 256 even though the text names
  // max_msg_size.
  EXPECT_EQ(s.MaxMsgSize, 256u);
  EXPECT_THROW((void)LoadProtocolSettings("</kestrova_protocol_settings>", s), shared::Error);
}

TEST(ProtocolSettings, SavesEveryKeyInOrderAndReadsBack) {
  TProtocolSettings s;
  s.BaseAddress = 0xFFFFFFF0;
  s.CrcStart = 0x8000;
  s.MaxMsgSize = 250;
  const std::string text = SaveProtocolSettings(s);
  EXPECT_EQ(
      surpio::testing::ElementNames(text, kSettingsRoot),
      (std::vector<std::string>{"address_range", "base_address", "crc_polynomial", "crc_start",
                                "error_delay", "max_msg_size", "virtual_addressing"}));
  // base_address is written signed: 0xFFFFFFF0 is saved as -16 and read back as the same 32-bit
  // value.
  EXPECT_NE(text.find("<base_address>-16</base_address>"), std::string::npos);
  TProtocolSettings back;
  ASSERT_TRUE(LoadProtocolSettings(text, back));
  EXPECT_EQ(back.BaseAddress, s.BaseAddress);
  EXPECT_EQ(back.CrcStart, 0x8000);
  EXPECT_EQ(back.MaxMsgSize, 250u);
  // A field never changed, here the 0x1021 polynomial, survives the round trip too.
  EXPECT_EQ(back.CrcPolynomial, 0x1021);
}

}  // namespace
}  // namespace surpio::prtkqs
