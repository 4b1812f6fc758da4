/*
 * Checks how TCommandGateway pairs device command results with the code that queued them. Each
 * successful queuing call records its owner under the command kind. Each Completed call hands the
 * result to the oldest recorded owner of that kind, or to the owner given at construction when
 * none is recorded. TFakePort logs every queue call as text and, while RefuseNext is positive,
 * calls NoteError inside the call so that the gateway takes the call as refused. TRecorder owners
 * write "name:kind:result" into one shared vector, so a single list shows who heard which
 * completion, and in what order.
 */
#include "desktop/shell/device/command_gateway.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace surpio::desk {
namespace {

// Queues nothing real; refuses the calls it is told to, the way the runtime
// does: with an error event inside the call.
class TFakePort final : public TCommandPort {
 public:
  TCommandGateway* Gateway = nullptr;
  // Count of upcoming queue calls to refuse; each refusal uses up one.
  int RefuseNext = 0;
  std::vector<std::string> Calls;

  void WriteItem(TQVDataItem&, std::int64_t value, std::int32_t delayMs) override {
    Calls.push_back("write " + std::to_string(value) + " delay " + std::to_string(delayMs));
    Refuse();
  }
  void WriteAllParams(std::span<TQVDataItemList* const> lists) override {
    Calls.push_back("all " + std::to_string(lists.size()));
    Refuse();
  }
  void TargetInfo() override {
    Calls.push_back("info");
    Refuse();
  }

 private:
  // Reports the error synchronously, inside the queuing call, which is when the gateway treats it
  // as a refusal of that call.
  void Refuse() {
    if (RefuseNext > 0) {
      --RefuseNext;
      Gateway->NoteError();
    }
  }
};

class TRecorder final : public TCommandOwner {
 public:
  explicit TRecorder(std::string name, std::vector<std::string>& log)
      : FName(std::move(name)), FLog(log) {}
  void CommandDone(TCommandKind kind, std::int32_t result) override {
    // The kind is logged as its integer value, so the expected strings depend on enumerator order:
    // the first test traces Write as 0, WriteAndWait as 1, WriteAllParams as 2 and TargetInfo as
    // 3.
    FLog.push_back(FName + ":" + std::to_string(static_cast<int>(kind)) + ":" +
                   std::to_string(result));
  }

 private:
  std::string FName;
  std::vector<std::string>& FLog;
};

// Item writes never touch the item here: the fake port ignores it.
TQVDataItem& NoItem() { return *reinterpret_cast<TQVDataItem*>(alignof(std::max_align_t)); }

class CommandGateway : public ::testing::Test {
 protected:
  std::vector<std::string> Log;
  TRecorder Window{"window", Log};
  TRecorder Chain{"chain", Log};
  TRecorder Page{"page", Log};
  TFakePort Port;
  // Window is the default owner: it hears completions that no recorded command claims.
  TCommandGateway Gateway{&Port, Window};

  // The port needs the gateway to report errors, but the gateway is built from the port, so the
  // back-link is set here before any test queues.
  void SetUp() override { Port.Gateway = &Gateway; }
};

TEST_F(CommandGateway, EachCompletionReachesTheOwnerOfTheOldestCommandOfItsKind) {
  ASSERT_TRUE(Gateway.Write(NoItem(), 1, Page));        // a page's write
  ASSERT_TRUE(Gateway.Write(NoItem(), 1, Chain));       // the chain's first step
  ASSERT_TRUE(Gateway.WriteAllParams({}, Chain));
  // WriteAndWait reaches the port as an item write with a delay, logged as "delay 100".
  ASSERT_TRUE(Gateway.WriteAndWait(NoItem(), 1, 100, Chain));
  // The two Write completions go first to Page, then to Chain, by queue order within the kind.
  // WriteAllParams and WriteAndWait keep their own queues, so their place among the Writes does
  // not matter.
  Gateway.Completed(TCommandKind::Write, 0);
  Gateway.Completed(TCommandKind::Write, 5);
  Gateway.Completed(TCommandKind::WriteAllParams, 0);
  Gateway.Completed(TCommandKind::WriteAndWait, 0);
  // Nothing recorded any more: the default owner hears it.
  Gateway.Completed(TCommandKind::Write, 0);
  Gateway.Completed(TCommandKind::TargetInfo, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"page:0:0", "chain:0:5", "chain:2:0", "chain:1:0",
                                           "window:0:0", "window:3:0"}));
  EXPECT_EQ(Port.Calls, (std::vector<std::string>{"write 1 delay 0", "write 1 delay 0", "all 0",
                                                  "write 1 delay 100"}));
}

TEST_F(CommandGateway, ARefusedCommandIsNotRecorded) {
  // Only the next call is refused, so the Chain write fails and the Page write after it is
  // recorded.
  Port.RefuseNext = 1;
  EXPECT_FALSE(Gateway.Write(NoItem(), 2, Chain));
  EXPECT_TRUE(Gateway.Write(NoItem(), 3, Page));
  // The refused write left no record, so the one completion below reaches Page, not Chain.
  EXPECT_EQ(Gateway.Outstanding(TCommandKind::Write), 1u);
  Gateway.Completed(TCommandKind::Write, 0);
  EXPECT_EQ(Log, std::vector<std::string>{"page:0:0"});
  // An error outside a queuing call refuses nothing.
  Gateway.NoteError();
  EXPECT_TRUE(Gateway.TargetInfo(Chain));
}

TEST_F(CommandGateway, AForgottenOwnerHearsNothingAndTheOrderHolds) {
  ASSERT_TRUE(Gateway.Write(NoItem(), 1, Page));
  ASSERT_TRUE(Gateway.Write(NoItem(), 1, Chain));
  // The forgotten owner's record still takes its turn, so the first completion is consumed
  // silently and the second reaches Chain.
  Gateway.Forget(Page);
  Gateway.Completed(TCommandKind::Write, 0);  // the page's: dropped
  Gateway.Completed(TCommandKind::Write, 0);
  EXPECT_EQ(Log, std::vector<std::string>{"chain:0:0"});
}

TEST_F(CommandGateway, AnOwnerMayQueueItsNextStepFromItsCompletion) {
  // Queues the next write from inside CommandDone, three steps in all; the gateway must accept a
  // new record while it delivers a result, and each later completion reaches that new record.
  struct TStepper final : TCommandOwner {
    TCommandGateway* Gateway = nullptr;
    int Steps = 0;
    void CommandDone(TCommandKind, std::int32_t) override {
      if (++Steps < 3) Gateway->Write(NoItem(), Steps, *this);
    }
  } stepper;
  stepper.Gateway = &Gateway;
  ASSERT_TRUE(Gateway.Write(NoItem(), 0, stepper));
  for (int i = 0; i < 3; ++i) Gateway.Completed(TCommandKind::Write, 0);
  EXPECT_EQ(stepper.Steps, 3);
  // Nothing fell through to the default Window owner.
  EXPECT_TRUE(Log.empty());
}

TEST(CommandGatewayWithoutRuntime, QueuesNothing) {
  std::vector<std::string> log;
  TRecorder window{"window", log};
  // A null port means no runtime: queuing calls return false and nothing is recorded.
  TCommandGateway gateway{nullptr, window};
  EXPECT_FALSE(gateway.TargetInfo(window));
  EXPECT_EQ(gateway.Outstanding(TCommandKind::TargetInfo), 0u);
}

}  // namespace
}  // namespace surpio::desk
