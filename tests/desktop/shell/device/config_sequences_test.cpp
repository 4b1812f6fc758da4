/*
 * Drives TConfigSequences' configuration write and read chains through a TCommandGateway whose
 * completions the tests feed by hand. TFakePort logs each queued call, writes as "write N" and
 * delayed writes as "wait N ms", and refuses those whose text starts with Refuse. TFakePage logs
 * what the chain asks of a page, and TFakeHost records progress, message boxes, log lines and
 * deferred timers instead of showing them or waiting. Completions that no owner recorded pass
 * through TUnrecordedCompletions to the sequences, so target information read on connect can start
 * a read. A test starts a chain, calls Gateway.Completed kind by kind, then runs timers or Idle to
 * move it on.
 */
#include "desktop/shell/device/config_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "desktop/shell/items/page_seam.h"
#include "desktop/shell/language/message_table.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {
namespace {

// Item writes never touch the item here: the fake port ignores it.
TQVDataItem* NoItem() { return reinterpret_cast<TQVDataItem*>(alignof(std::max_align_t)); }

// The runtime's queue as the chain sees it; refuses the calls it is told to
// the way the runtime does, with an error event inside the call.
class TFakePort final : public TCommandPort {
 public:
  TCommandGateway* Gateway = nullptr;
  std::vector<std::string> Calls;
  // Matched as a prefix, so "wait" refuses any delayed write and "write 1" refuses the first
  // write.
  std::string Refuse;  // the call that is refused, e.g. "all"

  void WriteItem(TQVDataItem&, std::int64_t value, std::int32_t delayMs) override {
    Note(delayMs == 0 ? "write " + std::to_string(value)
                      : "wait " + std::to_string(value) + " " + std::to_string(delayMs));
  }
  void WriteAllParams(std::span<TQVDataItemList* const>) override { Note("all"); }
  void TargetInfo() override { Note("info"); }
  [[nodiscard]] int Count(const std::string& call) const {
    return static_cast<int>(std::count(Calls.begin(), Calls.end(), call));
  }

 private:
  void Note(const std::string& call) {
    Calls.push_back(call);
    // The empty check matters: every string starts with the empty string, so without it every call
    // would be refused.
    if (call.starts_with(Refuse) && !Refuse.empty()) Gateway->NoteError();
  }
};

// A page that records what the sequences ask of it.
class TFakePage final : public TPageSeam {
 public:
  explicit TFakePage(std::vector<std::string>& log, std::string name)
      : FLog(log), FName(std::move(name)) {}
  std::int32_t Priority = 0;
  std::int32_t Phase = 0;
  bool StatPending = false;
  bool NetStore = true;

  void PrepareRead() override { FLog.push_back(FName + " prepare"); }
  void ResetOnRead() override { FLog.push_back(FName + " reset"); }
  void ReadDone() override { FLog.push_back(FName + " done"); }
  void TriggerWrite() override { FLog.push_back(FName + " trigger"); }
  bool StatWritePending() const override { return StatPending; }
  bool RequestStatWrite(TCommandGateway& gateway, TCommandOwner& owner) override {
    FLog.push_back(FName + " stat store");
    // Queues under the owner the sequences pass in, so the chain hears this write's completion;
    // the value 3 tells it apart in the port log.
    return gateway.Write(*NoItem(), 3, owner);
  }
  void EndStatWrite() override { FLog.push_back(FName + " stat end"); }
  bool NetStoreAvailable() const override { return NetStore; }
  bool RequestEEPROMWrite(TCommandGateway& gateway, TCommandOwner& owner) override {
    FLog.push_back(FName + " net store");
    // The value 5 marks the network store in the port log.
    return gateway.Write(*NoItem(), 5, owner);
  }
  std::int32_t PriorityIndex() const override { return Priority; }
  std::int32_t PhaseIndex() const override { return Phase; }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
};

class TFakeHost final : public TConfigHost {
 public:
  TCommandGateway* GatewayPtr = nullptr;
  TPageSlots Slots;
  std::vector<std::string> Events;  // progress, resets, reads, stored controls
  std::vector<std::string> Boxes;
  std::vector<std::string> LogLines;
  // Callbacks handed to After wait here and run only in RunTimers, so a test can check the state
  // before the pause ends.
  std::deque<std::function<void()>> Timers;
  std::map<std::string, std::string> Fields;
  // The same facts as the first accepted case of the target tests, so a target information result
  // starts a read when one is due.
  TTargetFacts TargetInfo{1, 1, 1, "Surpio Tesk 3", 0, 0};
  bool Reset = false;
  bool SumPhases = false;
  bool Received = false;
  std::int32_t Status = shared::qv::kStatusConnected;
  TConfigSequences* Sequences = nullptr;
  int Disconnects = 0;

  TCommandGateway* Gateway() override { return GatewayPtr; }
  const TPageSlots& Pages() override { return Slots; }
  TQVDataItem* Item(std::string_view) override { return NoItem(); }
  TQVDataItemList* MainList() override { return nullptr; }
  void StartMainRead() override { Events.push_back("main read"); }
  std::int32_t MainItemCount() override { return 250; }
  bool MainDataReceived() override { return Received; }
  void StoreControlsToItems() override { Events.push_back("store controls"); }
  // Clears the gateway's records before telling the sequences, so leftover completions no longer
  // reach the chain.
  void ResetConnectionState(bool clear) override {
    Events.push_back(clear ? "reset connection, firmware flags" : "reset connection");
    GatewayPtr->Clear();
    Sequences->ConnectionReset();
  }
  bool ResetAfterStore() override { return Reset; }
  bool SumOfPhases() override { return SumPhases; }
  std::optional<std::int32_t> ConnectionStatus() override { return Status; }
  void StartProgress(const std::string& kind, int maximum, const std::string& caption,
                     bool show) override {
    Events.push_back("start " + kind + " " + std::to_string(maximum) + " " + caption +
                     (show ? " shown" : ""));
  }
  void StepProgress(const std::string& kind) override { Events.push_back("step " + kind); }
  void FinishProgress(const std::string& kind) override { Events.push_back("finish " + kind); }
  void ShowMessage(const std::string& text, TMsgIcon) override { Boxes.push_back(text); }
  void After(int ms, std::function<void()> fn) override {
    // Every pause the sequences request is expected to last 100 ms; any other length fails the
    // test here.
    EXPECT_EQ(ms, 100);
    Timers.push_back(std::move(fn));
  }
  TTargetFacts Target() override { return TargetInfo; }
  void ShowFirmwareFields(const std::string& type, const std::string& version) override {
    Fields = {{"type", type}, {"version", version}};
  }
  void Disconnect() override { ++Disconnects; }
  void Log(std::int32_t level, const std::string& text) override {
    LogLines.push_back(std::to_string(level) + " " + text);
  }

  // Runs callbacks first in, first out until none remain, including any that a callback schedules.
  void RunTimers() {
    while (!Timers.empty()) {
      auto fn = std::move(Timers.front());
      Timers.pop_front();
      fn();
    }
  }
};

// Records what reaches the window's own writes (time sync, error list).
class TWindowOwner final : public TCommandOwner {
 public:
  std::vector<std::int32_t> Results;
  void CommandDone(TCommandKind, std::int32_t result) override { Results.push_back(result); }
};

class ConfigSequences : public ::testing::Test {
 protected:
  TFakeHost Host;
  TFakePort Port;
  TConfigSequences Sequences{Host};
  // Members are built in declaration order, so Sequences exists before Unrecorded forwards to it
  // and before Gateway takes Unrecorded as its default owner.
  TUnrecordedCompletions Unrecorded{Sequences};
  TCommandGateway Gateway{&Port, Unrecorded};
  TWindowOwner Window;
  std::vector<std::string> PageLog;
  TFakePage Statistics{PageLog, "statistics"};
  TFakePage Stations{PageLog, "stations"};

  void SetUp() override {
    Port.Gateway = &Gateway;
    Host.GatewayPtr = &Gateway;
    Host.Sequences = &Sequences;
  }
  // Every optional step of the write takes part.
  void AllSteps() {
    Statistics.StatPending = true;
    Host.Slots.Statistics = &Statistics;
    Host.Slots.Stations = &Stations;
  }
  [[nodiscard]] int ErrorBoxes() const {
    // Counts only the configuration-write error box, so other boxes do not disturb the failure
    // checks.
    return static_cast<int>(
        std::count(Host.Boxes.begin(), Host.Boxes.end(), Message(TMsg::ErrConfigWrite)));
  }
  [[nodiscard]] bool Logged(const std::string& line) const {
    return std::find(Host.Events.begin(), Host.Events.end(), line) != Host.Events.end();
  }
};

TEST_F(ConfigSequences, AWholeWriteStoresThenShowsTheNoticeOnceAndReadsBack) {
  AllSteps();
  Sequences.Write();
  EXPECT_TRUE(Sequences.Writing());
  // AwaitedStep names the step whose completion the chain waits for; it moves only when a
  // completion that the chain owns arrives.
  EXPECT_EQ(Sequences.AwaitedStep(), 1);
  Gateway.Completed(TCommandKind::Write, 0);
  Gateway.Completed(TCommandKind::WriteAllParams, 0);
  EXPECT_EQ(Sequences.AwaitedStep(), 3);
  Gateway.Completed(TCommandKind::Write, 0);
  EXPECT_EQ(Sequences.AwaitedStep(), 5);
  Gateway.Completed(TCommandKind::Write, 0);
  Gateway.Completed(TCommandKind::WriteAndWait, 0);
  // The port log shows the whole order: the first write of 1, the parameter block, statistics
  // store 3, network store 5, then the write of 1 with a 100 ms wait.
  EXPECT_EQ(Port.Calls,
            (std::vector<std::string>{"write 1", "all", "write 3", "write 5", "wait 1 100"}));
  EXPECT_EQ(PageLog, (std::vector<std::string>{"statistics trigger", "statistics stat store",
                                               "statistics stat end", "stations net store"}));
  // The pause is a timer, not a sleep: nothing is done before it ends.
  EXPECT_TRUE(Sequences.Writing());
  EXPECT_EQ(Port.Count("info"), 0);
  // Running the timer ends the write: it resets the connection with firmware flags, finishes the
  // write progress and queues target information once.
  Host.RunTimers();
  EXPECT_FALSE(Sequences.Writing());
  EXPECT_EQ(Port.Count("info"), 1);
  EXPECT_TRUE(Logged("reset connection, firmware flags"));
  EXPECT_TRUE(Logged("finish write"));

  Sequences.Idle();
  // Two Idle calls still show the written notice only once.
  Sequences.Idle();
  EXPECT_EQ(Host.Boxes, std::vector<std::string>{Message(TMsg::InfConfigWritten)});
  // The target information starts the read the reset made due.
  Gateway.Completed(TCommandKind::TargetInfo, 0);
  EXPECT_TRUE(Sequences.Reading());
  EXPECT_EQ(std::count(Host.Events.begin(), Host.Events.end(), "main read"), 1);
  // Controls were stored to items before anything else in the write happened.
  EXPECT_EQ(Host.Events.front(), "store controls");
}

TEST_F(ConfigSequences, AFirmwareWithoutTheNetworkSkipsItsStore) {
  AllSteps();
  // With the network store unavailable, the chain goes from the statistics store straight to the
  // delayed store, and no error follows.
  Stations.NetStore = false;
  Sequences.Write();
  Gateway.Completed(TCommandKind::Write, 0);
  Gateway.Completed(TCommandKind::WriteAllParams, 0);
  Gateway.Completed(TCommandKind::Write, 0);
  EXPECT_EQ(Port.Calls, (std::vector<std::string>{"write 1", "all", "write 3", "wait 1 100"}));
  EXPECT_EQ(ErrorBoxes(), 0);
}

TEST_F(ConfigSequences, CompletionsOfOthersDoNotMoveTheChain) {
  // A time-sync write queued just before Write completes first.
  ASSERT_TRUE(Gateway.Write(*NoItem(), 1, Window));
  Sequences.Write();
  Gateway.Completed(TCommandKind::Write, 0);
  // The first Write completion goes to Window, the oldest Write owner, so the chain still waits on
  // step 1 and the parameter block is not yet queued.
  EXPECT_EQ(Window.Results, std::vector<std::int32_t>{0});
  EXPECT_EQ(Sequences.AwaitedStep(), 1);
  EXPECT_EQ(Port.Count("all"), 0);
  // A write nobody recorded ends at the default owner, which lets it be.
  Gateway.Completed(TCommandKind::Write, 0);
  EXPECT_EQ(Port.Count("all"), 1);
  // Its nonzero result of 7 changes nothing: no error box appears, and the chain goes on to its
  // delayed store.
  Gateway.Completed(TCommandKind::Write, 7);
  Gateway.Completed(TCommandKind::WriteAllParams, 0);
  EXPECT_EQ(ErrorBoxes(), 0);
  EXPECT_EQ(Port.Calls.back(), "wait 1 100");
}

TEST_F(ConfigSequences, TheStoreWaitsLongerWhenTheDeviceResets) {
  // When the device resets after a store, the final delayed write waits 5000 ms instead of 100;
  // running the timers at the end of each round leaves the next Write starting from idle.
  for (const auto& [reset, call] :
       {std::pair{true, "wait 1 5000"}, std::pair{false, "wait 1 100"}}) {
    Port.Calls.clear();
    Host.Reset = reset;
    Sequences.Write();
    Gateway.Completed(TCommandKind::Write, 0);
    Gateway.Completed(TCommandKind::WriteAllParams, 0);
    EXPECT_EQ(Port.Calls.back(), call);
    Gateway.Completed(TCommandKind::WriteAndWait, 0);
    Host.RunTimers();
  }
}

// Each case has one point of failure: either a queue call refused by prefix, or, when Refused is
// empty, a completion with result 9 after Completions successful ones.
struct TFailCase {
  const char* Name;
  int Completions;       // successful completions before the failure
  const char* Refused;   // the queued call the runtime refuses, or ""
  TCommandKind Failing;  // else this completion fails
};

class ConfigSequencesFailure : public ConfigSequences,
                               public ::testing::WithParamInterface<TFailCase> {};

TEST_P(ConfigSequencesFailure, EndsWithOneErrorAndNoRead) {
  const TFailCase& c = GetParam();
  AllSteps();
  Port.Refuse = c.Refused;
  const TCommandKind order[] = {TCommandKind::Write, TCommandKind::WriteAllParams,
                                TCommandKind::Write, TCommandKind::Write,
                                TCommandKind::WriteAndWait};
  Sequences.Write();
  // Successful completions come in the chain's own order, so the failure lands on the step after
  // them.
  for (int i = 0; i < c.Completions; ++i) Gateway.Completed(order[i], 0);
  if (*c.Refused == '\0') Gateway.Completed(c.Failing, 9);
  EXPECT_FALSE(Sequences.Writing());
  EXPECT_EQ(ErrorBoxes(), 1);
  EXPECT_EQ(Host.Events.back(), "finish write");
  // Whatever still reports afterwards changes nothing.
  for (const TCommandKind kind : order) Gateway.Completed(kind, 0);
  // The write queues no target information and starts no read, and there is still only one box.
  Host.RunTimers();
  Sequences.Idle();
  EXPECT_EQ(Port.Count("info"), 0);
  EXPECT_FALSE(Sequences.Reading());
  EXPECT_EQ(Host.Boxes.size(), 1u);
}

// In the refused cases the refusal happens inside the queue call of the step the prefix names, so
// Failing is not used for them.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ConfigSequencesFailure,
    ::testing::Values(TFailCase{"DisableReg", 0, "", TCommandKind::Write},
                      TFailCase{"Params", 1, "", TCommandKind::WriteAllParams},
                      TFailCase{"StatStore", 2, "", TCommandKind::Write},
                      TFailCase{"NetStore", 3, "", TCommandKind::Write},
                      TFailCase{"Store", 4, "", TCommandKind::WriteAndWait},
                      TFailCase{"DisableRegRefused", 0, "write 1", TCommandKind::Write},
                      TFailCase{"ParamsRefused", 1, "all", TCommandKind::Write},
                      TFailCase{"StatStoreRefused", 2, "write 3", TCommandKind::Write},
                      TFailCase{"NetStoreRefused", 3, "write 5", TCommandKind::Write},
                      TFailCase{"StoreRefused", 4, "wait", TCommandKind::Write}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConfigSequences, ADisconnectDuringTheWriteEndsItAndTheWaitingRead) {
  // A read is forced first, so the disconnect must end both the waiting read and the write.
  Sequences.StartConfigurationRead(true);
  Sequences.Write();
  Gateway.Completed(TCommandKind::Write, 0);
  Sequences.Idle();
  EXPECT_TRUE(Sequences.Writing());
  // Idle now sees the disconnected status, and the events show the read's progress finishing
  // before the write's.
  Host.Status = shared::qv::kStatusDisconnected;
  Host.Events.clear();
  Sequences.Idle();
  Sequences.Idle();
  EXPECT_FALSE(Sequences.Writing());
  EXPECT_FALSE(Sequences.Reading());
  EXPECT_EQ(ErrorBoxes(), 1);
  EXPECT_EQ(Host.Events, (std::vector<std::string>{"finish read", "finish write"}));
  // The parameter write reports late, to nobody.
  Gateway.Completed(TCommandKind::WriteAllParams, 0);
  // The late parameter completion moves nothing on, so the delayed store is never queued.
  EXPECT_EQ(Port.Count("wait 1 100"), 0);
}

TEST_F(ConfigSequences, WrongPrioritiesWriteNothing) {
  TFakePage first{PageLog, "o1"};
  TFakePage second{PageLog, "o2"};
  // Output pages with priorities 1 and 3 in slots 0 and 5 fail the priority check before anything
  // is queued or any progress starts. The one box starts with the priority error line and has five
  // line breaks in all.
  first.Priority = 1;
  second.Priority = 3;
  Host.Slots.Outputs[0] = &first;
  Host.Slots.Outputs[5] = &second;
  Sequences.Write();
  EXPECT_FALSE(Sequences.Writing());
  EXPECT_TRUE(Port.Calls.empty());
  EXPECT_TRUE(Host.Events.empty());
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_TRUE(Host.Boxes[0].starts_with(Message(TMsg::ErrPriorities1) + "\n"));
  EXPECT_EQ(std::count(Host.Boxes[0].begin(), Host.Boxes[0].end(), '\n'), 5);
}

TEST_F(ConfigSequences, AReadPreparesThePagesAndEndsWhenAllDataArrived) {
  TFakePage inputStat{PageLog, "input stat"};
  TFakePage group{PageLog, "group"};
  TFakePage output{PageLog, "output"};
  Host.Slots.InputStat = &inputStat;
  Host.Slots.ScheduleGroups[3] = &group;
  Host.Slots.Outputs[0] = &output;
  Host.Slots.Statistics = &Statistics;
  Host.Slots.Stations = &Stations;
  // Not due: an unforced read does nothing; a forced one runs.
  Sequences.StartConfigurationRead(false);
  EXPECT_FALSE(Sequences.Reading());
  Sequences.StartConfigurationRead(true);
  EXPECT_TRUE(Sequences.Reading());
  EXPECT_FALSE(Sequences.ReadDue());
  // The input statistic and schedule group pages are prepared and the stations and statistics
  // pages reset; the output page gets no call when the read starts.
  EXPECT_EQ(PageLog, (std::vector<std::string>{"input stat prepare", "group prepare",
                                               "stations reset", "statistics reset"}));
  // With 250 main items the progress maximum is 25, and 25 arrivals produce two steps.
  for (int i = 0; i < 25; ++i) Sequences.ItemArrived();
  EXPECT_EQ(Host.Events, (std::vector<std::string>{
                             "main read", "start read 25 " + Message(TMsg::InfConfigReading),
                             "step read", "step read"}));
  Sequences.Idle();
  EXPECT_TRUE(Sequences.Reading());
  // The read ends only on the Idle after MainDataReceived turns true. ReadDone then reaches the
  // input stat, output and group pages, in that order.
  Host.Received = true;
  PageLog.clear();
  Sequences.Idle();
  EXPECT_FALSE(Sequences.Reading());
  EXPECT_EQ(Host.Events.back(), "finish read");
  EXPECT_EQ(PageLog, (std::vector<std::string>{"input stat done", "output done", "group done"}));
}

struct TTargetCase {
  const char* Name;
  TTargetFacts Target;
  bool Read;
  bool Refused;
  const char* Version;  // the version field, "" when left alone
};

class ConfigSequencesTarget : public ConfigSequences,
                              public ::testing::WithParamInterface<TTargetCase> {};

TEST_P(ConfigSequencesTarget, ReadsRefusesOrShowsTheBootLoader) {
  const TTargetCase& c = GetParam();
  Host.TargetInfo = c.Target;
  // ConnectionReset makes a read due; the next unrecorded target information decides whether it
  // starts.
  Sequences.ConnectionReset();
  // The runtime reads the target information on connect: nobody's command.
  Gateway.Completed(TCommandKind::TargetInfo, 0);
  EXPECT_EQ(Sequences.Reading(), c.Read);
  EXPECT_EQ(Host.Disconnects, c.Refused ? 1 : 0);
  // An incompatible target gets exactly one error box and one disconnect.
  EXPECT_EQ(Host.Boxes, c.Refused ? std::vector<std::string>{Message(TMsg::ErrIncompatibleDevice)}
                                  : std::vector<std::string>{});
  // Only boot loader targets fill the firmware fields, with type BOOT and the version built from
  // the last two facts, for example 3 and 14 give "3.14".
  if (*c.Version == '\0') {
    EXPECT_TRUE(Host.Fields.empty());
  } else {
    EXPECT_EQ(Host.Fields,
              (std::map<std::string, std::string>{{"type", "BOOT"}, {"version", c.Version}}));
  }
}

// NameLater and NotLoggedOn are refused; InfoNotRead, whose first fact is zero, is neither read
// nor refused.
INSTANTIATE_TEST_SUITE_P(
    Targets, ConfigSequencesTarget,
    ::testing::Values(
        TTargetCase{"Tesk", {1, 1, 1, "Surpio Tesk 3", 0, 0}, true, false, ""},
        TTargetCase{"BootLoaderLower", {1, 1, 1, "STK bootloader", 1, 2}, false, false, "1.2"},
        TTargetCase{"BootLoaderUpper", {1, 1, 1, "STK Bootloader", 3, 14}, false, false, "3.14"},
        TTargetCase{"NameLater", {1, 1, 1, "x Surpio Tesk", 0, 0}, false, true, ""},
        TTargetCase{"NotLoggedOn", {1, 1, 0, "Surpio Tesk 3", 0, 0}, false, true, ""},
        TTargetCase{"InfoNotRead", {0, 1, 1, "Surpio Tesk 3", 0, 0}, false, false, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConfigSequences, AFailedTargetInformationKeepsTheReadDue) {
  Sequences.ConnectionReset();
  // A nonzero result logs one line at level 2 and leaves the read due, so the next good target
  // information still starts it.
  Gateway.Completed(TCommandKind::TargetInfo, 4);
  EXPECT_FALSE(Sequences.Reading());
  EXPECT_TRUE(Sequences.ReadDue());
  ASSERT_EQ(Host.LogLines.size(), 1u);
  EXPECT_TRUE(Host.LogLines[0].starts_with("2 "));
  Gateway.Completed(TCommandKind::TargetInfo, 0);
  EXPECT_TRUE(Sequences.Reading());
  // Once read, the next target information reads nothing.
  Host.Received = true;
  Sequences.Idle();
  Gateway.Completed(TCommandKind::TargetInfo, 0);
  EXPECT_FALSE(Sequences.Reading());
}

}  // namespace
}  // namespace surpio::desk
