// A project against the simulated device running the firmware model: the
// items resolve their symbols through the real loader plug-in reading the
// model's ELF file, a running communication thread reads and writes their
// collections, and the values arrive converted. The worker reaches the
// device's memory directly (TMemoryOperations below) in place of the
// protocol and driver plug-ins.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project_fakes.h"
#include "runtime/kernel/com_operations.h"
#include "runtime/kernel/plugin_list.h"
#include "runtime/model/project.h"
#include "shared/plugin_host/plugin_debug_info.h"
#include "tests/runtime/kernel/debug_info_harness.h"
#include "tools/devsim/sim_device.h"
#include "tools/devsim/sim_firmware.h"
#include "tools/devsim/sim_memory.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using Bytes = std::vector<std::uint8_t>;

// The firmware model's file, fixed by the build; the fixture reads variable locations from it and
// the project loads its debug information from it.
const std::string kModel = SURPIO_FIRMWARE_MODEL;

// The worker's transfers straight into the device's memory: collection reads
// fill every area, writes merge under their mask, everything else succeeds.
class TMemoryOperations final : public TComOperations {
 public:
  // Only references are kept. The device outlives the thread that owns these operations because
  // the fixture declares it earlier, so it is destroyed later.
  TMemoryOperations(TComThread& thread, devsim::TSimDevice& device)
      : FThread(thread), FDevice(device) {}

  // A connection needs no transfer here: the system is marked connected and the call succeeds.
  bool DoConnect(std::int32_t systemId, bool fromQueue) override {
    FThread.MarkConnected(systemId, fromQueue);
    return true;
  }
  bool DoDisconnect(std::int32_t systemId, bool fromQueue) override {
    FThread.MarkDisconnected(systemId, fromQueue);
    return true;
  }
  void Reopen(std::int32_t) override {}
  // Every system gets a fixed name and is marked as read and valid. System 0 also gets the
  // thread's accepted flags, so the project sees a present target without any protocol exchange.
  bool ReadTargetInfo(std::int32_t systemId, bool) override {
    if (systemId == 0) {
      FThread.SetTargetInfoAccepted(true);
      FThread.SetTargetNameOk(true);
    }
    FThread.WithTarget(systemId, [](TTargetSystem& target) {
      target.Name = "Surpio Tesk EA3";
      target.TargetInfoRead = true;
      target.TargetValid = true;
    });
    return true;
  }
  // Terminal exchange is not served and always reports failure.
  bool TerminalExchange(std::int32_t, const TTextParams*) override { return false; }

  // Periodic and history collections are read on each step. The result is true only when some area
  // stored a block.
  bool PeriodicReadStep() override {
    return ReadCollections([](const TComCollection& c) {
      return c.Mode() == kCollectionPeriodic || c.Mode() == kCollectionHistory;
    });
  }
  // Writes the next pending write collection that has at least one area.
  bool PeriodicWrite() override {
    return WriteCollection([](const TComCollection& c) { return c.Pending() && c.Count() > 0; });
  }
  bool DoDownload(const TDataPathParams&) override { return true; }
  // Reads params.Value bytes at params.Address. If the simulated memory cannot serve the range,
  // nothing is stored and the read fails.
  bool DoRead(const TAddressCountParams& params) override {
    const auto bytes = Memory(params.Address, static_cast<std::size_t>(params.Value));
    if (bytes) FThread.SetLastReadBlock(*bytes);
    return bytes.has_value();
  }
  // Like the kernel's, it reports the end of the read (a hand-over) after
  // storing and before its command completes.
  bool ReadCollection(const TTextParams& params) override {
    // The collection is picked by the id in params.Text. The progress report goes out even when
    // nothing was stored.
    const bool ok =
        ReadCollections([&](const TComCollection& c) { return c.Id() == params.Text; });
    FThread.FireProgress("Reading data collection...", 5, 2, 0, "");
    return ok;
  }
  bool DoResetToBoot(std::int32_t) override { return true; }
  bool DoReset(std::int32_t) override { return true; }
  // Read-modify-write: the device's current bytes are read first, so bits outside the mask
  // survive. For example, byte 0xA5 with data 0x00 under mask 0x01 gives (0xA5 & 0xFE) | 0 = 0xA4,
  // which clears only bit 0. An empty mask counts as 0xFF and writes whole bytes. A non-empty mask
  // is indexed per data byte.
  bool DoWrite(const TAddressParams& params, bool) override {
    auto bytes = Memory(params.Address, params.Data.size());
    if (!bytes) return false;
    for (std::size_t k = 0; k < bytes->size(); ++k) {
      const std::uint8_t mask = params.Mask.empty() ? 0xFF : params.Mask[k];
      (*bytes)[k] = static_cast<std::uint8_t>(((*bytes)[k] & ~mask) | (params.Data[k] & mask));
    }
    return FDevice.WithMemory([&](devsim::TSimMemory& m) { return m.Write(params.Address, *bytes); });
  }
  // The id-selected write goes through the same private helper as the periodic write.
  bool WriteCollection(const TTextParams& params) override {
    return WriteCollection([&](const TComCollection& c) { return c.Id() == params.Text; });
  }
  bool DoUpload(const TAddressRangeParams&) override { return true; }
  void UploadDebugInfo(std::int32_t) override {}

 private:
  // Reads through the device's memory accessor and yields nothing when the range cannot be read.
  std::optional<Bytes> Memory(std::uint32_t address, std::size_t length) {
    return FDevice.WithMemory([&](devsim::TSimMemory& m) { return m.Read(address, length); });
  }

  // Every area of each selected collection is read from memory and stored. StoreBlock gets false
  // as its second argument only for history collections.
  template <class Select>
  bool ReadCollections(Select&& select) {
    bool stored = false;
    FThread.WithReadCollections([&](TComCollections& collections) {
      for (int i = 0; i < collections.Count(); ++i) {
        TComCollection& collection = *collections.At(i);
        if (!select(collection)) continue;
        for (int k = 0; k < collection.Count(); ++k) {
          TComCollectionItem& area = collection.Item(k);
          const auto bytes = Memory(area.Address(), static_cast<std::size_t>(area.Size()));
          // StoreBlock is called before the `|| stored` test, so it still runs for later areas
          // after an earlier one has already stored.
          if (bytes) stored = area.StoreBlock(*bytes, collection.Mode() != kCollectionHistory) || stored;
        }
      }
    });
    return stored;
  }

  template <class Select>
  bool WriteCollection(Select&& select) {
    // The thread hands over at most one job matching the selector; without one the write reports
    // failure.
    const std::optional<TComWriteJob> job = FThread.TakeWriteCollection(select);
    if (!job) return false;
    return FDevice.WithMemory([&](devsim::TSimMemory& m) {
      bool ok = true;
      // Each area is written even after a failed one, and any failure makes the whole result
      // false.
      for (const TComWriteArea& area : job->Areas) ok = m.Write(area.Address, area.Data) && ok;
      return ok;
    });
  }

  TComThread& FThread;
  devsim::TSimDevice& FDevice;
};

// Builds the device from the model's memory and presets the values the tests expect. It then wires
// the memory operations, the loader plug-in and a project with one active profile, and starts the
// worker and connects.
class ProjectOnDevice : public ::testing::Test {
 protected:
  ProjectOnDevice() {
    devsim::TSimConfig config;
    config.Memory = Firmware.Memory();
    // With a zero tick the device's values change only through the test's own Set calls.
    config.TickMs = 0;
    Device = std::make_unique<devsim::TSimDevice>(config);
    Set("../src/meas.c@sPhase[0].lPower", -1234);
    // 2305 is the raw value; with multiplier 0.1 and offset -30 the item shows 230.5 - 30 = 200.5.
    Set("../src/meas.c@sMeas.iV1", 2305);
    Set("../src/meas.c@sFlags.bErrDC_Overload:1", 1);
    // Element k of the array gets 100 + k, so elements 0 and 59 hold 100 and 159.
    for (std::uint32_t k = 0; k < 60; ++k) Set("../src/meas.c@sInCheck[1].awCSamples", 100 + k, k);

    // The operations must be in place before the thread starts further down.
    auto ops = std::make_unique<TMemoryOperations>(*Thread, *Device);
    Thread->SetOperations(std::move(ops));
    // The loader plug-in has to be listed before LoadDebugInfo, which resolves the model's symbols
    // through it.
    EXPECT_EQ(Loaders.Add(test::kLoaderLibrary), 0);
    Environment.Thread = Thread.get();
    Environment.Loaders = &Loaders;
    Project = std::make_unique<TProject>(&Environment);
    Project->SetGroup(&Group);
    Project->AddProfile();
    Project->ComProfiles()[0].SetActive(true);
    Project->UpdateComThread(true);
    EXPECT_TRUE(Project->LoadDebugInfo(kModel));
    // The worker starts only after its operations, the profile and the debug information are set.
    // The connect request follows, and the tests wait on it.
    Thread->Start();
    Project->CmdConnect();
  }
  // The project is released while its thread still runs, and only then is the worker shut down.
  ~ProjectOnDevice() override {
    Project.reset();
    Thread->Shutdown();
  }

  // Writes value into element index of the symbol's variable, at the location the model's file
  // gives for it.
  void Set(const std::string& symbol, std::int64_t value, std::uint32_t index = 0) {
    const devsim::TSimVariable variable = Firmware.Variable(symbol);
    Device->WithMemory([&](devsim::TSimMemory& m) { variable.Set(m, value, index); });
  }
  [[nodiscard]] std::int64_t Get(const std::string& symbol, std::uint32_t index = 0) {
    const devsim::TSimVariable variable = Firmware.Variable(symbol);
    return Device->WithMemory([&](devsim::TSimMemory& m) { return variable.Get(m, index); });
  }

  // The item joins the list before it is configured, and the symbol is set before the bounds. That
  // way GetTypeMinimum and GetTypeMaximum see the resolved type, not the i32 placeholder.
  TDataItem& Add(TDataItemList& list, const std::string& symbol, TItemUsage usage,
                 double multiplier = 1.0, std::int32_t count = 1,
                 TItemFormat format = ifDec) {
    auto item = std::make_unique<TDataItem>();
    TDataItem& added = *item;
    list.AddItem(std::move(item));
    added.SetUsage(usage);
    added.SetDataType(idtI32);  // the resolved type replaces it
    added.SetCount(count);
    added.SetFormat(format);
    added.SetMultiplier(multiplier);
    added.SetFullSymbol(symbol);
    // A parameter is clamped into its bounds: the resolved type's whole range.
    added.SetMinimumNumber(added.GetTypeMinimum());
    added.SetMaximumNumber(added.GetTypeMaximum());
    return added;
  }

  // Runs the host's side (hand-overs, then the periodic step) until done.
  template <class Done>
  void Run(Done&& done) {
    // A fatal assertion inside this helper returns only from Run, so the calling test goes on
    // after a timeout.
    const auto limit = std::chrono::steady_clock::now() + test::kWaitLimit;
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), limit) << "timed out";
      // Each pass waits up to 2 ms for hand-overs from the worker, then runs the project's
      // periodic step.
      HandOver.WaitAndRunPending(std::chrono::milliseconds(2));
      Project->RunPeriodic();
    }
  }

  // The firmware is initialized first because the constructor body builds the device from its
  // memory.
  devsim::TSimFirmware Firmware{kModel};
  std::unique_ptr<devsim::TSimDevice> Device;
  test::TCallLog Log;
  THostHandOver HandOver;
  test::TFakeClock Clock{Log};
  // The thread takes the hand-over and clock declared above it, so those are constructed before
  // it.
  std::unique_ptr<TComThread> Thread = std::make_unique<TComThread>("thread0", HandOver, Clock);
  TPluginList Loaders{&plugin_host::CreatePlugin<plugin_host::TPluginDebugInfo>, true};
  test::TFakeEnvironment Environment;
  test::TFakeGroup Group;
  std::unique_ptr<TProject> Project;
};

TEST_F(ProjectOnDevice, PeriodicValuesArriveConverted) {
  TDataItemList& list = Project->AddDataItems(std::make_unique<TDataItemList>());
  // Raw -1234 times 0.01 with two digits shows as "-12.34".
  TDataItem& power = Add(list, "../src/meas.c@sPhase[0].lPower", iuValue, 0.01);
  power.SetDigits(2);
  TDataItem& voltage = Add(list, "../src/meas.c@sMeas.iV1", iuValue, 0.1);
  voltage.SetOffset(-30);
  TDataItem& overload = Add(list, "../src/meas.c@sFlags.bErrDC_Overload:1", iuValue);
  TDataItem& impulses = Add(list, "../src/meas.c@sFlags.bErrImpulsesL1:1", iuValue);
  // A count of 60 covers the 60 preset samples.
  TDataItem& samples = Add(list, "../src/meas.c@sInCheck[1].awCSamples", iuValue, 1.0, 60);
  TDataItem& version = Add(list, "../src/system.c@sDevice.acFWVersion", iuValue, 1.0, 16, ifAscii);
  for (const TDataItem& item : list) ASSERT_TRUE(item.GetSymbolExists()) << item.GetFullSymbol();
  EXPECT_EQ(overload.GetDataType(), idtBitField);
  EXPECT_EQ(samples.GetDataType(), idtU16);
  // Collections are built only after every item's symbol is resolved.
  Project->BuildCollections();

  // No read is triggered: a default list is read by the periodic step.
  Run([&] { return list.GetDataReceived(); });
  EXPECT_EQ(power.GetValueAsInt(), -1234);
  EXPECT_EQ(power.GetValueAsText(), "-12.34");
  EXPECT_EQ(voltage.GetValueAsText(), "200.5");
  EXPECT_EQ(overload.GetValueAsInt(), 1);
  EXPECT_EQ(impulses.GetValueAsInt(), 0);
  EXPECT_EQ(samples.GetValuesAsInt(0), 100);
  EXPECT_EQ(samples.GetValuesAsInt(59), 159);
  EXPECT_EQ(version.GetAllValuesAsText(), "STKEA30020B1");

  // A change on the device reaches the item and the group.
  const std::size_t updates = Group.ItemUpdates.size();
  Set("../src/meas.c@sPhase[0].lPower", 4321);
  Run([&] { return power.GetValueAsInt() == 4321; });
  // The changed value must also have raised at least one more item update in the group.
  EXPECT_GT(Group.ItemUpdates.size(), updates);
}

TEST_F(ProjectOnDevice, AnOnDemandListReadsWhenAsked) {
  TDataItemList& list = Project->AddDataItems(std::make_unique<TDataItemList>());
  // An on-demand list is not read by the periodic step; the check after connecting relies on this.
  list.SetReadMode(kReadModeOnDemand);
  TDataItem& power = Add(list, "../src/meas.c@sPhase[0].lPower", iuValue);
  TDataItem& offset = Add(list, "../src/config.c@sCtrl.lPowerOffset", iuParam, 0.01);
  Project->BuildCollections();
  Run([&] { return Thread->IsSystemConnected(0); });
  EXPECT_FALSE(list.GetDataReceived());

  list.ResetDataReceived();
  list.TriggerRead(false);
  Run([&] { return list.GetDataReceived(); });
  EXPECT_EQ(power.GetValueAsInt(), -1234);
  // Raw -500 times 0.01 gives -5.
  EXPECT_EQ(offset.GetValueAsText(), "-5");  // a requested parameter takes the device's value

  // Asked again at once, while the first read may still count as running:
  // the new request still reads the device.
  for (const std::int64_t value : {77, 78, 79}) {
    Set("../src/meas.c@sPhase[0].lPower", value);
    list.ResetDataReceived();
    list.TriggerRead(false);
    Run([&] { return list.GetDataReceived(); });
    EXPECT_EQ(power.GetValueAsInt(), value);
  }
}

TEST_F(ProjectOnDevice, ParametersAndValuesAreWritten) {
  TDataItemList& list = Project->AddDataItems(std::make_unique<TDataItemList>());
  TDataItem& offset = Add(list, "../src/config.c@sCtrl.lPowerOffset", iuParam, 0.01);
  TDataItem& frequency = Add(list, "../src/config.c@sCtrl.bPWMFreq", iuParam);
  TDataItem& description =
      Add(list, "../src/config.c@sCtrl.acDescription", iuParam, 1.0, 16, ifAscii);
  TDataItem& overload = Add(list, "../src/meas.c@sFlags.bErrDC_Overload:1", iuValue);
  TDataItem& power = Add(list, "../src/meas.c@sPhase[2].lPower", iuValue);
  Project->BuildCollections();
  list.TriggerRead(false);
  Run([&] { return list.GetDataReceived(); });

  // Parameters: local values, then one write of the list.
  offset.SetValueToWriteAsText("12.5");
  frequency.SetValueToWriteAsInt(3);
  description.WriteValue("Garage");
  EXPECT_EQ(Get("../src/config.c@sCtrl.lPowerOffset"), -500);
  // Nothing reaches the device before the list write. The wait below polls memory until both
  // parameters show the new values.
  list.TriggerWrite(true);
  Run([&] {
    return Get("../src/config.c@sCtrl.lPowerOffset") == 1250 &&
           Get("../src/config.c@sCtrl.bPWMFreq") == 3;
  });

  // Values: written at once, a bit field without its neighbours.
  Set("../src/meas.c@sFlags.bErrImpulsesL1:1", 1);
  overload.SetValueToWriteAsInt(0);
  power.SetValueToWrite(777);
  Run([&] { return Get("../src/meas.c@sPhase[2].lPower") == 777; });
  Run([&] { return Get("../src/meas.c@sFlags.bErrDC_Overload:1") == 0; });
  EXPECT_EQ(Get("../src/meas.c@sFlags.bErrImpulsesL1:1"), 1);
  // No level-1 message reached the group; the end-to-end test collects those as errors.
  EXPECT_TRUE(Group.Messages.end() ==
              std::find_if(Group.Messages.begin(), Group.Messages.end(),
                           [](const auto& m) { return m.first == 1; }));

  // The written values come back with the next reads.
  list.TriggerRead(false);
  // The wait also covers the description's read request being cleared, so its text has been read
  // back from the device.
  Run([&] { return power.GetValueAsInt() == 777 && !description.GetReadRequested(); });
  EXPECT_EQ(description.GetAllValuesAsText(), "Garage");
}

}  // namespace
}  // namespace surpio::runtime
