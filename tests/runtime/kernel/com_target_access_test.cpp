// Target operations: the acceptance of target information (expected name,
// log-in, failure), boot mode and reset with their waits, terminal
// exchanges, and the communication log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::Bytes;
using test::TOpsRig;
using Texts = std::vector<std::string>;

// Exact, whole-string match by linear search.
bool HasText(const Texts& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Answers every log-in request of the device named "Device" with user and
// password, accepting unless told otherwise; counts the requests.
void AnswerLogins(TOpsRig& rig, int& requests, const std::string& user, const std::string& password,
                  bool accept = true) {
  // requests is captured by reference, so the int must outlive every log-in request the rig can
  // raise; user, password and accept are copied.
  rig.Thread->SetOnTargetLoginRequest(
      [&requests, user, password, accept](TComThread&, std::int32_t, const std::string& name,
                                          std::string& userName, std::string& pass,
                                          bool& accepted) {
        ++requests;
        EXPECT_EQ(name, "Device");
        userName = user;
        pass = password;
        accepted = accept;
      });
}

TEST(ComTargetInfo, OffInTheProfileIsSuccessWithoutACall) {
  TOpsRig rig;
  rig.SetProfile([](TComProfile& p) { p.SetReadTargetInfo(false); });
  rig.Connect();
  // With reading switched off the call still reports success, but no Info call is made and no
  // command event is fired.
  EXPECT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  EXPECT_EQ(rig.Count("Info"), 0);
  EXPECT_TRUE(rig.Events.Commands.empty());
}

TEST(ComTargetInfo, AFailedReadClearsTheRecordAndReportsFailure) {
  TOpsRig rig;
  rig.Connect();
  ASSERT_EQ(rig.Record().Name, "Device");
  rig.Target.FailNext("Info");
  EXPECT_FALSE(rig.Ops->ReadTargetInfo(0, true));
  ASSERT_EQ(rig.Events.Commands.size(), 1u);
  EXPECT_EQ(rig.Events.Commands[0].Code, ccInfo);
  EXPECT_FALSE(rig.Events.Commands[0].Success);
  // A failed read with reportFailure set clears the stored name and withdraws the acceptance of
  // the target information.
  EXPECT_EQ(rig.Record().Name, "");
  EXPECT_FALSE(rig.Thread->TargetInfoAccepted());
  // A refresh that fails changes nothing and says nothing.
  rig.Forget();
  rig.Target.FailNext("Info");
  // reportFailure false: the read still fails, but no command event reaches the host.
  EXPECT_FALSE(rig.Ops->ReadTargetInfo(0, false));
  EXPECT_TRUE(rig.Events.Commands.empty());
}

TEST(ComTargetInfo, ADeviceWithAnotherNameIsTakenAsInvalidAndGetsNoCredentials) {
  TOpsRig rig;
  rig.SetProfile([](TComProfile& p) { p.SetExpectedTargetName("Surpio Tesk"); });
  rig.Target.Reported.Name = "Other device";
  rig.Target.Reported.Features |= 0x100;  // asks for a log-in
  int requests = 0;
  AnswerLogins(rig, requests, "admin", "secret");
  rig.Connect();
  // The name check comes first: a mismatching device never triggers the host's log-in handler, so
  // requests stays 0 and the target stays logged out.
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(rig.Target.LoggedIn(), false);
  const shared::TTargetSystem record = rig.Record();
  EXPECT_EQ(record.Name, "Other device");
  EXPECT_FALSE(record.TargetValid);
  EXPECT_FALSE(record.TargetLoggedOn);
  // Acceptance and name validity are separate flags: the record was accepted even though the name
  // is wrong.
  EXPECT_TRUE(rig.Thread->TargetInfoAccepted());
  EXPECT_FALSE(rig.Thread->TargetNameOk());
  rig.Forget();
  EXPECT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  EXPECT_EQ(rig.Count("Login"), 0);
  // The mismatch is reported once, at level 2, with both names quoted.
  EXPECT_EQ(rig.MessagesAt(2),
            (Texts{"Target is invalid (expected \"Surpio Tesk\", detected \"Other device\")"}));
}

TEST(ComTargetInfo, LogInAsksTheHostOnceAndNeverLogsThePassword) {
  TOpsRig rig;
  rig.SetProfile([](TComProfile& p) { p.SetLogCommunication(true); });
  rig.Target.Reported.Features |= 0x100;
  int requests = 0;
  AnswerLogins(rig, requests, "admin", "secret");
  rig.Ops->Reopen(0);
  // The connect runs directly, not through the queue.
  ASSERT_TRUE(rig.Ops->DoConnect(0, true));
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(rig.Target.LoggedIn());
  EXPECT_TRUE(rig.Record().TargetLoggedOn);
  // The level-5 log line shows the user but replaces the password with eight asterisks.
  EXPECT_TRUE(HasText(rig.MessagesAt(5), "Login to target, username: admin, password: ********"));
  for (const auto& message : rig.Events.Messages) {
    EXPECT_EQ(message.Text.find("secret"), std::string::npos) << message.Text;
  }
  // The answer is kept for the next read.
  EXPECT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  EXPECT_EQ(requests, 1);
  // Two "Login admin" calls but still one request: the re-read logs in with the credentials kept
  // from the first answer.
  EXPECT_EQ(rig.Count("Login admin"), 2);
}

TEST(ComTargetInfo, ADeclinedLogInIsNotStoredAndDisconnects) {
  TOpsRig rig;
  rig.Target.Reported.Features |= 0x100;
  int requests = 0;
  AnswerLogins(rig, requests, "admin", "secret", false);
  rig.Ops->Reopen(0);
  // The connect itself succeeds; the declined log-in only queues a disconnect afterwards.
  ASSERT_TRUE(rig.Ops->DoConnect(0, true));
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(rig.Count("Login"), 0);
  EXPECT_TRUE(rig.Record().LoginUser.empty());
  EXPECT_TRUE(rig.Record().LoginPassword.empty());
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Target requires login but no login data "
                                      "specified. Disconnecting..."}));
  EXPECT_TRUE(rig.Thread->IsCommandQueued(ccDisconnect, nullptr));
  // Asked again, not answered with what was declined.
  EXPECT_FALSE(rig.Ops->ReadTargetInfo(0, true));
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(rig.Count("Login"), 0);
}

TEST(ComTargetInfo, ARefusedLogInIsOneMessageAndAFailedRead) {
  TOpsRig rig;
  rig.Target.Reported.Features |= 0x100;
  int requests = 0;
  AnswerLogins(rig, requests, "admin", "wrong");
  rig.Ops->Reopen(0);
  ASSERT_TRUE(rig.Ops->DoConnect(0, true));
  // A log-in refused by the target gives exactly one level-1 message.
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Could not login to target..."}));
  EXPECT_FALSE(rig.Thread->TargetInfoAccepted());
  // The record is not marked as read after a refused log-in.
  EXPECT_FALSE(rig.Record().TargetInfoRead);
}

// A version-2 record of a target that runs its boot loader activates the
// boot-loader profile.
TEST(ComTargetInfo, TheRecordSetsTheTargetMode) {
  TOpsRig rig;
  TComProfiles list;
  // Two profiles, one per target mode; only the application profile starts active.
  for (const std::uint8_t mode : {kTargetModeApplication, kTargetModeBootLoader}) {
    auto profile = std::make_unique<TComProfile>();
    profile->SetActive(mode == kTargetModeApplication);
    profile->SetTargetMode(mode);
    profile->Protocols().AddConfig("protocol", test::kProtocolId, "<p>1</p>");
    profile->Protocols().SetActiveIndex(0);
    list.Add(std::move(profile));
  }
  rig.Thread->SetComProfiles(0, list);
  rig.Thread->ClearQueue();
  rig.Target.SetBootLoader(true);
  rig.Connect();
  // A target running its boot loader makes the boot-loader profile the active one.
  EXPECT_EQ(rig.Thread->GetTargetMode(0), kTargetModeBootLoader);
  EXPECT_EQ(rig.Record().Name, "Boot");
}

TEST(ComBootMode, RetriesTheInformationAndFailsWhileTheApplicationRuns) {
  for (const std::int32_t retries : {0, 3}) {
    SCOPED_TRACE(retries);
    TOpsRig rig;
    rig.SetProfile([&](TComProfile& p) { p.SetReadRetryCount(retries); });
    rig.Target.IgnoreBootMode = true;
    rig.Connect();
    // Without reads nothing shows that the application still runs.
    EXPECT_EQ(rig.Ops->Target().PluginBootMode(0), retries == 0);
    // With retries allowed, one Info read is made; with zero retries, none is.
    EXPECT_EQ(rig.Count("Info"), retries == 0 ? 0 : 1);
    // Either way the boot mode request is followed by exactly one disconnect and one reconnect.
    EXPECT_EQ(rig.Count("Disconnect"), 1);
    EXPECT_EQ(rig.Count("Connect"), 1);
  }
}

TEST(ComReset, WaitsTheDriverDelayInTenthsOfASecond) {
  TOpsRig rig;
  rig.Target.ResetDelay = 1;
  rig.Connect();
  ASSERT_TRUE(rig.Ops->DoReset(0));
  // A delay of 1 second is 10 tenths: the first progress report carries Value 10, nine 100 ms
  // sleeps follow, and the last of the eleven reports has State 2.
  EXPECT_EQ(rig.Log.Count("sleep 100"), 9);
  ASSERT_EQ(rig.Events.Progress.size(), 11u);
  EXPECT_EQ(rig.Events.Progress.front().Caption, "Waiting after reset...");
  EXPECT_EQ(rig.Events.Progress.front().Kind, 7);
  EXPECT_EQ(rig.Events.Progress.front().Value, 10);
  EXPECT_EQ(rig.Events.Progress.back().State, 2);
  EXPECT_EQ(rig.MessagesAt(5), (Texts{"Resetting unit...", "Unit has been successfully reset."}));
  // Information read again afterwards.
  EXPECT_EQ(rig.Count("Info"), 1);

  rig.Forget();
  rig.Target.ResetDelay = 0;
  ASSERT_TRUE(rig.Ops->DoReset(0));
  // A zero delay skips both the wait and its progress reports.
  EXPECT_EQ(rig.Log.Count("sleep 100"), 0);
  EXPECT_TRUE(rig.Events.Progress.empty());
}

TEST(ComTerminal, ExchangesOnlyWithATerminalChannelOrInRawMode) {
  TOpsRig rig;
  rig.SetProfile([](TComProfile& p) { p.SetLogCommunication(true); });
  // Clearing this feature bit leaves the target without a terminal channel.
  rig.Target.Reported.Features &= ~std::uint32_t{0x2000};
  rig.Connect();
  // Records a success first, so the check after the refused exchange shows it did not record a
  // failure.
  rig.Thread->RecordOperationResult(0, true);
  const TTextParams query(0, "ab");
  EXPECT_FALSE(rig.Ops->TerminalExchange(0, &query));
  EXPECT_EQ(rig.Count("Terminal"), 0);
  // The refused exchange leaves the last operation result untouched.
  EXPECT_TRUE(rig.Thread->GetLastOperationOk(0));

  rig.Target.Reported.Features |= 0x2000;
  rig.Target.TerminalAnswer = {'o', 'k'};
  // The target information is re-read so the restored feature bit takes effect.
  ASSERT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  rig.Forget();
  ASSERT_TRUE(rig.Ops->TerminalExchange(0, &query));
  // Bytes are logged in hex: "ab" sent becomes 61 62, and the answer "ok" becomes 6F 6B.
  EXPECT_EQ(rig.MessagesAt(3), (Texts{"Terminal query, data to send: 2 bytes, data: 61 62",
                                      "Terminal query, received data: 2 bytes, data: 6F 6B"}));
  EXPECT_EQ(rig.Events.CountCommands(ccTerminal), 1);
}

TEST(ComCommLog, LinesNameTheAddressAndTheBytes) {
  TOpsRig rig;
  rig.SetProfile([](TComProfile& p) { p.SetLogCommunication(true); });
  rig.Connect();
  Bytes buffer(4);
  ASSERT_TRUE(rig.Ops->Target().PluginDataRead(0, 0x100, buffer));
  ASSERT_TRUE(rig.Ops->Target().PluginDataWrite(0, 0xABCD, Bytes{0x0A, 0xFF}, true));
  ASSERT_TRUE(rig.Ops->Target().PluginDownload(0, 0x10000, Bytes{0x01}));
  ASSERT_TRUE(rig.Ops->Target().PluginUpload(0, 0x10000, buffer));
  // Addresses are written as 0x plus eight hex digits, so 0x100 becomes 0x00000100; only writes
  // and downloads list their data bytes.
  EXPECT_EQ(rig.MessagesAt(3), (Texts{"Reading data: 4 bytes at address 0x00000100",
                                      "Writing data: 2 bytes at address 0x0000ABCD, data: 0A FF",
                                      "Downloading application data: 1 bytes at address "
                                      "0x00010000, data: 01",
                                      "Uploading data: 4 bytes at address 0x00010000"}));
  // Reads and writes tell the protocol the target's base address first.
  EXPECT_EQ(rig.Count("PropSet 4 536870912"), 2);
}

}  // namespace
}  // namespace surpio::runtime
