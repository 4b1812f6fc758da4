/*
 * Checks the message table: each default text filled with its arguments, localization XML that
 * replaces only the keys it names, and a save that reloads to the same texts. The table is global,
 * so the fixture resets it before and after every test, which keeps one test's localization out of
 * the others.
 */
#include "plugins/prtkqs/messages.h"

#include <gtest/gtest.h>

#include "shared/base/error.h"

namespace surpio::prtkqs {
namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override { ResetMessages(); }
  // Resetting after the test as well keeps a loaded localization from reaching test suites run
  // later in the same process.
  void TearDown() override { ResetMessages(); }
};

TEST_F(Messages, FilledTexts) {
  EXPECT_EQ(FormatMessage(TMessage::BadResponse, "read"),
            "Protocol error: Bad response while performing \"read\" command!");
  EXPECT_EQ(FormatMessage(TMessage::Connect, "COM1 (38400,8N1)"),
            "Protocol error: Cannot connect to device COM1 (38400,8N1)!");
  EXPECT_EQ(FormatMessage(TMessage::LoginTooLong, 200LL),
            "Username and password strings too long for preset message payload size (200)");
}

TEST_F(Messages, LocalizationReplacesOnlyKeysPresent) {
  LoadLocalization(
      "<prtkqs_localization><prt_badcrc>CRC kaputt</prt_badcrc>"
      "<prt_connect>Keine Verbindung mit %s (%d)</prt_connect></prtkqs_localization>");
  // Only prt_badcrc and prt_connect are named in the loaded text, so NoDriver keeps its built-in
  // text.
  EXPECT_EQ(MessageText(TMessage::BadCrc), "CRC kaputt");
  EXPECT_EQ(MessageText(TMessage::NoDriver), DefaultMessageText(TMessage::NoDriver));
  // A localized text is never a printf format: a surplus placeholder shows as a fault.
  EXPECT_EQ(FormatMessage(TMessage::Connect, "COM1"), "Keine Verbindung mit COM1 (%!d(missing))");

  // A document whose root is not prtkqs_localization is ignored without an error, and the earlier
  // localization stays in force; malformed XML throws shared::Error instead.
  LoadLocalization("<other><prt_badcrc>x</prt_badcrc></other>");
  EXPECT_EQ(MessageText(TMessage::BadCrc), "CRC kaputt");
  EXPECT_THROW(LoadLocalization("</prtkqs_localization>"), shared::Error);
}

TEST_F(Messages, SaveListsEveryKeyAndRoundTrips) {
  const std::string saved = SaveLocalization();
  // Walks every TMessage value from 0 to kMessageCount - 1, so a message with no key in the saved
  // text is reported by name.
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    const std::string key(MessageKey(static_cast<TMessage>(i)));
    EXPECT_NE(saved.find("<" + key + ">"), std::string::npos) << key;
  }
  LoadLocalization(
      "<prtkqs_localization><prt_terminal>a &lt; b</prt_terminal></prtkqs_localization>");
  const std::string changed = SaveLocalization();
  ResetMessages();
  LoadLocalization(changed);
  EXPECT_EQ(MessageText(TMessage::Terminal), "a < b");
  EXPECT_EQ(MessageText(TMessage::BadResponse), DefaultMessageText(TMessage::BadResponse));
}

}  // namespace
}  // namespace surpio::prtkqs
