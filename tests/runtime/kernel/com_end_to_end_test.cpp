// The communication kernel end to end: the real operations drive the real
// protocol and serial driver plug-ins against the simulated device over a
// pseudo-terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/kernel/com_values.h"
#include "shared/base/address_value.h"
#include "tests/runtime/kernel/com_device_rig.h"
#include "tests/tools/devsim_process.h"
#include "tools/devsim/sim_live_values.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::TDeviceOptions;
using test::TDeviceRig;
using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

constexpr std::uint32_t kRam = 0x20000000;

Bytes Memory(TDeviceRig& rig, std::uint32_t address, std::size_t length) {
  return rig.Device().WithMemory([&](devsim::TSimMemory& m) { return *m.Read(address, length); });
}

int Count(const Texts& texts, const std::string& part) {
  return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) {
    return t.find(part) != std::string::npos;
  }));
}

TEST(ComEndToEnd, ConnectsReadsTheTargetAndMovesData) {
  TDeviceRig rig;
  ASSERT_TRUE(rig.StartAndConnect());
  shared::TTargetSystem target;
  rig.Thread->GetTargetSystem(0, target);
  EXPECT_EQ(target.Name, "Surpio Tesk");
  EXPECT_TRUE(target.TargetValid);
  EXPECT_NE(rig.Thread->GetFeatures(0) & 0x200, 0u);

  const Bytes data{1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(
      rig.Command(ccWrite, std::make_unique<TAddressDelayParams>(0, data, Bytes{}, kRam + 8, 0)));
  EXPECT_EQ(Memory(rig, kRam + 8, 6), data);
  ASSERT_TRUE(rig.Command(ccRead, std::make_unique<TAddressCountParams>(0, kRam + 8, 6)));
  EXPECT_EQ(rig.Thread->GetLastReadData(), data);

  // Only the low nibble of the first byte and the whole second byte change.
  ASSERT_TRUE(rig.Command(ccWrite, std::make_unique<TAddressDelayParams>(
                                       0, Bytes{0xFF, 0xEE}, Bytes{0x0F, 0xFF}, kRam + 8, 0)));
  EXPECT_EQ(Memory(rig, kRam + 8, 2), (Bytes{0x0F, 0xEE}));
  EXPECT_TRUE(rig.MessagesAt(1).empty());

  ASSERT_TRUE(rig.Command(ccDisconnect, std::make_unique<TComCommandParams>(0)));
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);
}

TEST(ComEndToEnd, LogsInWithTheHostsAnswer) {
  TDeviceOptions options;
  options.Device.LoginRequired = true;
  TDeviceRig rig(options);
  int requests = 0;
  rig.Thread->SetOnTargetLoginRequest([&](TComThread&, std::int32_t, const std::string& name,
                                          std::string& user, std::string& password, bool&) {
    ++requests;
    EXPECT_EQ(name, "Surpio Tesk");
    user = "kqs01";
    password = "tqm47";
  });
  ASSERT_TRUE(rig.StartAndConnect());
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(rig.Device().LoggedIn());
  ASSERT_TRUE(rig.Command(ccRead, std::make_unique<TAddressCountParams>(0, kRam, 4)));
}

// A periodic collection over two live variables of the fixture firmware:
// the worker keeps reading it and the values move.
TEST(ComEndToEnd, PeriodicReadsFollowLiveValues) {
  TDeviceOptions options;
  options.Firmware = std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/meter_dwarf4.elf";
  options.Device.TickMs = 5;
  TDeviceRig rig(options);
  const devsim::TSimVariable energy = rig.Firmware->Variable("../src/meter.c@lEnergyTotal");
  const devsim::TSimVariable power = rig.Firmware->Variable("sPhase[1].lPower");
  auto live = std::make_unique<devsim::TSimLiveValues>();
  live->Add(energy, 3);
  live->Add(power, -7);
  rig.Device().AddBehaviour(std::move(live));
  ASSERT_TRUE(rig.StartAndConnect());

  const int index = rig.Thread->AddReadCollection(kCollectionPeriodic, 0);
  for (const auto& v : {energy, power}) {
    rig.Thread->AddReadCollectionArea(index, shared::MakeAddress(v.Address, 0, 0),
                                      static_cast<std::int32_t>(v.ByteSize()), 4, false);
  }
  const auto value = [&](const devsim::TSimVariable& v) -> std::optional<std::int32_t> {
    TValues values;
    TTimeStamps stamps;
    bool changed = false;
    if (!rig.Thread->GetReadCollectionValues(index, shared::MakeAddress(v.Address, 0, 0), 4, 4,
                                             false, values, stamps, changed)) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(values[0][0] | values[0][1] << 8 | values[0][2] << 16 |
                                     values[0][3] << 24);
  };
  std::optional<std::int32_t> firstEnergy;
  std::optional<std::int32_t> firstPower;
  rig.WaitFor([&] {
    firstEnergy = value(energy);
    firstPower = value(power);
    return firstEnergy && firstPower;
  });
  rig.WaitFor([&] { return value(energy) > firstEnergy && value(power) < firstPower; });
  EXPECT_EQ((*value(energy) - *firstEnergy) % 3, 0);
  EXPECT_TRUE(rig.MessagesAt(1).empty());
}

TEST(ComEndToEnd, ResetsWithAWaitEntersTheBootLoaderAndTalksToTheTerminal) {
  TDeviceOptions options;
  options.ResetDelaySeconds = 1;
  options.Profile = [](TComProfile& p) { p.SetLogCommunication(true); };
  TDeviceRig rig(options);
  ASSERT_TRUE(rig.StartAndConnect());

  ASSERT_TRUE(rig.Command(ccReset, std::make_unique<TComCommandParams>(0)));
  EXPECT_EQ(rig.Device().Resets(), 1);
  const auto wait = std::find_if(rig.Events.Progress.begin(), rig.Events.Progress.end(),
                                 [](const auto& p) { return p.Kind == 7; });
  ASSERT_NE(wait, rig.Events.Progress.end());
  EXPECT_EQ(wait->Value, 10);
  EXPECT_EQ(std::count_if(rig.Events.Progress.begin(), rig.Events.Progress.end(),
                          [](const auto& p) { return p.Kind == 7 && p.State == 1; }),
            9);

  ASSERT_TRUE(rig.Command(ccResetToBoot, std::make_unique<TComCommandParams>(0)));
  EXPECT_TRUE(rig.Device().InBootLoader());
  shared::TTargetSystem target;
  rig.Thread->GetTargetSystem(0, target);
  EXPECT_EQ(target.Name, "STK Bootloader");
  ASSERT_TRUE(rig.Command(ccReset, std::make_unique<TComCommandParams>(0)));
  EXPECT_FALSE(rig.Device().InBootLoader());

  rig.Forget();
  rig.Thread->QueueCommand(ccTerminal, std::make_unique<TTextParams>(0, "hello"), false);
  rig.WaitFor([&] {
    return Count(rig.MessagesAt(3),
                 "Terminal query, received data: 5 bytes, data: 68 65 6C 6C 6F") > 0;
  });
  EXPECT_TRUE(rig.MessagesAt(1).empty());
}

// A wrong password: the worker logs in again at every pass, and each
// reconnect asks the host again; the refusal and the protocol's warning
// about it show once for each time the host was asked.
TEST(ComEndToEnd, ARefusedLogInIsReportedOnceAReconnectRound) {
  TDeviceOptions options;
  options.Device.LoginRequired = true;
  options.Profile = [](TComProfile& p) { p.SetReconnectCount(2); };
  TDeviceRig rig(options);
  int requests = 0;
  rig.Thread->SetOnTargetLoginRequest([&](TComThread&, std::int32_t, const std::string&,
                                          std::string& user, std::string& password, bool&) {
    ++requests;
    user = "kqs01";
    password = "wrong";
  });
  const auto refusals = [&] {
    return Count(rig.MessagesAt(1), "Kernel error: Could not login to target...");
  };
  rig.Thread->Start();
  rig.Thread->QueueCommand(ccConnect, std::make_unique<TComCommandParams>(0), false);
  rig.WaitFor([&] { return requests >= 4 && refusals() >= 4; });
  EXPECT_EQ(refusals(), requests);
  EXPECT_EQ(Count(rig.MessagesAt(2),
                  "Kestrova protocol says: Protocol error: Bad response while performing "
                  "\"login\" command!"),
            requests);
  EXPECT_GT(rig.Device().Requests(0xF3), static_cast<std::uint64_t>(2 * requests));
  EXPECT_NE(rig.Thread->GetConnectionStatus(0), csConnectionLost);
}

// Each fault of the line costs one try: the protocol says what went wrong
// once and the retry succeeds. A device that stays silent uses up the tries
// and the command fails with one message.
TEST(ComEndToEnd, FaultsAreRetriedAndReportedOnce) {
  TDeviceRig rig;
  ASSERT_TRUE(rig.StartAndConnect());
  for (const devsim::TFault fault :
       {devsim::TFault::Drop, devsim::TFault::FlipBit, devsim::TFault::WrongCode}) {
    SCOPED_TRACE(static_cast<int>(fault));
    rig.Forget();
    const std::uint64_t before = rig.Device().Requests(0xF1);
    rig.Device().ArmFault(fault, 1, 0xF1);
    ASSERT_TRUE(rig.Command(ccRead, std::make_unique<TAddressCountParams>(0, kRam, 4)));
    EXPECT_EQ(rig.Device().Requests(0xF1) - before, 2u);
    EXPECT_EQ(Count(rig.MessagesAt(2), "protocol says: Protocol error:"), 1);
    EXPECT_TRUE(rig.MessagesAt(1).empty());
  }

  rig.Forget();
  const std::uint64_t before = rig.Device().Requests(0xF1);
  rig.Device().SetSilence(devsim::TSilence{0xF1, before + 1, 0});
  EXPECT_FALSE(rig.Command(ccRead, std::make_unique<TAddressCountParams>(0, kRam, 4)));
  EXPECT_EQ(rig.Device().Requests(0xF1) - before, 3u);  // the profile's read retry count
  EXPECT_EQ(Count(rig.MessagesAt(2), "protocol says: Protocol error:"), 3);
  EXPECT_EQ(rig.MessagesAt(1),
            (Texts{"Kernel error: Data could not be read from address 0x20000000."}));

  rig.Device().SetSilence(std::nullopt);
  EXPECT_TRUE(rig.Command(ccRead, std::make_unique<TAddressCountParams>(0, kRam, 4)));
}

// The device as a program whose terminal a link names, so that the port
// stays the same when the program is killed and started again.
class TLinkedDevice {
 public:
  TLinkedDevice() {
    char folder[] = "/tmp/kernel_link_XXXXXX";
    if (::mkdtemp(folder) != nullptr) FFolder = folder;
    Link = FFolder + "/port";
  }
  ~TLinkedDevice() {
    FProcess.reset();
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder);
  }
  TLinkedDevice(const TLinkedDevice&) = delete;
  TLinkedDevice& operator=(const TLinkedDevice&) = delete;

  void Start() {
    FProcess.emplace(std::vector<std::string>{"--link", Link});
    ASSERT_FALSE(FProcess->ReadLine(5000).empty()) << "the device did not start";
  }
  // As a crash would: the link stays behind, naming a terminal that is gone.
  // The link is pointed at a name that never exists: the dead terminal's
  // number is soon another program's terminal, and the reconnect rounds
  // would talk to it.
  void Kill() {
    FProcess->Stop(SIGKILL);
    FProcess.reset();
    std::filesystem::remove(Link);
    std::filesystem::create_symlink(FFolder + "/gone", Link);
  }

  std::string Link;

 private:
  std::string FFolder;
  std::optional<devsim::test::TDevsimProcess> FProcess;
};

// A rig on the linked device that reconnects after every second failed check.
TDeviceOptions LinkedOptions(const TLinkedDevice& device) {
  TDeviceOptions options;
  options.Port = device.Link;
  options.Profile = [](TComProfile& p) { p.SetReconnectCount(1); };
  return options;
}

// Reconnect rounds that ran while the device was gone: each one's connect
// fails and the protocol says so.
int FailedConnects(const TDeviceRig& rig) { return Count(rig.MessagesAt(1), "Cannot connect"); }

TEST(ComEndToEndLostDevice, IsConnectedAgainWhenItComesBack) {
  TLinkedDevice device;
  ASSERT_NO_FATAL_FAILURE(device.Start());
  TDeviceRig rig(LinkedOptions(device));
  ASSERT_TRUE(rig.StartAndConnect());
  device.Kill();
  rig.WaitFor([&] { return FailedConnects(rig) >= 2; });
  EXPECT_TRUE(rig.Thread->GetConnectionLost(0));
  EXPECT_FALSE(rig.Thread->IsProtocolConnected());

  ASSERT_NO_FATAL_FAILURE(device.Start());
  rig.WaitFor(
      [&] { return !rig.Thread->GetConnectionLost(0) && rig.Thread->TargetInfoAccepted(); });
  EXPECT_TRUE(rig.Thread->IsProtocolConnected());
  EXPECT_TRUE(rig.Command(ccRead, std::make_unique<TAddressCountParams>(0, kRam, 4)));
}

// The host's disconnect after reconnect rounds closed the line: it ends the
// connection at once, and the device coming back is not connected until the
// host asks.
TEST(ComEndToEndLostDevice, StaysDisconnectedAfterTheHostsDisconnect) {
  TLinkedDevice device;
  ASSERT_NO_FATAL_FAILURE(device.Start());
  TDeviceRig rig(LinkedOptions(device));
  ASSERT_TRUE(rig.StartAndConnect());
  device.Kill();
  rig.WaitFor([&] { return FailedConnects(rig) >= 2; });

  ASSERT_TRUE(rig.Command(ccDisconnect, std::make_unique<TComCommandParams>(0)));
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);
  EXPECT_FALSE(rig.Thread->IsProtocolConnected());

  ASSERT_NO_FATAL_FAILURE(device.Start());
  const int failed = FailedConnects(rig);
  const std::int32_t passes = rig.Thread->GetConnectionFRC();
  rig.WaitFor([&] { return rig.Thread->GetConnectionFRC() >= passes + 5; });
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csDisconnected);
  EXPECT_FALSE(rig.Thread->IsProtocolConnected());
  EXPECT_EQ(FailedConnects(rig), failed);

  ASSERT_TRUE(rig.Command(ccConnect, std::make_unique<TComCommandParams>(0)));
  EXPECT_TRUE(rig.Command(ccRead, std::make_unique<TAddressCountParams>(0, kRam, 4)));
}

}  // namespace
}  // namespace surpio::runtime
