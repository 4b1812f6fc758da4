// Protocol attachment and connection: what the profile names is attached and
// configured, connects and disconnects run their plug-in calls only when
// they must, and a missing protocol is reported and never traps the target.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::TOpsRig;
using Calls = std::vector<std::string>;

TEST(ComConnection, ReopenAttachesWhatTheProfileNamesAndConnectConfiguresIt) {
  TOpsRig rig;
  EXPECT_EQ(rig.Ops->Connection().GetProtocolName(), "Fake protocol");
  rig.Ops->Reopen(0);
  // Not connected before: nothing is connected now.
  EXPECT_EQ(rig.Calls(), (Calls{"Open", "SetDriver /plugins/libdriver.so",
                                "DriverPropLoad <d>1</d>", "OpenDriver"}));
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);
  rig.Forget();

  ASSERT_TRUE(rig.Ops->DoConnect(0, true));
  const Calls calls = rig.Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 4),
            (Calls{"PropLoad <p>1</p>", "DriverPropLoad <d>1</d>", "Connect", "Info"}));
  EXPECT_TRUE(rig.Thread->IsSystemConnected(0));
  EXPECT_TRUE(rig.Thread->TargetInfoAccepted());
  EXPECT_EQ(rig.Record().Name, "Device");
}

TEST(ComConnection, AMissingProtocolIsReportedAndLeavesTheTargetDisconnected) {
  TOpsRig rig;
  rig.SetProfile([](TComProfile& p) { p.Protocols()[0].SetId("_gone_"); });
  rig.Ops->Reopen(0);
  EXPECT_EQ(rig.Thread->Protocol(), nullptr);
  EXPECT_FALSE(rig.Ops->DoConnect(0, true));
  EXPECT_EQ(rig.MessagesAt(1),
            (Calls{"Kernel error: No protocol assigned for project's communication thread!"}));
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);
}

// A reopen onto a profile whose protocol is missing keeps the target marked
// connected with its connection lost; the host's disconnect must still end it.
TEST(ComConnection, ATargetWithoutProtocolCanBeDisconnected) {
  TOpsRig rig;
  rig.Connect();
  rig.SetProfile([](TComProfile& p) { p.Protocols()[0].SetId("_gone_"); });
  rig.Ops->Reopen(0);
  EXPECT_EQ(rig.Count("Disconnect"), 1);
  EXPECT_EQ(rig.Count("Close"), 1);
  EXPECT_TRUE(rig.Thread->IsSystemConnected(0));
  EXPECT_TRUE(rig.Thread->GetConnectionLost(0));

  EXPECT_TRUE(rig.Ops->DoDisconnect(0, true));
  EXPECT_FALSE(rig.Thread->IsSystemConnected(0));
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);
}

// The host's disconnect always lets the target go and leaves the line
// closed, whatever a lost connection left behind or the plug-in answers.
struct HostDisconnectCase {
  const char* Name;
  std::function<void(TOpsRig&)> Setup;
  Calls Expected;  // plug-in calls of the disconnect
};

class ComConnectionHostDisconnect : public ::testing::TestWithParam<HostDisconnectCase> {};

TEST_P(ComConnectionHostDisconnect, EndsTheConnectionAndTheNextConnectWorks) {
  TOpsRig rig;
  rig.Connect();
  GetParam().Setup(rig);
  rig.Forget();
  EXPECT_TRUE(rig.Ops->DoDisconnect(0, true));
  EXPECT_EQ(rig.Calls(), GetParam().Expected);
  EXPECT_FALSE(rig.Thread->IsSystemConnected(0));
  EXPECT_FALSE(rig.Thread->GetConnectionLost(0));
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);
  EXPECT_FALSE(rig.Target.PortOpen());
  EXPECT_FALSE(rig.Thread->IsProtocolConnected());

  rig.Target.Unplugged.store(false);
  ASSERT_TRUE(rig.Ops->DoConnect(0, true));
  EXPECT_TRUE(rig.Target.PortOpen());
  EXPECT_TRUE(rig.Thread->TargetInfoAccepted());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ComConnectionHostDisconnect,
    ::testing::Values(HostDisconnectCase{"LineOpen", [](TOpsRig&) {}, Calls{"Disconnect"}},
                      // A reconnect's disconnect closed the line and its connect failed.
                      HostDisconnectCase{"LineClosedByAReconnect",
                                         [](TOpsRig& rig) {
                                           rig.Target.Unplugged.store(true);
                                           rig.Thread->Reconnect(0);
                                           ASSERT_TRUE(rig.Thread->GetConnectionLost(0));
                                         },
                                         Calls{}},
                      // The plug-in refuses and keeps its line: its instance goes with it.
                      HostDisconnectCase{
                          "PluginKeepsTheLine",
                          [](TOpsRig& rig) { rig.Target.FailNext("Disconnect"); },
                          Calls{"Disconnect", "Close", "Open", "SetDriver /plugins/libdriver.so",
                                "DriverPropLoad <d>1</d>"}}),
    [](const auto& info) { return info.param.Name; });

TEST(ComConnection, ASubsystemConnectsWithoutAPluginCallWhileSystemZeroIsConnected) {
  TOpsRig rig;
  rig.Connect();
  ASSERT_FALSE(rig.Thread->IsSystemConnected(2));  // as the worker asks first
  ASSERT_TRUE(rig.Ops->DoConnect(2, true));
  EXPECT_EQ(rig.Count("Connect"), 0);
  EXPECT_TRUE(rig.Thread->IsSystemConnected(2));
  // A queued disconnect of system 0 ends every system.
  ASSERT_TRUE(rig.Ops->DoDisconnect(0, true));
  EXPECT_EQ(rig.Count("Disconnect"), 1);
  EXPECT_FALSE(rig.Thread->IsSystemConnected(2));
}

}  // namespace
}  // namespace surpio::runtime
