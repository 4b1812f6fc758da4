// The project group on the real kernel, protocol and driver plug-ins against
// two simulated devices: which projects share a worker, and finalization
// while the line is busy and while a worker waits for the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/com_thread.h"
#include "runtime/model/project_list.h"
#include "tests/runtime/kernel/com_device_rig.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kRam = 0x20000000;
const std::uint8_t kRead = *devsim::CommandFromName("read");

class ProjectGroupDevices : public ::testing::Test {
 protected:
  ProjectGroupDevices() {
    for (auto& server : Servers) {
      devsim::TSimConfig config;
      config.DelayMs = 150;
      server = std::make_unique<devsim::TSimServer>(config);
      server->Start();
    }
    const std::string bin = SURPIO_BIN_DIR;
    EXPECT_GE(Group.ProtocolList().Add(bin + "/libprtkqs.so"), 0);
    EXPECT_GE(Group.DriverList().Add(bin + "/libttydriver.so"), 0);
    Group.SetOnTargetLoginRequest([](TProject*, const std::string&, std::string& user,
                                     std::string& password, bool&) {
      user = "kqs01";
      password = "tqm47";
    });
    Group.SetOnCommand([this](TProject* project, TComCommandCode code, bool success) {
      Commands.push_back({project, code, success});
    });
    Group.SetOnMessage([this](std::uint8_t level, const std::string& text) {
      Messages.push_back(text);
      if (level == 1) Errors.push_back(text);
    });
  }
  ~ProjectGroupDevices() override {
    Group.Clear();
    for (auto& server : Servers) server->Stop();
  }

  // A member of system id systemId whose profile speaks to the device device.
  TProject& Add(int device, std::int32_t systemId = 0, const std::string& primaryId = "",
                bool logCommunication = false) {
    auto created = std::make_unique<TProject>(&Group);
    testing::TDoc options("<root><project_options><system_id>" + std::to_string(systemId) +
                          "</system_id><primary_project_id>" + primaryId +
                          "</primary_project_id></project_options></root>");
    created->Options().LoadFromXml(options.Root());
    test::TDeviceOptions line;
    line.Profile = [&](TComProfile& profile) { profile.SetLogCommunication(logCommunication); };
    created->ComProfiles().Add(test::DeviceProfile(
        line, Group.ProtocolList()[0].Plugin()->GetCachedId(),
        Group.DriverList()[0].Plugin()->GetCachedId(), Servers[device]->SlavePath()));
    TProject& project = *created;
    Group.Add(std::move(created));
    project.UpdateComThread(true);
    return project;
  }

  // The host's side: the periodic step until done.
  template <class Done>
  void Run(Done&& done) {
    const auto limit = std::chrono::steady_clock::now() + test::kWaitLimit;
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), limit) << "timed out";
      Group.HandOver().WaitAndRunPending(2ms);
      Group.RunPeriodic();
    }
  }
  [[nodiscard]] int Completions(const TProject& project, TComCommandCode code,
                                bool success = true) const {
    return static_cast<int>(std::count_if(Commands.begin(), Commands.end(), [&](const auto& c) {
      return c.Project == &project && c.Code == code && c.Success == success;
    }));
  }
  [[nodiscard]] devsim::TSimDevice& Device(int device) { return Servers[device]->Device(); }

  struct TCommand {
    TProject* Project;
    TComCommandCode Code;
    bool Success;
  };
  std::unique_ptr<devsim::TSimServer> Servers[2];
  TProjectList Group;
  std::vector<TCommand> Commands;
  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
};

TEST_F(ProjectGroupDevices, ASubsystemSharesItsPrimaryProjectsWorkerAndAnotherTargetHasItsOwn) {
  TProject& primary = Add(0);
  TProject& subsystem = Add(0, 1, primary.Id());
  TProject& other = Add(1);
  ASSERT_NE(primary.ComThread(), nullptr);
  EXPECT_EQ(subsystem.ComThread(), primary.ComThread());
  ASSERT_NE(other.ComThread(), nullptr);
  EXPECT_NE(other.ComThread(), primary.ComThread());
  EXPECT_EQ(Group.ComThreads().Count(), 2);

  primary.CmdConnect();
  other.CmdConnect();
  Run([&] {
    return Completions(primary, TComCommandCode::ccConnect) == 1 &&
           Completions(other, TComCommandCode::ccConnect) == 1;
  });
  // Each worker reads from its own device; the subsystem's command runs on
  // the shared worker and its completion reaches the host as its own.
  const std::uint64_t before[2] = {Device(0).Requests(), Device(1).Requests()};
  primary.CmdRead(kRam, 4);
  Run([&] { return Completions(primary, TComCommandCode::ccRead) == 1; });
  EXPECT_GT(Device(0).Requests(), before[0]);
  subsystem.CmdConnect();
  Run([&] {
    return std::any_of(Commands.begin(), Commands.end(), [&](const TCommand& c) {
      return c.Project == &subsystem && c.Code == TComCommandCode::ccConnect;
    });
  });
  other.CmdRead(kRam, 4);
  Run([&] { return Completions(other, TComCommandCode::ccRead) == 1; });
  EXPECT_GT(Device(1).Requests(), before[1]);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(ProjectGroupDevices, FinalizeEndsEveryWorkerWhileAReadRunsAndAHandOverWaits) {
  TProject& reading = Add(0);
  TProject& waiting = Add(1);
  reading.CmdConnect();
  waiting.CmdConnect();
  Run([&] {
    return Completions(reading, TComCommandCode::ccConnect) == 1 &&
           Completions(waiting, TComCommandCode::ccConnect) == 1;
  });

  Run([&] {
    return !reading.ComThread()->IsBusy() && !waiting.ComThread()->IsBusy() &&
           Group.HandOver().PendingCount() == 0;
  });

  // One worker waits on the line for replies that do not come (its read
  // retries until the read time-outs pass); meanwhile the other waits for
  // the host to take what its read handed over.
  Device(0).ArmFault(devsim::TFault::Drop, 10, kRead);
  const std::uint64_t reads = Device(0).Requests(kRead);
  reading.CmdRead(kRam, 4);
  Run([&] { return Device(0).Requests(kRead) > reads; });
  waiting.CmdRead(kRam, 4);
  ASSERT_TRUE(test::WaitUntil([&] { return Group.HandOver().PendingCount() > 0; }));
  ASSERT_EQ(Group.HandOver().PendingCount(), 1u);
  ASSERT_EQ(Device(0).Requests(kRead), reads + 1);  // still in its first attempt

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Group.Finalize().empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  for (TProject* project : {&reading, &waiting}) {
    EXPECT_TRUE(project->ComThread()->Finished());
    EXPECT_FALSE(project->ComThread()->IsProtocolConnected());
  }
  EXPECT_FALSE(Device(0).HasPartial());
}

TEST_F(ProjectGroupDevices, ADeclinedLogInIsNeitherUsedNorKeptAndNoPasswordIsLogged) {
  Servers[1]->Stop();
  devsim::TSimConfig config;
  config.LoginRequired = true;
  Servers[1] = std::make_unique<devsim::TSimServer>(config);
  Servers[1]->Start();
  TProject& project = Add(1, 0, "", true);
  bool accept = false;
  int asked = 0;
  Group.SetOnTargetLoginRequest([&](TProject* p, const std::string& target, std::string& user,
                                    std::string& password, bool& accepted) {
    EXPECT_EQ(p, &project);
    EXPECT_EQ(target, "Surpio Tesk");
    user = "kqs01";
    password = "tqm47";
    ++asked;
    accepted = accept;  // the host withdraws its answer
  });
  // The kernel drops the line when the host gives no log-in.
  project.CmdConnect();
  Run([&] { return asked > 0 && !project.ComThread()->IsProtocolConnected(); });
  EXPECT_FALSE(Device(1).LoggedIn());
  const int declined = asked;

  accept = true;
  const int connects = Completions(project, TComCommandCode::ccConnect);
  project.CmdConnect();
  Run([&] { return Device(1).LoggedIn() && Completions(project, TComCommandCode::ccConnect) > connects; });
  EXPECT_EQ(asked, declined + 1);  // asked again: the declined answer was not kept
  for (const std::string& text : Messages) {
    EXPECT_EQ(text.find("tqm47"), std::string::npos) << text;
    EXPECT_EQ(text.find("74 71 6D 34 37"), std::string::npos) << text;
  }
  EXPECT_TRUE(std::any_of(Messages.begin(), Messages.end(), [](const std::string& text) {
    return text.find("kqs01") != std::string::npos;  // the log-in was logged
  }));
}

}  // namespace
}  // namespace surpio::runtime
