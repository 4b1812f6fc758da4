/*
 * Checks how serial driver settings become a line description and how they are read from and
 * written to the configuration XML. Each test builds a TSettings and runs DescriptionOf,
 * LoadSettings or SaveSettings on it. The save test feeds its output back through LoadSettings, so
 * both directions must agree on key names and escaping.
 */
#include "plugins/ttydriver/driver_settings.h"

#include <gtest/gtest.h>

#include "shared/base/error.h"
#include "tests/plugins/element_names.h"

namespace surpio::ttydriver {
namespace {

// Wraps a body in the root element LoadSettings requires; with any other root it returns false.
std::string Doc(const std::string& body) {
  return "<serial_driver_configuration>" + body + "</serial_driver_configuration>";
}

TEST(DriverSettings, DefaultDescription) {
  // Defaults are port COM1 and baud index 9, which the description shows as 38400, with eight data
  // bits, no parity and one stop bit.
  EXPECT_EQ(DescriptionOf(TSettings{}), "COM1 (38400,8N1)");
}

TEST(DriverSettings, IndexesMapToLineSettings) {
  struct Case {
    std::int32_t Baud, Data, Parity, Stop;
    const char* Description;
  };
  // Each field is an index, not a value: baud 6 is 9600, data 0 is seven bits, parity 2 is E and
  // stop 1 is two stop bits. Indexes past a table fall back, as baud 99 gives 9600, parity 5 gives
  // N and stop 2 gives one.
  const Case cases[] = {
      {6, 0, 2, 1, "COM1 (9600,7E2)"},
      {99, 1, 0, 0, "COM1 (9600,8N1)"},
      {0, 5, 1, 2, "COM1 (110,8O1)"},
      {12, 1, 3, 0, "COM1 (115200,8M1)"},
      {7, 1, 4, 0, "COM1 (14400,8S1)"},
      {10, 1, 5, 0, "COM1 (56000,8N1)"},
      {256 + 8, 256, 256 + 2, 256 + 1, "COM1 (19200,7E2)"},  // only the low 8 bits count
  };
  for (const Case& c : cases) {
    TSettings s;
    s.BaudRate = c.Baud;
    s.DataBits = c.Data;
    s.Parity = c.Parity;
    s.StopBits = c.Stop;
    EXPECT_EQ(DescriptionOf(s), c.Description);
  }
}

TEST(DriverSettings, LoadReadsPresentKeysOnly) {
  TSettings s;
  // A foreign root is rejected and leaves the settings as they were.
  EXPECT_FALSE(LoadSettings("<other><port>/dev/ttyS1</port></other>", s));
  EXPECT_EQ(s.Port, "COM1");

  ASSERT_TRUE(LoadSettings(Doc("<port>/dev/ttyUSB0</port>"), s));
  EXPECT_EQ(s.Port, "/dev/ttyUSB0");
  EXPECT_EQ(s.BaudRate, 9);
  EXPECT_EQ(s.ReadTimeout, 500);

  ASSERT_TRUE(LoadSettings(Doc("<baud_rate>fast</baud_rate><read_timeout>-20</read_timeout>"
                               "<check_echo>256</check_echo><reset_delay>3</reset_delay>"),
                           s));
  EXPECT_EQ(s.BaudRate, 9);       // not a number: kept
  EXPECT_EQ(s.ReadTimeout, -20);  // nothing is clamped
  EXPECT_FALSE(s.CheckEcho);      // low 8 bits of 256 are 0
  EXPECT_EQ(s.ResetDelay, 3);
  ASSERT_TRUE(LoadSettings(Doc("<check_echo>1</check_echo>"), s));
  EXPECT_TRUE(s.CheckEcho);
  // Malformed XML throws shared::Error rather than returning false.
  EXPECT_THROW((void)LoadSettings("</serial_driver_configuration>", s), shared::Error);
}

TEST(DriverSettings, SaveWritesEveryKeyInOrderAndReadsBack) {
  TSettings s;
  // Quotes in the port check that saving escapes text, so the value reads back unchanged.
  s.Port = "/dev/tty'USB\"0";
  s.CheckEcho = true;
  s.InterByteTimeout = 2;
  const std::string text = SaveSettings(s);
  EXPECT_EQ(surpio::testing::ElementNames(text, kSettingsRoot),
            (std::vector<std::string>{"port", "baud_rate", "data_bits", "stop_bits", "parity",
                                      "read_timeout", "inter_byte_timeout", "reset_delay",
                                      "check_echo"}));
  EXPECT_NE(text.find("<check_echo>1</check_echo>"), std::string::npos);
  TSettings back;
  ASSERT_TRUE(LoadSettings(text, back));
  EXPECT_EQ(back.Port, s.Port);
  EXPECT_TRUE(back.CheckEcho);
  EXPECT_EQ(back.InterByteTimeout, 2);
}

}  // namespace
}  // namespace surpio::ttydriver
