// A running worker with the real operations over a device that stops
// answering: the reconnect check keeps trying, the host's disconnect ends
// the connection whatever the reconnects left behind, and a refused log-in
// is reported once a reconnect round however often the worker retries it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "shared/base/address_value.h"
#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::TOpsRig;

constexpr std::uint32_t kArea = 0x20000100;

// A connected rig whose idle passes read one area, so every pass talks to
// the device; reconnects after every second failed check.
void ConnectReading(TOpsRig& rig) {
  rig.SetProfile([](TComProfile& p) { p.SetReconnectCount(1); });
  rig.Connect();
  const int index = rig.Thread->AddReadCollection(kCollectionPeriodic, 0);
  rig.Thread->AddReadCollectionArea(index, shared::MakeAddress(kArea, 0, 0), 4, 4, false);
}

// Calls of exactly this name since the last Forget.
int Exactly(const TOpsRig& rig, const std::string& name) {
  int n = 0;
  for (const std::string& call : rig.Calls()) n += call == name ? 1 : 0;
  return n;
}

class WorkerLostDevice : public ::testing::TestWithParam<int> {};

// The device goes; after the wanted number of reconnect rounds (each one's
// disconnect closes the line, its connect fails) the host disconnects.
TEST_P(WorkerLostDevice, TheHostsDisconnectEndsTheConnectionAndNothingReconnects) {
  const int rounds = GetParam();
  TOpsRig rig;
  ConnectReading(rig);
  std::atomic<int> failedConnects{0};
  std::atomic<bool> queued{false};
  rig.Target.During = [&](const std::string& call) {
    if (!rig.Target.Unplugged.load() || queued.load()) return;
    if (call == "Connect") failedConnects.fetch_add(1);
    // Queued inside the call, so the next pass takes it: exactly this many rounds ran.
    const bool due = rounds == 0 ? call.rfind("DataRead", 0) == 0
                                 : call == "Connect" && failedConnects.load() == rounds;
    if (due) {
      queued.store(true);
      rig.Thread->QueueCommand(ccDisconnect, std::make_unique<TComCommandParams>(0), false);
    }
  };
  TComConnectionStatus atEvent = csConnecting;
  rig.Thread->SetOnCommand([&](TComThread& thread, std::int32_t id, TComCommandCode code, bool ok) {
    rig.Events.Commands.push_back({id, code, ok});
    if (code == ccDisconnect) atEvent = thread.GetConnectionStatus(0);
  });
  rig.Target.Unplugged.store(true);
  rig.Thread->Start();
  ASSERT_TRUE(test::PumpUntil(rig.HandOver,
                              [&] { return rig.Events.LastCommand(ccDisconnect) != nullptr; }));

  ASSERT_TRUE(rig.Events.LastCommand(ccDisconnect)->Success);
  EXPECT_EQ(atEvent, csDisconnected);  // in the pass that took the command
  EXPECT_EQ(failedConnects.load(), rounds);
  EXPECT_FALSE(rig.Target.PortOpen());
  EXPECT_FALSE(rig.Thread->IsSystemConnected(0));
  EXPECT_FALSE(rig.Thread->GetConnectionLost(0));

  // The device comes back: idle passes follow, and none of them connects.
  const int connects = Exactly(rig, "Connect");
  rig.Target.Unplugged.store(false);
  const int idle = rig.Log.Count("sleep 100");
  ASSERT_TRUE(
      test::PumpUntil(rig.HandOver, [&] { return rig.Log.Count("sleep 100") >= idle + 5; }));
  EXPECT_EQ(Exactly(rig, "Connect"), connects);
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);

  rig.Thread->QueueCommand(ccConnect, std::make_unique<TComCommandParams>(0), false);
  ASSERT_TRUE(
      test::PumpUntil(rig.HandOver, [&] { return rig.Events.LastCommand(ccConnect) != nullptr; }));
  EXPECT_TRUE(rig.Events.LastCommand(ccConnect)->Success);
  EXPECT_TRUE(rig.Target.PortOpen());
  EXPECT_TRUE(rig.Thread->TargetInfoAccepted());
}

INSTANTIATE_TEST_SUITE_P(ReconnectRounds, WorkerLostDevice, ::testing::Values(0, 1, 5));

// Without the host's disconnect a lost device that comes back is connected
// again by the reconnect check.
TEST(WorkerLostDevice, ADeviceThatComesBackIsReconnected) {
  TOpsRig rig;
  ConnectReading(rig);
  rig.Target.Unplugged.store(true);
  rig.Thread->Start();
  ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] { return Exactly(rig, "Connect") >= 3; }));
  EXPECT_TRUE(rig.Thread->IsSystemConnected(0));
  EXPECT_TRUE(rig.Thread->GetConnectionLost(0));
  rig.Target.Unplugged.store(false);
  ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] {
    return !rig.Thread->GetConnectionLost(0) && rig.Thread->TargetInfoAccepted();
  }));
  EXPECT_TRUE(rig.Target.PortOpen());
  EXPECT_NE(rig.Thread->GetConnectionStatus(0), csConnectionLost);
}

// A wrong password: every pass reads the target information again and logs
// in again, and every reconnect asks the host again. Between two connects
// (one round) the refusal and the protocol's warning show once.
TEST(WorkerLogIn, ARefusedLogInIsReportedOnceAReconnectRound) {
  TOpsRig rig;
  rig.SetProfile([](TComProfile& p) { p.SetReconnectCount(3); });
  rig.Target.Reported.Features |= 0x100;
  rig.Thread->SetOnTargetLoginRequest([](TComThread&, std::int32_t, const std::string&,
                                         std::string& user, std::string& password, bool&) {
    user = "admin";
    password = "wrong";
  });
  // Messages join the call log: the worker waits for each hand-over, so
  // the order is the order of events.
  rig.Thread->SetOnMessage([&](std::uint8_t level, const std::string& text) {
    rig.Log.Add("message " + std::to_string(level) + " " + text);
  });
  rig.Ops->Reopen(0);
  rig.Thread->Start();
  rig.Thread->QueueCommand(ccConnect, std::make_unique<TComCommandParams>(0), false);
  ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] { return Exactly(rig, "Connect") >= 5; }));
  rig.Thread->Shutdown();
  EXPECT_NE(rig.Thread->GetConnectionStatus(0), csConnectionLost);

  // Whole rounds only: the last one may have been cut by the shutdown.
  struct TRound {
    int Logins = 0;
    int Refusals = 0;
    int Warnings = 0;
  };
  std::vector<TRound> complete;
  std::vector<TRound> rounds;
  for (const std::string& entry : rig.Log.Entries()) {
    if (entry == "Connect") {
      complete = rounds;
      rounds.emplace_back();
      continue;
    }
    if (rounds.empty()) continue;
    if (entry.rfind("Login ", 0) == 0) ++rounds.back().Logins;
    if (entry == "message 1 Kernel error: Could not login to target...") ++rounds.back().Refusals;
    if (entry.rfind("message 2 ", 0) == 0 &&
        entry.find("protocol says: Protocol error: Bad response") != std::string::npos) {
      ++rounds.back().Warnings;
    }
  }
  ASSERT_GE(complete.size(), 4u);
  for (std::size_t i = 0; i < complete.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(complete[i].Logins, 2);  // the worker kept retrying
    EXPECT_EQ(complete[i].Refusals, 1);
    EXPECT_EQ(complete[i].Warnings, 1);
  }
}

}  // namespace
}  // namespace surpio::runtime
