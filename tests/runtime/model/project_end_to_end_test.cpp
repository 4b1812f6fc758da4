// A project end to end: the real communication kernel drives the real
// protocol and serial driver plug-ins against the simulated device, which
// runs the firmware model and serves its packed debug information. The
// project takes that debug information from the device, its lists resolve
// their items' symbols against it, and values travel both ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "project_fakes.h"
#include "runtime/model/project.h"
#include "tests/runtime/kernel/com_device_rig.h"
#include "tests/temp_folder.h"

namespace surpio::runtime {
namespace {

using namespace shared;

test::TDeviceOptions ModelDevice() {
  test::TDeviceOptions options;
  options.Firmware = SURPIO_FIRMWARE_MODEL;
  options.Device.TickMs = 0;  // values move only when the test moves them
  return options;
}

class ProjectEndToEnd : public ::testing::Test {
 protected:
  ProjectEndToEnd() {
    Set("../src/meas.c@sPhase[0].lPower", -1234);
    Set("../src/meas.c@sMeas.iV1", 2305);
    Set("../src/meas.c@sFlags.bErrDC_Overload:1", 1);
    for (std::uint32_t k = 0; k < 60; ++k) Set("../src/meas.c@sInCheck[1].awCSamples", 100 + k, k);

    Environment.Thread = Rig.Thread.get();
    Project = std::make_unique<TProject>(&Environment);
    // The rig's profile names the plug-ins and the device's line.
    Rig.Thread->GetComProfiles(0, Project->ComProfiles());
    Project->SetGroup(&Group);
    Project->ApplyDirectory(Folder.Folder());
    Project->UpdateComThread(true);
    Rig.Thread->Start();
    Project->CmdConnect();
    // Connecting reads the target information and, since the project takes
    // its debug information from the target, the device's packed tables.
    Run([&] { return Completed(TComCommandCode::ccConnect) && Completed(TComCommandCode::ccUploadDebugInfo); });
  }
  ~ProjectEndToEnd() override {
    Project.reset();
    Rig.Thread->Shutdown();
  }

  void Set(const std::string& symbol, std::int64_t value, std::uint32_t index = 0) {
    const devsim::TSimVariable variable = Rig.Firmware->Variable(symbol);
    Rig.Device().WithMemory([&](devsim::TSimMemory& m) { variable.Set(m, value, index); });
  }
  [[nodiscard]] std::int64_t Get(const std::string& symbol) {
    const devsim::TSimVariable variable = Rig.Firmware->Variable(symbol);
    return Rig.Device().WithMemory([&](devsim::TSimMemory& m) { return variable.Get(m); });
  }

  // The command's last completion reached the group and succeeded.
  [[nodiscard]] bool Completed(TComCommandCode code) const {
    const auto it = std::find_if(Group.Commands.rbegin(), Group.Commands.rend(),
                                 [&](const auto& c) { return c.Code == code; });
    return it != Group.Commands.rend() && it->Success;
  }
  [[nodiscard]] int Completions(TComCommandCode code) const {
    return static_cast<int>(std::count_if(Group.Commands.begin(), Group.Commands.end(),
                                          [&](const auto& c) { return c.Code == code; }));
  }

  TDataItem& Add(TDataItemList& list, const std::string& symbol, TItemUsage usage,
                 double multiplier = 1.0, TItemFormat format = ifDec) {
    auto item = std::make_unique<TDataItem>();
    TDataItem& added = *item;
    list.AddItem(std::move(item));
    added.SetUsage(usage);
    added.SetDataType(idtI32);  // the resolved type replaces it
    added.SetFormat(format);
    added.SetMultiplier(multiplier);
    added.SetFullSymbol(symbol);
    // A parameter is clamped into its bounds: the resolved type's whole range.
    added.SetMinimumNumber(added.GetTypeMinimum());
    added.SetMaximumNumber(added.GetTypeMaximum());
    return added;
  }

  // The host's side: hand-overs, then the project's periodic step, until done.
  template <class Done>
  void Run(Done&& done) {
    const auto limit = std::chrono::steady_clock::now() + test::kWaitLimit;
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), limit) << "timed out";
      Rig.HandOver.WaitAndRunPending(std::chrono::milliseconds(2));
      Project->RunPeriodic();
    }
  }

  [[nodiscard]] std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const auto& [level, text] : Group.Messages) {
      if (level == 1) texts.push_back(text);
    }
    return texts;
  }

  surpio::test::TTempFolder Folder;
  test::TDeviceRig Rig{ModelDevice()};
  test::TFakeEnvironment Environment;
  test::TFakeGroup Group;
  std::unique_ptr<TProject> Project;
};

TEST_F(ProjectEndToEnd, ItemsResolveReadAndWriteThroughTheDevice) {
  // What the exported interface does when the upload completes.
  ASSERT_TRUE(Project->TargetSystem().DebugInfoValid);
  ASSERT_TRUE(Project->LoadDebugInfoFromTarget());
  EXPECT_EQ(Project->TargetSystem().Name, "Surpio Tesk");

  TDataItemList& list = Project->AddDataItems(std::make_unique<TDataItemList>());
  TDataItem& power = Add(list, "../src/meas.c@sPhase[0].lPower", iuValue, 0.01);
  power.SetDigits(2);
  TDataItem& voltage = Add(list, "../src/meas.c@sMeas.iV1", iuValue, 0.1);
  voltage.SetOffset(-30);
  TDataItem& overload = Add(list, "../src/meas.c@sFlags.bErrDC_Overload:1", iuValue);
  TDataItem& impulses = Add(list, "../src/meas.c@sFlags.bErrImpulsesL1:1", iuValue);
  TDataItem& samples = Add(list, "../src/meas.c@sInCheck[1].awCSamples", iuValue);
  TDataItem& version = Add(list, "../src/system.c@sDevice.acFWVersion", iuValue, 1.0, ifAscii);
  TDataItem& offset = Add(list, "../src/config.c@sCtrl.lPowerOffset", iuParam, 0.01);
  TDataItem& frequency = Add(list, "../src/config.c@sCtrl.bPWMFreq", iuParam);
  TDataItem& description = Add(list, "../src/config.c@sCtrl.acDescription", iuParam, 1.0, ifAscii);
  for (const TDataItem& item : list) ASSERT_TRUE(item.GetSymbolExists()) << item.GetFullSymbol();
  EXPECT_EQ(overload.GetDataType(), idtBitField);
  EXPECT_EQ(samples.GetCount(), 60);
  Project->BuildCollections();

  // Periodic reads: every item's data arrive, converted.
  list.TriggerRead(false);
  Run([&] { return list.GetDataReceived() && !offset.GetReadRequested(); });
  EXPECT_EQ(power.GetValueAsText(), "-12.34");
  EXPECT_EQ(voltage.GetValueAsText(), "200.5");
  EXPECT_EQ(overload.GetValueAsInt(), 1);
  EXPECT_EQ(impulses.GetValueAsInt(), 0);
  EXPECT_EQ(samples.GetValuesAsInt(0), 100);
  EXPECT_EQ(samples.GetValuesAsInt(59), 159);
  EXPECT_EQ(version.GetAllValuesAsText(), "STKEA30020B1");
  EXPECT_EQ(offset.GetValueAsText(), "-5");

  // A change on the device reaches the item and the host.
  const std::size_t updates = Group.ItemUpdates.size();
  Set("../src/meas.c@sPhase[0].lPower", 4321);
  Run([&] { return power.GetValueAsInt() == 4321; });
  EXPECT_GT(Group.ItemUpdates.size(), updates);

  // Parameters: local values, written with the list.
  EXPECT_EQ(description.GetAllValuesAsText(), "Simulated unit");
  offset.SetValueToWriteAsText("12.5");
  frequency.SetValueToWriteAsInt(3);
  description.WriteValue("Garage");
  EXPECT_EQ(Get("../src/config.c@sCtrl.lPowerOffset"), -500);
  list.TriggerWrite(true);
  Run([&] {
    return Get("../src/config.c@sCtrl.lPowerOffset") == 1250 &&
           Get("../src/config.c@sCtrl.bPWMFreq") == 3;
  });
  // ... or with the command that writes every parameter.
  frequency.SetValueToWriteAsInt(5);
  list.TriggerWrite(false);
  Project->CmdWriteAllParams();
  Run([&] { return Completed(TComCommandCode::ccWriteCollection); });
  EXPECT_EQ(Get("../src/config.c@sCtrl.bPWMFreq"), 5);

  // Values: written at once, a bit field without its neighbours.
  Set("../src/meas.c@sFlags.bErrImpulsesL1:1", 1);
  overload.SetValueToWriteAsInt(0);
  Run([&] { return Completed(TComCommandCode::ccWrite); });
  EXPECT_EQ(Get("../src/meas.c@sFlags.bErrDC_Overload:1"), 0);
  EXPECT_EQ(Get("../src/meas.c@sFlags.bErrImpulsesL1:1"), 1);
  Run([&] { return overload.GetValueAsInt() == 0 && impulses.GetValueAsInt() == 1; });

  // The written parameters come back with a requested read.
  description.WriteValue("local only");
  list.TriggerRead(false);
  Run([&] { return !description.GetReadRequested(); });
  EXPECT_EQ(description.GetAllValuesAsText(), "Garage");
  EXPECT_EQ(frequency.GetValueAsInt(), 5);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ProjectEndToEnd, AnOnDemandListReadsWhenAsked) {
  ASSERT_TRUE(Project->LoadDebugInfoFromTarget());
  TDataItemList& list = Project->AddDataItems(std::make_unique<TDataItemList>());
  list.SetReadMode(kReadModeOnDemand);
  TDataItem& power = Add(list, "../src/meas.c@sPhase[0].lPower", iuValue);
  Project->BuildCollections();
  list.ResetDataReceived();
  list.TriggerRead(false);
  Run([&] { return list.GetDataReceived(); });
  EXPECT_EQ(power.GetValueAsInt(), -1234);

  // Read once: a later change waits for the next request.
  Set("../src/meas.c@sPhase[0].lPower", 77);
  list.TriggerRead(false);
  Run([&] { return power.GetValueAsInt() == 77; });
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ProjectEndToEnd, AFreshUploadReadsTheDeviceAgain) {
  const auto cached = [&] {
    const std::filesystem::path folder = Folder.Path() / "metadata" / "debug_info";
    return std::filesystem::exists(folder) && !std::filesystem::is_empty(folder);
  };
  ASSERT_TRUE(cached());
  const std::uint64_t uploads = Rig.Device().Requests(0xFA);
  const int completions = Completions(TComCommandCode::ccUploadDebugInfo);
  Project->CmdUploadDebugInfo();
  Run([&] { return Completions(TComCommandCode::ccUploadDebugInfo) > completions; });
  EXPECT_TRUE(Completed(TComCommandCode::ccUploadDebugInfo));
  EXPECT_GT(Rig.Device().Requests(0xFA), uploads);  // not taken from the cache file
  EXPECT_TRUE(cached());
}

}  // namespace
}  // namespace surpio::runtime
