// A running worker with the real operations over a device that stops
// answering: the reconnect check keeps trying, and the host's disconnect ends
// the connection whatever the reconnects left behind.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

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

}  // namespace
}  // namespace surpio::runtime
