// The project exports: profiles and their views, settings, commands that
// come back as events through the periodic step, and what a project without
// a communication thread answers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "runtime/api/qv_project.h"
#include "runtime/api/qv_project_group.h"
#include "runtime/kernel/com_thread.h"
#include "shared/qv_api/qv_exports.h"
#include "tests/runtime/api/api_handles.h"

namespace surpio::runtime::test {
namespace {

// A plain function pointer cannot capture the fixture, so Record reaches the current test's Events
// through this pointer; it is set in the constructor and cleared in the destructor.
std::vector<std::string>* gEvents = nullptr;

// The user pointer is the event's name given at registration; each call appends "name result" and
// ignores the project handle.
bool Record(void* user, void*, int32_t result) {
  gEvents->push_back(std::string(static_cast<const char*>(user)) + " " + std::to_string(result));
  return true;
}

// One group with one project and three command events registered; events are only collected while
// the periodic step runs.
class ProjectApi : public ::testing::Test {
 protected:
  ProjectApi() {
    gEvents = &Events;
    EXPECT_TRUE(QVProjectGroupCreate(&G));
    EXPECT_TRUE(QVProjectGroupIQVProjectGroupAddProject(G, &P));
    // Static storage keeps the name texts alive for as long as the group may hand them back as
    // user pointers; they are non-const because the user pointer is void*.
    static char write[] = "OnCmdWrite";
    static char wait[] = "OnCmdWriteAndWait";
    static char connect[] = "OnCmdConnect";
    EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdWrite(G, write, &Record));
    EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdWriteAndWait(G, wait, &Record));
    EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdConnect(G, connect, &Record));
  }
  // The project is destroyed before the group it was added to.
  ~ProjectApi() override {
    EXPECT_TRUE(QVProjectDestroy(P));
    EXPECT_TRUE(QVProjectGroupDestroy(G));
    gEvents = nullptr;
  }
  // Runs the periodic step until count events have come (or 5 s passed).
  void Pump(std::size_t count) {
    // Events grow only when the periodic step delivers them, so the loop keeps calling it; after 5
    // s it stops, and the check on Events in the test reports the shortfall.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Events.size() < count && std::chrono::steady_clock::now() < end) {
      // An ASSERT inside this helper leaves only Pump, not the test.
      ASSERT_TRUE(QVProjectGroupIQVProjectGroupRunPeriodic(G));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void* G = nullptr;
  void* P = nullptr;
  std::vector<std::string> Events;
};

TEST_F(ProjectApi, CommandsComeBackThroughTheirEvents) {
  const std::uint8_t bytes[] = {1, 2, 3};
  // No device: each command fails on the thread and says so.
  ASSERT_TRUE(QVProjectIQVProjectCmdWriteAndWait(P, 0x100, bytes, 3, 0));
  // Each command is awaited before the next is queued so the order in Events is fixed. With a last
  // argument of 0 the command comes back as OnCmdWrite; only the call with 5 raises
  // OnCmdWriteAndWait.
  Pump(1);
  ASSERT_TRUE(QVProjectIQVProjectCmdWriteAndWait(P, 0x100, bytes, 3, 5));
  Pump(2);
  ASSERT_TRUE(QVProjectIQVProjectCmdWrite(P, 0x100, bytes, 3));
  Pump(3);
  EXPECT_EQ(Events,
            (std::vector<std::string>{"OnCmdWrite 1", "OnCmdWriteAndWait 1", "OnCmdWrite 1"}));

  // Bytes the caller cannot hand over are refused before anything is queued.
  EXPECT_FALSE(QVProjectIQVProjectCmdWrite(P, 0, nullptr, 2));
  // A negative count is refused, while a null pointer with a count of 0 is taken.
  EXPECT_FALSE(QVProjectIQVProjectCmdTerminal(P, bytes, -1));
  EXPECT_TRUE(QVProjectIQVProjectCmdTerminal(P, nullptr, 0));
}

TEST_F(ProjectApi, QueueStateIsReadFromTheThread) {
  int32_t queued = -1;
  int32_t download = -1;
  // The queued flag is only required to be readable; its value is not checked.
  EXPECT_TRUE(QVProjectGetIQVProjectIsCommandQueued(P, &queued));
  EXPECT_TRUE(QVProjectGetIQVProjectIsDownloadInProgress(P, &download));
  EXPECT_EQ(download, 0);
  int32_t status = -1;
  EXPECT_TRUE(QVProjectGetIQVProjectConnectionStatus(P, &status));
  EXPECT_EQ(status, 3);  // disconnected
}

TEST_F(ProjectApi, ProfilesAndTheirViews) {
  int32_t added = -1;
  ASSERT_TRUE(QVProjectIQVProjectAddProfile(P, &added));
  // The project starts with one profile at index 0, so the new one gets 1.
  EXPECT_EQ(added, 1);
  void* profile = nullptr;
  // Index 2 is past the two profiles: the call fails and leaves the handle null.
  EXPECT_FALSE(QVProjectGetIQVProjectComProfiles(P, 2, &profile));
  EXPECT_EQ(profile, nullptr);
  ASSERT_TRUE(QVProjectGetIQVProjectComProfiles(P, 1, &profile));
  EXPECT_TRUE(QVComProfileDestroy(profile));

  // No active profile: index -1, a view of none, a driver list without configurations.
  ASSERT_TRUE(QVProjectSetIQVProjectCurrentProfileIndex(P, 7));
  int32_t index = 0;
  ASSERT_TRUE(QVProjectGetIQVProjectCurrentProfileIndex(P, &index));
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(QVProjectGetIQVProjectCurrentProfile(P, &profile));
  int32_t driverIndex = 0;
  EXPECT_TRUE(QVComProfileGetIQVComProfileDriverIndex(profile, &driverIndex));
  EXPECT_EQ(driverIndex, -1);
  EXPECT_TRUE(QVComProfileDestroy(profile));
  void* drivers = nullptr;
  ASSERT_TRUE(QVProjectGetIQVProjectDrivers(P, &drivers));
  // FindHandle maps the export handle to its wrapper, whose Configs() is null because there is no
  // profile to hold driver configurations.
  const auto* view = FindHandle<TQVPluginList>(drivers);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Configs(), nullptr);
  EXPECT_TRUE(QVPluginListDestroy(drivers));

  // Setting a valid index makes a profile active again.
  ASSERT_TRUE(QVProjectSetIQVProjectCurrentProfileIndex(P, 1));
  ASSERT_TRUE(QVProjectGetIQVProjectCurrentProfileIndex(P, &index));
  EXPECT_EQ(index, 1);
}

TEST_F(ProjectApi, ProtocolModeTakesOnlyOneAsOn) {
  int32_t enabled = -1;
  ASSERT_TRUE(QVProjectGetIQVProjectProtocolEnabled(P, &enabled));
  EXPECT_EQ(enabled, 1);
  // Only 1 counts as on: 2 reads back as 0.
  ASSERT_TRUE(QVProjectSetIQVProjectProtocolEnabled(P, 2));
  ASSERT_TRUE(QVProjectGetIQVProjectProtocolEnabled(P, &enabled));
  EXPECT_EQ(enabled, 0);
  ASSERT_TRUE(QVProjectSetIQVProjectProtocolEnabled(P, 1));
  ASSERT_TRUE(QVProjectGetIQVProjectProtocolEnabled(P, &enabled));
  EXPECT_EQ(enabled, 1);
}

TEST_F(ProjectApi, ADebugInfoFileThatDoesNotLoadIsAnAnswerNotAFailure) {
  int32_t fromTarget = -1;
  ASSERT_TRUE(QVProjectGetIQVProjectDebugInfoFromTarget(P, &fromTarget));
  int32_t loaded = -1;
  // A file that does not load gives loaded 0 with a successful call and leaves the debug-info
  // source as it was.
  EXPECT_TRUE(QVProjectIQVProjectLoadDebugInfo(P, "/nonexistent/firmware.elf", &loaded));
  EXPECT_EQ(loaded, 0);
  int32_t after = -1;
  ASSERT_TRUE(QVProjectGetIQVProjectDebugInfoFromTarget(P, &after));
  EXPECT_EQ(after, fromTarget);
}

TEST(ProjectWithoutThread, AnswersWithoutTheThreadOrFails) {
  THandleSet handles;
  // A live project handle with no communication thread behind it.
  void* lone = handles.Live(TQVFamily::Project);
  int32_t value = -7;
  // The queue getters fail without writing, so value keeps -7.
  EXPECT_FALSE(QVProjectGetIQVProjectIsCommandQueued(lone, &value));
  EXPECT_FALSE(QVProjectGetIQVProjectIsDownloadInProgress(lone, &value));
  EXPECT_EQ(value, -7);
  // These getters answer fixed values without the thread.
  EXPECT_TRUE(QVProjectGetIQVProjectConnectionStatus(lone, &value));
  EXPECT_EQ(value, 6);
  EXPECT_TRUE(QVProjectGetIQVProjectConnectionFRC(lone, &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(QVProjectGetIQVProjectDebugInfoFromTarget(lone, &value));
  EXPECT_EQ(value, 1);
  // Commands do nothing and still succeed.
  EXPECT_TRUE(QVProjectIQVProjectCmdConnect(lone));
  EXPECT_TRUE(QVProjectIQVProjectCmdRead(lone, 0, 4));
}

}  // namespace
}  // namespace surpio::runtime::test
