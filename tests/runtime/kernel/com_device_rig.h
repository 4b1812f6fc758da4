#pragma once
// A communication thread with the real operations, the real protocol, serial
// driver and codec plug-ins (loaded from the build's bin folder) and the
// simulated device behind a pseudo-terminal (in-process, or any port the
// test names). The test's thread is the host.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/kernel/com_plugin_lists.h"
#include "runtime/kernel/com_worker_operations.h"
#include "runtime/kernel/plugin_list.h"
#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/plugin_host/plugin_driver.h"
#include "shared/plugin_host/plugin_protocol.h"
#include "tests/runtime/kernel/com_thread_harness.h"
#include "tools/devsim/sim_firmware.h"
#include "tools/devsim/sim_server.h"

namespace surpio::runtime::test {

struct TDeviceOptions {
  devsim::TSimConfig Device;
  // A firmware ELF the device's memory and debug information come from.
  std::string Firmware;
  // Index of the driver's speed table (12: 115200 baud).
  int BaudIndex = 12;
  int ReadTimeoutMs = 300;
  int ResetDelaySeconds = 0;
  int MaxMessageSize = 250;
  std::string ProjectFolder;
  std::function<void(TComProfile&)> Profile = [](TComProfile&) {};
  // The port the driver opens; empty: an in-process device's terminal
  // (without a port named here the rig runs none).
  std::string Port;
};

// An active profile that names the protocol and the driver plug-in with
// settings for a simulated device's line on port (CRC start 0x8000, short
// error delay), shaped further by options.Profile.
inline std::unique_ptr<TComProfile> DeviceProfile(const TDeviceOptions& options,
                                                  const std::string& protocolId,
                                                  const std::string& driverId,
                                                  const std::string& port) {
  auto profile = std::make_unique<TComProfile>();
  profile->SetActive(true);
  profile->SetReadRetryCount(3);
  profile->SetWriteRetryCount(3);
  profile->Protocols().AddConfig(
      "protocol", protocolId,
      "<kestrova_protocol_settings><crc_polynomial>4129</crc_polynomial>"
      "<crc_start>32768</crc_start><error_delay>20</error_delay><max_msg_size>" +
          std::to_string(options.MaxMessageSize) + "</max_msg_size></kestrova_protocol_settings>");
  profile->Protocols().SetActiveIndex(0);
  profile->Drivers().AddConfig(
      "driver", driverId,
      "<serial_driver_configuration><port>" + port + "</port><baud_rate>" +
          std::to_string(options.BaudIndex) + "</baud_rate><read_timeout>" +
          std::to_string(options.ReadTimeoutMs) +
          "</read_timeout><inter_byte_timeout>1</inter_byte_timeout><reset_delay>" +
          std::to_string(options.ResetDelaySeconds) + "</reset_delay></serial_driver_configuration>");
  profile->Drivers().SetActiveIndex(0);
  options.Profile(*profile);
  return profile;
}

class TDeviceRig {
 public:
  explicit TDeviceRig(TDeviceOptions options = {}) : FOptions(std::move(options)) {
    devsim::TSimConfig config = FOptions.Device;
    if (!FOptions.Firmware.empty()) {
      Firmware.emplace(FOptions.Firmware);
      config.Memory = Firmware->Memory();
      config.DebugInfoBlob = Firmware->DebugInfoBlob();
    }
    if (FOptions.Port.empty()) {
      Server = std::make_unique<devsim::TSimServer>(config);
      Server->Start();
    }
    const std::string bin = SURPIO_BIN_DIR;
    EXPECT_GE(Protocols.Add(bin + "/libprtkqs.so"), 0) << Protocols.LastAddError();
    EXPECT_GE(Drivers.Add(bin + "/libttydriver.so"), 0) << Drivers.LastAddError();
    EXPECT_GE(Codecs.Add(bin + "/libappcodeckq_kqf.so"), 0) << Codecs.LastAddError();
    Thread = std::make_unique<TComThread>("thread0", HandOver);
    Thread->SetOperations(std::make_unique<TComWorkerOperations>(*Thread, Lookup));
    Thread->SetProjectDirectory(FOptions.ProjectFolder);
    Thread->SetTargetAppCodecId(0, CodecId());
    Events.Hook(*Thread);
    ApplyProfile();
  }

  ~TDeviceRig() {
    Thread->Shutdown();
    if (Server) Server->Stop();
  }

  TDeviceRig(const TDeviceRig&) = delete;
  TDeviceRig& operator=(const TDeviceRig&) = delete;

  [[nodiscard]] std::string CodecId() const {
    return Codecs.Count() > 0 ? Codecs[0].Plugin()->GetCachedId() : std::string();
  }
  [[nodiscard]] const plugin_host::TPluginAppCodec& Codec() const {
    return static_cast<const plugin_host::TPluginAppCodec&>(*Codecs[0].Plugin());
  }
  [[nodiscard]] devsim::TSimDevice& Device() { return Server->Device(); }

  // The profile of system 0 for the rig's device; a reopen follows.
  void ApplyProfile() {
    TComProfiles list;
    list.Add(DeviceProfile(FOptions, Protocols[0].Plugin()->GetCachedId(),
                           Drivers[0].Plugin()->GetCachedId(),
                           Server ? Server->SlavePath() : FOptions.Port));
    Thread->SetComProfiles(0, list);
  }

  // Starts the worker and connects; the connect's result.
  bool StartAndConnect() {
    Thread->Start();
    return Command(TComCommandCode::ccConnect, std::make_unique<TComCommandParams>(0));
  }

  // Queues a command and runs hand-overs until its completion event (a
  // failure of the test after limit); its result.
  bool Command(TComCommandCode code, std::unique_ptr<TComCommandParams> params,
               std::chrono::seconds limit = kWaitLimit) {
    const int before = Events.CountCommands(code);
    Thread->QueueCommand(code, std::move(params), false);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Events.CountCommands(code) == before) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "no completion of command " << static_cast<int>(code);
        return false;
      }
      HandOver.WaitAndRunPending(std::chrono::milliseconds(2));
    }
    const TEventRecorder::TCommand* last = Events.LastCommand(code);
    return last != nullptr && last->Success;
  }

  template <class Done>
  void WaitFor(Done&& done) {
    ASSERT_TRUE(PumpUntil(HandOver, std::forward<Done>(done))) << "timed out";
  }

  [[nodiscard]] std::vector<std::string> MessagesAt(std::uint8_t level) const {
    std::vector<std::string> texts;
    for (const auto& message : Events.Messages) {
      if (message.Level == level) texts.push_back(message.Text);
    }
    return texts;
  }
  void Forget() {
    Events.Commands.clear();
    Events.Messages.clear();
    Events.Progress.clear();
  }

  // Declared in the order they must come up; they go in reverse.
  std::unique_ptr<devsim::TSimServer> Server;
  std::optional<devsim::TSimFirmware> Firmware;
  TPluginList Protocols{&plugin_host::CreatePlugin<plugin_host::TPluginProtocol>, true};
  TPluginList Drivers{&plugin_host::CreatePlugin<plugin_host::TPluginDriver>, true};
  TPluginList Codecs{&plugin_host::CreatePlugin<plugin_host::TPluginAppCodec>, true};
  TComPluginLists Lookup{&Protocols, &Drivers, &Codecs};
  THostHandOver HandOver;
  TEventRecorder Events;
  std::unique_ptr<TComThread> Thread;

 private:
  TDeviceOptions FOptions;
};

}  // namespace surpio::runtime::test
