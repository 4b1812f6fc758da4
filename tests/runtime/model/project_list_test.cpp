// The project group over threads with scripted operations: which project
// gets which thread, the change codes and Modified, the periodic step and
// its guards, log-in answers and finalization.

#include "runtime/model/project_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/kernel/com_thread.h"
#include "runtime/model/host_thread.h"
#include "runtime/model/user.h"
#include "tests/runtime/kernel/com_thread_harness.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using namespace std::chrono_literals;

struct TGroupRig {
  // The threads paced by the fake clock, or by clock when given.
  explicit TGroupRig(TComClock* clock = nullptr) : Group(Threads.Factory(), clock ? *clock : Clock) {
    Group.SetOnChange([this](std::uint8_t code, const void* object) {
      Changes.emplace_back(code, object);
    });
    Group.SetOnMessage([this](std::uint8_t level, const std::string& text) {
      Messages.emplace_back(level, text);
    });
  }

  // A member of the group with the system id and primary project id given,
  // attached to the thread the group chooses.
  TProject& Add(std::int32_t systemId = 0, const std::string& primaryId = "") {
    auto created = std::make_unique<TProject>(&Group);
    testing::TDoc options("<root><project_options><system_id>" + std::to_string(systemId) +
                          "</system_id><primary_project_id>" + primaryId +
                          "</primary_project_id></project_options></root>");
    created->Options().LoadFromXml(options.Root());
    TProject& project = *created;
    Group.Add(std::move(created));
    project.UpdateComThread(true);
    return project;
  }

  void Connect(TProject& project) {
    project.CmdConnect();
    ASSERT_TRUE(test::PumpUntil(Group.HandOver(), [&] {
      return project.ComThread()->IsSystemConnected(0) && !project.ComThread()->IsBusy();
    }));
  }

  [[nodiscard]] long Count(int code) const {
    return std::count_if(Changes.begin(), Changes.end(),
                         [code](const auto& change) { return change.first == code; });
  }
  [[nodiscard]] std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto& [code, object] : Changes) codes.push_back(code);
    return codes;
  }

  test::TCallLog Log;
  test::TFakeClock Clock{Log};
  test::TScriptedThreads Threads{Log};
  TProjectList Group;
  std::vector<std::pair<int, const void*>> Changes;
  std::vector<std::pair<int, std::string>> Messages;
};

TEST(ProjectList, PrimaryProjectsGetThreadsOfTheirOwnAndSubsystemsShareThem) {
  TGroupRig rig;
  TProject& a = rig.Add();
  TProject& b = rig.Add();
  ASSERT_NE(a.ComThread(), nullptr);
  ASSERT_NE(b.ComThread(), nullptr);
  TComThread* first = a.ComThread();
  EXPECT_EQ(first->Name(), "thread0");
  EXPECT_EQ(b.ComThread()->Name(), "thread1");
  EXPECT_TRUE(first->Started());

  TProject& sub = rig.Add(1, a.Id());
  EXPECT_EQ(sub.ComThread(), first);
  EXPECT_EQ(rig.Group.FindProject(first, 1), &sub);
  EXPECT_EQ(rig.Group.FindProject(first, 0), &a);
  EXPECT_EQ(rig.Group.FindProjectById(sub.Id()), &sub);
  // No thread without a primary project of system id 0 to share.
  for (const std::string& primary : {std::string(), std::string("_nosuch_"), sub.Id()}) {
    EXPECT_EQ(rig.Add(1, primary).ComThread(), nullptr) << primary;
  }
  EXPECT_EQ(rig.Group.ComThreads().Count(), 2);

  // The subsystem keeps the thread running when its primary project goes;
  // a new primary project takes the thread no other primary project uses.
  rig.Group.Remove(&a);
  EXPECT_EQ(rig.Group.ComThreads().IndexOf(first), 0);
  EXPECT_FALSE(first->Finished());
  EXPECT_TRUE(rig.Group.IsThreadUsedByOther(first, nullptr, false));
  EXPECT_FALSE(rig.Group.IsThreadUsedByOther(first, nullptr, true));
  TProject& c = rig.Add();
  EXPECT_EQ(c.ComThread(), first);
  EXPECT_EQ(rig.Group.ComThreads().Count(), 2);

  // A thread ends when its last project leaves; numbers are not reused.
  rig.Group.Remove(&sub);
  rig.Group.Remove(&c);
  EXPECT_EQ(rig.Group.ComThreads().Count(), 1);
  EXPECT_FALSE(rig.Group.IsThreadInUse(first));  // freed: only its address is compared
  EXPECT_EQ(rig.Add().ComThread()->Name(), "thread2");
  EXPECT_EQ(rig.Group.ComThreads().Count(), 2);

  rig.Group.Clear();
  EXPECT_EQ(rig.Group.ComThreads().Count(), 0);
}

TEST(ProjectList, ProjectsAndPluginsRaiseTheirCodesAndModifiedFollows) {
  TGroupRig rig;
  EXPECT_EQ(rig.Group.Name(), "<new project group>");
  TProject& first = rig.Add();
  EXPECT_EQ(rig.Changes.front(), (std::pair<int, const void*>(kChangeProjectAdded, &first)));
  EXPECT_FALSE(rig.Group.GetModified());  // one project of an unsaved group

  rig.Changes.clear();
  TProject& second = rig.Add();
  EXPECT_TRUE(rig.Group.GetModified());
  EXPECT_EQ(rig.Changes.front(), (std::pair<int, const void*>(kChangeProjectAdded, &second)));
  EXPECT_EQ(rig.Count(kChangeProjectGroup), 0);  // Modified came without its code
  rig.Group.SetModified(true);
  rig.Group.SetModified(false);
  EXPECT_EQ(rig.Changes.back(), (std::pair<int, const void*>(kChangeProjectGroup, &rig.Group)));

  rig.Changes.clear();
  second.SetModified(true);
  const std::vector<int> projectChanged{kChangeProjectChanged};
  EXPECT_EQ(rig.Codes(), projectChanged);
  rig.Changes.clear();
  rig.Group.Remove(&second);
  EXPECT_EQ(rig.Changes.front(), (std::pair<int, const void*>(kChangeProjectRemoved, &second)));

  const int driver =
      rig.Group.DriverList().Add(std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_driver.so");
  ASSERT_GE(driver, 0) << rig.Group.DriverList().LastAddError();
  const TPluginEntry* entry = &rig.Group.DriverList()[driver];
  EXPECT_EQ(rig.Changes.back(), (std::pair<int, const void*>(kChangePluginAdded, entry)));
  static_cast<void>(rig.Group.DriverList().Delete(driver));
  EXPECT_EQ(rig.Changes.back(), (std::pair<int, const void*>(kChangePluginRemoved, entry)));

  rig.Changes.clear();
  rig.Group.SetModified(true);
  rig.Changes.clear();
  rig.Group.Clear();
  EXPECT_TRUE(rig.Changes.empty());
  EXPECT_EQ(rig.Group.Count(), 0);
  EXPECT_FALSE(rig.Group.GetModified());
  EXPECT_EQ(rig.Group.Name(), "<new project group>");
}

TEST(ProjectList, ThePeriodicStepRunsOnTheHostThreadOnceAtATime) {
  TGroupRig rig;
  TProject& a = rig.Add();
  TProject& b = rig.Add();
  TProject& spare = rig.Add(1);  // no thread
  rig.Connect(a);
  rig.Connect(b);
  rig.Group.SetModified(false);

  // From another thread: refused before anything is touched.
  bool refused = false;
  std::thread other([&] {
    try {
      rig.Group.RunPeriodic();
    } catch (const HostThreadError&) {
      refused = true;
    }
  });
  other.join();
  EXPECT_TRUE(refused);

  // Both workers wait in a hand-over (progress from inside a read); a
  // handler of the first that calls the step again must not deliver the
  // second inside it.
  std::atomic<int> reading{0};
  std::atomic<bool> go{false};
  for (TProject* project : {&a, &b}) {
    TComThread& thread = *project->ComThread();
    rig.Threads.Ops[project == &a ? 0 : 1]->InDoRead = [&reading, &go, &thread] {
      ++reading;
      while (!go.load()) std::this_thread::sleep_for(1ms);
      thread.FireProgress("reading", 5, 1, 0, "");
    };
  }
  int depth = 0;
  int deepest = 0;
  int steps = 0;
  rig.Group.SetOnProgress([&](const std::string&, std::uint8_t, std::uint8_t, std::int32_t,
                              const std::string&) {
    ++steps;
    ++depth;
    deepest = std::max(deepest, depth);
    rig.Group.RunPeriodic();
    // Changes inside the step mark the project but raise nothing.
    (steps == 1 ? a : b).SetModified(true);
    if (rig.Group.IndexOf(&spare) >= 0) rig.Group.Remove(&spare);
    --depth;
  });
  rig.Changes.clear();
  a.CmdRead(0, 2);
  b.CmdRead(0, 2);
  ASSERT_TRUE(test::PumpUntil(rig.Group.HandOver(), [&] { return reading.load() == 2; }));
  go.store(true);
  ASSERT_TRUE(test::WaitUntil([&] { return rig.Group.HandOver().PendingCount() == 2; }));
  rig.Group.RunPeriodic();
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(deepest, 1);
  EXPECT_TRUE(a.GetModified());
  EXPECT_TRUE(b.GetModified());
  // Only the group's own change comes through: a project left during the step.
  const std::vector<int> groupChanged{kChangeProjectGroup};
  EXPECT_EQ(rig.Codes(), groupChanged);
  EXPECT_TRUE(rig.Group.GetModified());
  EXPECT_EQ(rig.Group.Count(), 2);
}

TEST(ProjectList, LogInsAreAnsweredByTheLoggedInUserOrTheHost) {
  TGroupRig rig;
  TProject& project = rig.Add();
  TComThread& thread = *project.ComThread();
  int asked = 0;
  struct TCase {
    const char* Name;
    bool Handler;
    std::string User;      // the host's answer
    std::string Password;
    bool HostAccepts;
    std::string WantUser;  // what the thread gets
    std::string WantPassword;
    bool WantAccepted;
  };
  const std::vector<TCase> cases = {
      {"host answers", true, "kqs01", "tqm47", true, "kqs01", "tqm47", true},
      {"host declines", true, "kqs01", "tqm47", false, "", "", false},
      {"no handler", false, "", "", true, "", "", false},
  };
  for (const TCase& c : cases) {
    rig.Group.SetOnTargetLoginRequest(nullptr);
    if (c.Handler) {
      rig.Group.SetOnTargetLoginRequest([&](TProject* p, const std::string& target,
                                            std::string& user, std::string& password,
                                            bool& accepted) {
        ++asked;
        EXPECT_EQ(p, &project);
        EXPECT_EQ(target, "Device");
        user = c.User;
        password = c.Password;
        accepted = c.HostAccepts;
      });
    }
    std::string user = "stale";
    std::string password = "stale";
    bool accepted = true;
    rig.Group.HandleLoginRequest(thread, 0, "Device", user, password, accepted);
    EXPECT_EQ(user, c.WantUser) << c.Name;
    EXPECT_EQ(password, c.WantPassword) << c.Name;
    EXPECT_EQ(accepted, c.WantAccepted) << c.Name;
  }
  EXPECT_EQ(asked, 2);

  // A logged-in user with a target name and password answers by itself.
  auto created = std::make_unique<TUser>();
  TUser& user = *created;
  project.Users().UserList().Add(std::move(created));
  user.SetUseTargetLogin(true);
  user.SetTargetName("service");
  user.SetTargetPassword("s3cret");
  project.Users().SetLoggedInUser(&user);
  std::string name;
  std::string password;
  bool accepted = true;
  rig.Group.HandleLoginRequest(thread, 0, "Device", name, password, accepted);
  EXPECT_EQ(name, "service");
  EXPECT_EQ(password, "s3cret");
  EXPECT_TRUE(accepted);
  EXPECT_EQ(asked, 2);
}

TEST(ProjectList, FinalizeReportsTheThreadsItHadToLeaveAndTheGroupStillEndsThem) {
  TGroupRig rig(&TComClock::System());
  TProject& stuck = rig.Add();
  TProject& fine = rig.Add();
  rig.Connect(stuck);
  rig.Connect(fine);
  std::atomic<bool> inRead{false};
  std::atomic<bool> release{false};
  rig.Threads.Ops[0]->InDoRead = [&] {
    inRead.store(true);
    while (!release.load()) std::this_thread::sleep_for(1ms);
  };
  stuck.ComThread()->QueueCommand(TComCommandCode::ccRead,
                                  std::make_unique<TAddressCountParams>(0, 0, 2), false);
  ASSERT_TRUE(test::PumpUntil(rig.Group.HandOver(), [&] { return inRead.load(); }));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rig.Group.Finalize(300ms), std::vector<std::string>{"thread0"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(fine.ComThread()->Finished());
  ASSERT_FALSE(rig.Messages.empty());
  EXPECT_EQ(rig.Messages.back().first, 1);
  EXPECT_NE(rig.Messages.back().second.find("thread0"), std::string::npos);
  // The group's end waits for the thread once its call has returned.
  release.store(true);
}

}  // namespace
}  // namespace surpio::runtime
