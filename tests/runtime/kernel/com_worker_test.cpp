// The worker loop: which commands run, the sleeps, the reconnect check, the
// target-information gate, the connection bookkeeping and the status.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/kernel/com_thread.h"
#include "shared/base/address_value.h"
#include "tests/runtime/kernel/com_thread_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::TThreadRig;

// Builds a read of four at address 0x40 for the given system; the operations log it in decimal as
// "DoRead 64 4", and the tests count that entry to tell whether the read reached the plug-in.
std::unique_ptr<TAddressCountParams> ReadParams(std::int32_t systemId = 0) {
  return std::make_unique<TAddressCountParams>(systemId, 0x40, 4);
}

// Index of the first entry equal to entry at or after from; -1 when none.
int Find(const std::vector<std::string>& entries, const std::string& entry, std::size_t from = 0) {
  // The start offset is cast for the iterator arithmetic, so from must not exceed entries.size();
  // a search from the end simply finds nothing.
  const auto it = std::find(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.end(), entry);
  // The distance from begin is the absolute index, not the offset from from, so results can index
  // entries directly.
  return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

// ---- Commands that do not run ----------------------------------------------

struct NotRunCase {
  // Becomes the test's name suffix through the name generator of the instantiation below.
  const char* Name;
  // Brings the rig into its state before the read is queued; it may start the worker itself or
  // leave it unconnected.
  std::function<void(TThreadRig&)> Setup;
};

class WorkerNotRun : public ::testing::TestWithParam<NotRunCase> {};

// Whatever state Setup leaves, the queued read still raises its command event, with failure, and
// never reaches the plug-in's read.
TEST_P(WorkerNotRun, ACommandThatIsNotRunReportsFailure) {
  TThreadRig rig;
  GetParam().Setup(rig);
  rig.Queue(ccRead, ReadParams());
  rig.WaitFor([&] { return rig.Events.LastCommand(ccRead) != nullptr; });
  EXPECT_FALSE(rig.Events.LastCommand(ccRead)->Success);
  EXPECT_EQ(rig.Log.Count("DoRead 64 4"), 0);
}

// In raw terminal mode the pass only polls the terminal.
TEST(Worker, RawTerminalModePollsInsteadOfRunningCommands) {
  TThreadRig rig;
  rig.StartConnected();
  // Switches system 0 into raw terminal mode; the event of this command is awaited before anything
  // else is queued so the read arrives after the switch.
  rig.Queue(ccTerminalRawData, std::make_unique<TIntParams>(0, 0));
  rig.WaitFor([&] { return rig.Events.LastCommand(ccTerminalRawData) != nullptr; });
  // Polling is turned on only after the switch, so a logged poll comes from a pass that ran in raw
  // mode.
  rig.Ops->TerminalPolls.store(true);
  rig.Queue(ccRead, ReadParams());
  rig.WaitFor([&] { return rig.Events.LastCommand(ccRead) != nullptr; });
  const std::vector<std::string> entries = rig.Log.Entries();
  // Only the presence of at least one poll is checked, since the number of passes before the
  // read's event varies.
  EXPECT_GE(Find(entries, "TerminalExchange 0 poll"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, WorkerNotRun,
    ::testing::Values(
        NotRunCase{"SystemZeroDisconnected",
                   [](TThreadRig& rig) {
                     // The protocol is attached and the worker started, but no connect is queued,
                     // so system 0 stays disconnected.
                     rig.Thread->AttachProtocol(&rig.Protocol);
                     rig.Thread->Start();
                   }},
        NotRunCase{"RawTerminalMode",
                   [](TThreadRig& rig) {
                     // Unlike the test above, polling is on before the switch, so raw-mode passes
                     // poll from the start.
                     rig.Ops->TerminalPolls.store(true);
                     rig.StartConnected();
                     rig.Queue(ccTerminalRawData, std::make_unique<TIntParams>(0, 0));
                     // Waiting here keeps the case's read behind the raw-data command in the
                     // queue.
                     rig.WaitFor([&] { return rig.Events.LastCommand(ccTerminalRawData) != nullptr; });
                   }},
        NotRunCase{"TargetInfoNotAccepted",
                   [](TThreadRig& rig) {
                     // Every information read fails, so the connect succeeds but the target
                     // information is never accepted.
                     rig.Protocol.SetDefault("Info", false);
                     rig.StartConnected();
                   }}),
    [](const auto& info) { return info.param.Name; });

TEST(Worker, RawTerminalModeRunsOnlyTerminalQueriesOfSystemZero) {
  TThreadRig rig;
  rig.StartConnected();
  // The value 0x100 has a low byte of 0, which is taken here the same way as the plain 0 used
  // elsewhere.
  rig.Queue(ccTerminalRawData, std::make_unique<TIntParams>(0, 0x100));  // low byte 0
  rig.Queue(ccTerminal, std::make_unique<TTextParams>(0, "AT"));
  rig.Queue(ccTerminal, std::make_unique<TTextParams>(2, "AT"));
  // Both terminal events are needed: the system 0 one and the failed system 2 one.
  rig.WaitFor([&] { return rig.Events.LastCommand(ccTerminal) != nullptr &&
                           rig.Events.CountCommands(ccTerminal) == 2; });
  EXPECT_FALSE(rig.Thread->ProtocolEnabled());
  EXPECT_EQ(rig.Log.Count("TerminalExchange 0 AT"), 1);
  EXPECT_EQ(rig.Log.Count("TerminalExchange 2 AT"), 0);
  // The exchange of system 0 raised its own event; system 2's query failed.
  EXPECT_TRUE(rig.Events.Commands[rig.Events.Commands.size() - 2].Success);
  EXPECT_FALSE(rig.Events.LastCommand(ccTerminal)->Success);
  EXPECT_EQ(rig.Events.LastCommand(ccTerminal)->SystemId, 2);
}

TEST(Worker, ConnectOfAConnectedSystemFailsWithoutAPluginCall) {
  TThreadRig rig;
  rig.StartConnected();
  EXPECT_TRUE(rig.Events.LastCommand(ccConnect)->Success);
  rig.Queue(ccConnect, std::make_unique<TComCommandParams>(0));
  rig.WaitFor([&] { return rig.Events.CountCommands(ccConnect) == 2; });
  EXPECT_FALSE(rig.Events.LastCommand(ccConnect)->Success);
  // The single "Connect" entry is the one from StartConnected; the second connect never reaches
  // the plug-in.
  EXPECT_EQ(rig.Log.Count("Connect"), 1);
}

TEST(Worker, ParametersOfTheWrongClassAreNotRun) {
  TThreadRig rig;
  rig.StartConnected();
  // A read given text parameters and an app-mode command with no parameters at all; both must fail
  // without a plug-in call.
  rig.Queue(ccRead, std::make_unique<TTextParams>(0, "not an address"));
  rig.Queue(ccAppMode, nullptr);
  rig.WaitFor([&] { return rig.Events.LastCommand(ccAppMode) != nullptr; });
  EXPECT_FALSE(rig.Events.LastCommand(ccRead)->Success);
  EXPECT_FALSE(rig.Events.LastCommand(ccAppMode)->Success);
  // A read built from the wrong parameter class would show up with address and count 0, so this
  // entry must stay absent.
  EXPECT_EQ(rig.Log.Count("DoRead 0 0"), 0);
}

TEST(Worker, ATerminalQueryToASystemThatIsNotReadyFailsWithItsMessage) {
  TThreadRig rig;
  rig.StartConnected();
  rig.Queue(ccTerminal, std::make_unique<TTextParams>(2, "AT"));
  rig.WaitFor([&] { return rig.Events.LastCommand(ccTerminal) != nullptr; });
  EXPECT_FALSE(rig.Events.LastCommand(ccTerminal)->Success);
  const auto& messages = rig.Events.Messages;
  ASSERT_FALSE(messages.empty());
  // Level 1 is the level the worker uses for this kernel error; the text names the system ID of
  // the query.
  EXPECT_EQ(messages.back().Level, 1);
  EXPECT_EQ(messages.back().Text,
            "Kernel error: Cannot perform command, target with system ID 2 is disconnected!");
}

TEST(Worker, InfoCommandIsReportedByTheReadItself) {
  TThreadRig rig;
  rig.SetProfile(0, [](TComProfile& p) { p.SetReconnectCount(0); });  // no reconnect meanwhile
  rig.StartConnected();
  // Set after the connect, so the connect's own information read still succeeds and only later
  // reads fail.
  rig.Protocol.SetDefault("Info", false);  // refresh reads (no report) stay silent now
  rig.Queue(ccInfo, std::make_unique<TComCommandParams>(3));
  // The reset is queued behind the information request only as a marker: once its event arrives,
  // the information command's pass has finished.
  rig.Queue(ccReset, std::make_unique<TComCommandParams>(0));
  rig.WaitFor([&] { return rig.Events.LastCommand(ccReset) != nullptr; });
  // One event from the failed read of system 3 (it reports its record), none
  // from the pass, whose result would be the read's.
  int infoOfThree = 0;
  for (const auto& command : rig.Events.Commands) {
    if (command.Code == ccInfo && command.SystemId == 3) ++infoOfThree;
  }
  // Exactly one event: the failed read's own report; a second event from the pass would mean the
  // command was reported twice.
  EXPECT_EQ(infoOfThree, 1);
}

// ---- Sleeps ----------------------------------------------------------------

struct SlowDownCase {
  // The thread slow-down set in the profile, in milliseconds.
  std::int32_t Profile;
  // The log entry expected right after the plug-in call, which carries the effective pause.
  std::string Sleep;
};

class WorkerSlowDown : public ::testing::TestWithParam<SlowDownCase> {};

TEST_P(WorkerSlowDown, EveryPluginCallIsFollowedByTheSlowDownOfAtLeastOneMillisecond) {
  TThreadRig rig;
  rig.SetProfile(0, [&](TComProfile& p) { p.SetThreadSlowDown(GetParam().Profile); });
  rig.StartConnected();
  rig.Queue(ccRead, ReadParams());
  rig.WaitFor([&] { return rig.Events.LastCommand(ccRead) != nullptr; });
  const std::vector<std::string> entries = rig.Log.Entries();
  const int read = Find(entries, "DoRead 64 4");
  ASSERT_GE(read, 0);
  // Guards the two look-ahead reads below against running past the end of the log.
  ASSERT_LT(static_cast<std::size_t>(read + 2), entries.size());
  EXPECT_EQ(entries[static_cast<std::size_t>(read + 1)], "DataRead");
  EXPECT_EQ(entries[static_cast<std::size_t>(read + 2)], GetParam().Sleep);
}

// Profiles 0 and 1 both yield a one-millisecond pause, so zero is raised to the minimum; 50 is
// kept as is.
INSTANTIATE_TEST_SUITE_P(Profiles, WorkerSlowDown,
                         ::testing::Values(SlowDownCase{0, "sleep 1"}, SlowDownCase{1, "sleep 1"},
                                           SlowDownCase{50, "sleep 50"}));

// No protocol is attached and nothing is queued, so every pass is idle.
TEST(Worker, AnIdleWorkerPausesAHundredMillisecondsAlsoWithoutAProtocol) {
  TThreadRig rig;
  rig.Thread->Start();
  rig.WaitFor([&] { return rig.Log.Count("sleep 100") >= 3; });
  rig.Thread->Shutdown();
  // Read after Shutdown so the log no longer grows; any entry other than an idle pause would fail
  // here.
  for (const std::string& entry : rig.Log.Entries()) EXPECT_EQ(entry, "sleep 100");
}

TEST(Worker, AWriteWithDelayPausesAfterTheWrite) {
  TThreadRig rig;
  rig.StartConnected();
  const std::vector<std::uint8_t> data{1, 2};
  // Writes two bytes at address 16 and then waits 250 milliseconds.
  rig.Queue(ccWriteAndDelay, std::make_unique<TAddressDelayParams>(0, data, std::vector<std::uint8_t>{}, 16, 250));
  rig.Queue(ccWriteWithoutReply, std::make_unique<TAddressParams>(0, data, std::vector<std::uint8_t>{}, 32));
  rig.WaitFor([&] { return rig.Events.LastCommand(ccWriteWithoutReply) != nullptr; });
  EXPECT_TRUE(rig.Events.LastCommand(ccWriteAndDelay)->Success);
  const std::vector<std::string> entries = rig.Log.Entries();
  const int delayed = Find(entries, "DataWrite 16 2");
  ASSERT_GE(delayed, 0);
  const std::vector<std::string> after(entries.begin() + delayed + 1, entries.begin() + delayed + 5);
  // After the slow-down of 1 the 250 ms delay is logged in steps of at most 100: 100, 100 and the
  // remaining 50.
  EXPECT_EQ(after, (std::vector<std::string>{"sleep 1", "sleep 100", "sleep 100", "sleep 50"}));
  const int plain = Find(entries, "DataWrite 32 2");
  ASSERT_GE(plain, 0);
  EXPECT_EQ(entries[static_cast<std::size_t>(plain + 1)], "sleep 1");
  // The reply-less path is chosen just before the write itself, so its marker sits directly before
  // the write entry.
  EXPECT_EQ(Find(entries, "DoWrite noreply"), plain - 1);
  // A write without a delay is followed by no long pause, checked only when the log has an entry
  // there.
  if (static_cast<std::size_t>(plain + 2) < entries.size()) {
    EXPECT_NE(entries[static_cast<std::size_t>(plain + 2)], "sleep 100");
  }
}

// ---- Reconnect check -----------------------------------------------------------

struct ReconnectCase {
  std::int32_t Count;
  // Consecutive entries differ by Count plus one, for example 4 for count 3 and 2 for count 1.
  std::vector<int> ExpectedAt;  // periodic reads done when each reconnect starts
};

class WorkerReconnect : public ::testing::TestWithParam<ReconnectCase> {};

// Every pass reads (and fails) once, so every pass after the first runs a
// reconnect check: with count 3 the first reconnect comes on the fourth
// check after the connect, then on every fourth.
TEST_P(WorkerReconnect, AFailingTargetIsReconnectedOnCheckCountPlusOne) {
  const ReconnectCase& c = GetParam();
  TThreadRig rig;
  rig.SetProfile(0, [&](TComProfile& p) { p.SetReconnectCount(c.Count); });
  // Every pass does a periodic read, and each one fails, so every pass gives the reconnect check
  // something to count.
  rig.Ops->PeriodicReads.store(true);
  rig.Protocol.SetDefault("DataRead", false);
  rig.StartConnected();
  std::vector<TComConnectionStatus> seen;
  // Records each change of status seen from the test thread while the worker fails and reconnects.
  rig.WaitFor([&] {
    // The host watches while the worker fails and reconnects.
    const TComConnectionStatus status = rig.Thread->GetConnectionStatus(0);
    if (seen.empty() || seen.back() != status) seen.push_back(status);
    // 14 reads are enough to pass the third expected reconnect of either nonzero case (13 and 7).
    return rig.Log.Count("PeriodicRead") >= 14;
  });
  rig.Thread->Shutdown();

  std::vector<int> at;
  int reads = 0;
  for (const std::string& entry : rig.Log.Entries()) {
    if (entry == "PeriodicRead") ++reads;
    // The worker's own disconnect before a reconnect marks where a reconnect round starts, counted
    // in reads done so far.
    if (entry == "DoDisconnect 0 auto") at.push_back(reads);
  }
  // Later reconnects before the shutdown are cut off, so only the expected prefix is compared.
  if (at.size() > c.ExpectedAt.size()) at.resize(c.ExpectedAt.size());
  EXPECT_EQ(at, c.ExpectedAt);
  for (const TComConnectionStatus status : seen) {
    EXPECT_NE(status, csConnectionLost);  // the thread's own records never show 7
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, WorkerReconnect,
                         ::testing::Values(ReconnectCase{3, {5, 9, 13}}, ReconnectCase{0, {}},
                                           ReconnectCase{1, {3, 5, 7}}));

TEST(Worker, AutoSwitchTogglesTheTargetModeAfterReconnectsWithoutTargetInformation) {
  // The handler below runs on the worker thread, so the list it fills is guarded by this lock.
  std::mutex lock;  // outlives the worker, which keeps reopening until it ends
  std::vector<int> modes;
  TThreadRig rig;
  TComProfiles list;
  // Two profiles for the same system, one per target mode; the application one starts active, and
  // both reconnect after every second failed check and may switch mode.
  for (const std::uint8_t mode : {kTargetModeApplication, kTargetModeBootLoader}) {
    auto profile = std::make_unique<TComProfile>();
    profile->SetTargetMode(mode);
    profile->SetActive(mode == kTargetModeApplication);
    profile->SetReconnectCount(1);
    profile->SetAutoSwitchTargetMode(true);
    list.Add(std::move(profile));
  }
  rig.Thread->SetComProfiles(0, list);
  // Records the target mode at each reopen, which is when a switch becomes visible to the plug-in.
  rig.Ops->InReopen = [&] {
    const std::scoped_lock guard(lock);
    modes.push_back(rig.Thread->GetTargetMode(0));
  };
  rig.Ops->PeriodicReads.store(true);
  rig.Protocol.SetDefault("DataRead", false);
  rig.Protocol.Script("Info", {true});  // only the connect's read succeeds
  rig.Protocol.SetDefault("Info", false);
  rig.StartConnected();
  rig.WaitFor([&] {
    const std::scoped_lock guard(lock);
    return modes.size() >= 2;
  });
  rig.Thread->Shutdown();
  // With no information after the connect, the first reopen switches to the boot loader and the
  // second switches back.
  EXPECT_EQ(modes[0], kTargetModeBootLoader);
  EXPECT_EQ(modes[1], kTargetModeApplication);
  ASSERT_FALSE(rig.Events.ProfileChanges.empty());
  EXPECT_EQ(rig.Events.ProfileChanges[0], (std::pair<std::uint8_t, std::int32_t>{4, -1}));
}

// ---- Target-information gate ---------------------------------------------------

TEST(Worker, AnUnexpectedNameIsReReadOncePerReconnectCheckAndCommandsFailClearly) {
  TThreadRig rig;
  // The expected name differs from the name the operations report below, so the information is
  // read but the name check fails.
  rig.SetProfile(0, [](TComProfile& p) { p.SetExpectedTargetName("Surpio Tesk"); });
  rig.Ops->ReportedName = "Other";
  rig.StartConnected();
  rig.WaitFor([&] { return rig.Log.Count("ReadTargetInfo 0") >= 4; });
  // The information counts as accepted even though the name is wrong; only the name check fails.
  EXPECT_FALSE(rig.Thread->TargetNameOk());
  EXPECT_TRUE(rig.Thread->TargetInfoAccepted());

  // Without commands, a reconnect check of a later pass lies between two
  // re-reads: the pass in between makes no plug-in call and pauses.
  const std::vector<std::string> entries = rig.Log.Entries();
  // Index of the previous re-read; -1 until the first one is found.
  int previous = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] != "ReadTargetInfo 0") continue;
    if (previous >= 0) {
      const auto from = entries.begin() + previous;
      const auto to = entries.begin() + static_cast<std::ptrdiff_t>(i);
      // Between two consecutive re-reads lies at least one idle pause, so the re-read is not
      // repeated back to back.
      EXPECT_NE(std::find(from, to, "sleep 100"), to)
          << "re-read at " << i << " follows the one at " << previous;
    }
    previous = static_cast<int>(i);
  }

  // With the name wrong, a read fails before any plug-in call and reports the expected and
  // detected names at level 1.
  rig.Queue(ccRead, ReadParams());
  rig.WaitFor([&] { return rig.Events.LastCommand(ccRead) != nullptr; });
  EXPECT_FALSE(rig.Events.LastCommand(ccRead)->Success);
  EXPECT_EQ(rig.Log.Count("DoRead 64 4"), 0);
  bool reported = false;
  for (const auto& message : rig.Events.Messages) {
    if (message.Level == 1 &&
        message.Text == "Target is invalid (expected \"Surpio Tesk\", detected \"Other\")") {
      reported = true;
    }
  }
  EXPECT_TRUE(reported);

  // A request for the information is run: it is the re-read itself.
  rig.Queue(ccInfo, std::make_unique<TComCommandParams>(3));
  // The request for system 3 runs as one information read for that system rather than failing at
  // the gate.
  rig.WaitFor([&] { return rig.Log.Count("ReadTargetInfo 3") == 1; });
}

// ---- Connection bookkeeping ----------------------------------------------------

TEST(Worker, BookkeepingCoversEveryTargetRecordByItsSystemId) {
  TThreadRig rig;  // not started: the test's thread plays the worker
  for (const std::int32_t id : {0, 5, 9}) {
    // Three records are marked connected directly, without any plug-in call.
    rig.Thread->WithTarget(id, [](shared::TTargetSystem& target) { target.Connected = true; });
  }
  // With false, all three records become lost while still counting as connected, and each raises
  // one information event.
  rig.Thread->MarkDisconnected(0, false);
  for (const std::int32_t id : {0, 5, 9}) {
    EXPECT_TRUE(rig.Thread->IsSystemConnected(id)) << id;
    EXPECT_TRUE(rig.Thread->GetConnectionLost(id)) << id;
    EXPECT_NE(rig.Thread->GetConnectionStatus(id), csConnectionLost) << id;
  }
  EXPECT_EQ(rig.Events.CountCommands(ccInfo), 3);

  // All three records leave the lost state, and each reads its information once.
  rig.Thread->MarkConnected(0, false);
  for (const std::int32_t id : {0, 5, 9}) {
    EXPECT_TRUE(rig.Thread->IsSystemConnected(id)) << id;
    EXPECT_FALSE(rig.Thread->GetConnectionLost(id)) << id;
    EXPECT_EQ(rig.Log.Count("ReadTargetInfo " + std::to_string(id)), 1) << id;
  }
  // Each record: its own event and that of its (here failing) information read.
  EXPECT_EQ(rig.Events.CountCommands(ccInfo), 9);

  // With true only record 5 changes: disconnected but not lost, while record 9 stays connected.
  rig.Thread->MarkDisconnected(5, true);
  EXPECT_FALSE(rig.Thread->IsSystemConnected(5));
  EXPECT_FALSE(rig.Thread->GetConnectionLost(5));
  EXPECT_TRUE(rig.Thread->IsSystemConnected(9));
  rig.Thread->MarkConnected(5, true);
  EXPECT_TRUE(rig.Thread->IsSystemConnected(5));
  rig.Thread->MarkConnected(5, true);  // already connected: nothing
  // One read from the bulk reconnect plus one from this reconnect; the repeated call added
  // nothing.
  EXPECT_EQ(rig.Log.Count("ReadTargetInfo 5"), 2);
}

struct StatusCase {
  const char* Name;
  std::int32_t SystemId;
  // Record flags set on the target, the profile's read-information switch, and the thread-wide
  // connecting, disconnecting and idle flags.
  bool Connected, Lost, LastOk, InfoRead, ReadInfo, Connecting, Disconnecting, Idle;
  TComConnectionStatus Expected;
};

class WorkerStatus : public ::testing::TestWithParam<StatusCase> {};

// The worker is never started; flags are set directly and the status is computed from them alone.
TEST_P(WorkerStatus, ConnectionStatusFollowsTheState) {
  const StatusCase& c = GetParam();
  TThreadRig rig;
  rig.SetProfile(c.SystemId, [&](TComProfile& p) { p.SetReadTargetInfo(c.ReadInfo); });
  rig.Thread->WithTarget(c.SystemId, [&](shared::TTargetSystem& target) {
    target.Connected = c.Connected;
    target.ConnectionLost = c.Lost;
    target.LastOperationOk = c.LastOk;
    target.TargetInfoRead = c.InfoRead;
  });
  // These three flags belong to the thread, not to a record, but the table shows they only affect
  // system 0: system 2 with connecting set still reads disconnected, and with idle set still reads
  // connected.
  rig.Thread->SetConnecting(c.Connecting);
  rig.Thread->SetDisconnecting(c.Disconnecting);
  rig.Thread->SetIdleRound(c.Idle);
  // For system 0 disconnecting wins over idle, and idle wins over a failure; a failed operation
  // shows as failed even when information is not required; a success shows as connected even
  // without information, while system 2 in that case shows no information.
  EXPECT_EQ(rig.Thread->GetConnectionStatus(c.SystemId), c.Expected);
}

// name, system, connected, lost, last ok, info read, read info, connecting, disconnecting, idle
INSTANTIATE_TEST_SUITE_P(
    States, WorkerStatus,
    ::testing::Values(
        StatusCase{"Zero_Disconnecting", 0, true, false, true, true, true, false, true, true, csDisconnecting},
        StatusCase{"Zero_IdleEvenAfterAFailure", 0, true, false, false, false, true, false, false, true, csIdle},
        StatusCase{"Zero_LastOk", 0, true, false, true, true, true, false, false, false, csConnected},
        StatusCase{"Zero_LastOkWithoutInfo", 0, true, false, true, false, true, false, false, false, csConnected},
        StatusCase{"Zero_Failed", 0, true, false, false, true, true, false, false, false, csOperationFailed},
        StatusCase{"Zero_FailedInfoNotRequired", 0, true, false, false, false, false, false, false, false, csOperationFailed},
        StatusCase{"Zero_NoInfo", 0, true, false, false, false, true, false, false, false, csNoTargetInfo},
        StatusCase{"Zero_Connecting", 0, false, false, false, false, true, true, false, false, csConnecting},
        StatusCase{"Zero_Lost", 0, false, true, false, false, true, false, false, false, csConnectionLost},
        StatusCase{"Zero_Disconnected", 0, false, false, true, true, true, false, false, false, csDisconnected},
        StatusCase{"Two_NoInfo", 2, true, false, true, false, true, false, false, false, csNoTargetInfo},
        StatusCase{"Two_Ok", 2, true, false, true, true, true, false, false, true, csConnected},
        StatusCase{"Two_Failed", 2, true, false, false, true, true, false, false, false, csOperationFailed},
        StatusCase{"Two_InfoNotRequired", 2, true, false, true, false, false, false, false, false, csConnected},
        StatusCase{"Two_ConnectingIsNotShown", 2, false, false, false, false, true, true, true, false, csDisconnected},
        StatusCase{"Two_Lost", 2, false, true, false, false, true, false, false, false, csConnectionLost}),
    [](const auto& info) { return info.param.Name; });

// ---- Write collections ---------------------------------------------------------

// The periodic write announces itself through a hand-over; the host's handler
// adds to the same write collection meanwhile. With the collection's lock
// held across the hand-over this would never return.
TEST(Worker, TheHostMayChangeWriteCollectionsWhileAWriteIsHandedOver) {
  TThreadRig rig;
  // The first collection gets index 0, which the handler below relies on.
  const int index = rig.Thread->AddWriteCollection(kCollectionWrite, 0);
  ASSERT_EQ(index, 0);
  const std::vector<std::uint8_t> first{1, 2};
  const std::vector<std::uint8_t> second{3, 4};
  // The first area: two bytes at 0x100, logged as "DataWrite 256 2".
  rig.Thread->AddWriteCollectionArea(index, shared::MakeAddress(0x100, 0, 0), 2, 1, false, first);
  // Marks the collection for the worker's next write.
  rig.Thread->SetWriteCollectionPending(index);
  bool added = false;
  // The worker announces the write through a message starting with "writing "; the handler adds a
  // second area at 0x200 only once, on the first such message.
  rig.Thread->SetOnMessage([&](std::uint8_t, const std::string& text) {
    if (added || text.rfind("writing ", 0) != 0) return;
    added = true;
    rig.Thread->AddWriteCollectionArea(index, shared::MakeAddress(0x200, 0, 0), 2, 1, false, second);
    rig.Thread->SetWriteCollectionPending(index);
  });
  rig.StartConnected();
  // The added area's write, logged at 512, shows the worker went on after the hand-over.
  rig.WaitFor([&] { return rig.Log.Count("DataWrite 512 2") == 1; });
  EXPECT_EQ(rig.Log.Count("DataWrite 256 2"), 1);  // written once, not again
}

}  // namespace
}  // namespace surpio::runtime
