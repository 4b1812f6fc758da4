// The project group exports and the host events: the interface tag, which
// wrapper receives the events, how each of the group's events reaches the
// host (codes, texts, the command table, the log-in request in two calls),
// projects made in and outside the group, and the periodic step's thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/api/qv_project.h"
#include "runtime/api/qv_project_group.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/model/project_list.h"
#include "shared/base/folders.h"
#include "shared/qv_api/qv_exports.h"
#include "tests/runtime/api/api_text.h"

namespace surpio::runtime::test {
namespace {

// What the host's callbacks saw, one line per call.
struct TRecorder {
  std::vector<std::string> Calls;
};

// The user pointer every callback gets is the TRecorder passed to RegisterAll.
TRecorder& Rec(void* user) { return *static_cast<TRecorder*>(user); }

// Reduces a handle to "null" or "h" so expected lines do not depend on addresses.
std::string Ptr(const void* p) { return p == nullptr ? "null" : "h"; }

// One function serves every command event without data; the template argument chosen in
// RegisterAll picks the name recorded from kEventNames.
template <int Event>
bool OnCmd(void* user, void* project, int32_t result) {
  Rec(user).Calls.push_back(std::string(shared::qv::kEventNames[Event]) + " " + Ptr(project) + " " +
                            std::to_string(result));
  return true;
}
// Also records whether a data block came and its count.
bool OnCmdData(void* user, void* project, int32_t result, const uint8_t* data, int32_t count) {
  Rec(user).Calls.push_back("OnCmdRead " + Ptr(project) + " " + std::to_string(result) + " " +
                            Ptr(data) + " " + std::to_string(count));
  return true;
}
bool OnTerminal(void* user, void*, int32_t, const uint8_t*, int32_t) {
  Rec(user).Calls.push_back("OnCmdTerminal");
  return true;
}
bool OnError(void* user, int32_t kind, const char* text) {
  Rec(user).Calls.push_back("OnError " + std::to_string(kind) + " " + text);
  return true;
}
bool OnProgress(void* user, int32_t kind, int32_t state, int32_t value, const char* caption) {
  Rec(user).Calls.push_back("OnProgress " + std::to_string(kind) + " " + std::to_string(state) +
                            " " + std::to_string(value) + " " + caption);
  return true;
}
bool OnItem(void* user, void* project, void* list, void* item) {
  Rec(user).Calls.push_back("OnItemUpdate " + Ptr(project) + " " + Ptr(list) + " " + Ptr(item));
  return true;
}
// Throws from inside a host callback, so the test can show the group keeps the exception from
// spreading.
bool Throwing(void*, int32_t, const char*) { throw std::runtime_error("host failure"); }

// Registers every callback of the group with rec as the user pointer.
void RegisterAll(void* group, TRecorder& rec) {
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdConnect(group, &rec, &OnCmd<0>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdDisconnect(group, &rec, &OnCmd<1>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdDownload(group, &rec, &OnCmd<2>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdRead(group, &rec, &OnCmdData));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdReset(group, &rec, &OnCmd<4>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdResetToBoot(group, &rec, &OnCmd<5>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdTargetInfo(group, &rec, &OnCmd<6>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdTerminal(group, &rec, &OnTerminal));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdUploadDebugInfo(group, &rec, &OnCmd<8>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdWrite(group, &rec, &OnCmd<9>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdWriteAndWait(group, &rec, &OnCmd<10>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnCmdWriteAllParams(group, &rec, &OnCmd<11>));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnError(group, &rec, &OnError));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnProgress(group, &rec, &OnProgress));
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnItemUpdate(group, &rec, &OnItem));
}

// Owns one group handle; projects added through it are listed so the destructor frees them before
// the group.
class Group : public ::testing::Test {
 protected:
  Group() { EXPECT_TRUE(QVProjectGroupCreate(&H)); }
  ~Group() override {
    for (void* project : Projects) EXPECT_TRUE(QVProjectDestroy(project));
    EXPECT_TRUE(QVProjectGroupDestroy(H));
  }
  void* AddProject() {
    void* project = nullptr;
    EXPECT_TRUE(QVProjectGroupIQVProjectGroupAddProject(H, &project));
    Projects.push_back(project);
    return project;
  }
  // The process-wide project list that raises the events; every group wrapper reaches the same
  // one.
  static TProjectList& G() { return TheProjectGroup(); }

  void* H = nullptr;
  std::vector<void*> Projects;
};

TEST(LibGuid, IsTheSameTagOnEveryCall) {
  const char* first = GetLibGUID();
  EXPECT_STREQ(first, "F3C093C0-035B-4C33-BB28-C1FDE270D3B5");
  // Each call returns the same pointer, not a new copy of the text.
  EXPECT_EQ(GetLibGUID(), first);
}

TEST_F(Group, EventsReachOnlyTheNewestWrapperWhileTheirFunctionIsSet) {
  TRecorder first;
  // No wrapper has callbacks yet, so this message reaches no one.
  G().RaiseMessage(1, "nobody listens");
  RegisterAll(H, first);
  G().RaiseMessage(1, "one");

  void* second = nullptr;
  // A new wrapper takes the events over; its table is still empty, so the next message reaches
  // neither recorder.
  ASSERT_TRUE(QVProjectGroupCreate(&second));
  TRecorder later;
  G().RaiseMessage(1, "a fresh table is empty");
  RegisterAll(second, later);
  G().RaiseMessage(2, "two");
  // Clearing one function switches off only that event on the newest wrapper; the older wrapper
  // does not get it back.
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnError(second, &later, nullptr));
  G().RaiseMessage(2, "switched off");
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnError(second, &later, &OnError));
  // After the newest wrapper goes, events reach no one, not even the first wrapper.
  ASSERT_TRUE(QVProjectGroupDestroy(second));
  G().RaiseMessage(2, "after the newest went");  // reaches nobody, touches nothing freed

  // Level 1 arrives as kind 0 and level 2 as kind 1.
  EXPECT_EQ(first.Calls, std::vector<std::string>{"OnError 0 one"});
  EXPECT_EQ(later.Calls, std::vector<std::string>{"OnError 1 two"});
}

TEST_F(Group, MessagesAndProgressArriveAsInterfaceCodes) {
  TRecorder rec;
  RegisterAll(H, rec);
  // Levels 0 to 6 arrive as kinds 0, 0, 1, 2, 3, 3, 0.
  for (const std::uint8_t level : {0, 1, 2, 3, 4, 5, 6}) G().RaiseMessage(level, "m");
  // The first argument becomes the caption; an empty one arrives as "-", a state of 3 arrives as
  // 2, and the last argument does not reach the host.
  G().RaiseProgress("Reading", 5, 0, 10, "series");
  G().RaiseProgress("", 16, 1, 3, "series");
  G().RaiseProgress("x", 3, 3, 0, "series");
  EXPECT_EQ(rec.Calls, (std::vector<std::string>{"OnError 0 m", "OnError 0 m", "OnError 1 m",
                                                 "OnError 2 m", "OnError 3 m", "OnError 3 m",
                                                 "OnError 0 m", "OnProgress 5 0 10 Reading",
                                                 "OnProgress 16 1 3 -", "OnProgress 3 2 0 x"}));
}

TEST_F(Group, AFailingCallbackCostsOnlyItsEvent) {
  TRecorder rec;
  RegisterAll(H, rec);
  // The throwing callback is set with no recorder; its message is lost but the progress event
  // after it still arrives.
  EXPECT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnError(H, nullptr, &Throwing));
  G().RaiseMessage(1, "thrown away");
  G().RaiseProgress("p", 1, 0, 0, "");
  EXPECT_EQ(rec.Calls, std::vector<std::string>{"OnProgress 1 0 0 p"});
}

// Eleven command codes raise their event with result 1 when the fourth argument is false; ccInfo,
// ccWriteAndDelay and ccWriteCollection raise OnCmdTargetInfo, OnCmdWriteAndWait and
// OnCmdWriteAllParams, and the other nine codes raise nothing.
TEST_F(Group, CommandsRaiseTheirEventWithTheProjectHandle) {
  void* project = AddProject();
  TProjectEx& p = ProjectOf(project);
  ASSERT_NE(p.ComThread(), nullptr);
  TRecorder rec;
  RegisterAll(H, rec);
  struct TCase {
    TComCommandCode Code;
    const char* Raised;  // empty: no event
  };
  const TCase cases[] = {
      {TComCommandCode::ccConnect, "OnCmdConnect h 1"},
      {TComCommandCode::ccDisconnect, "OnCmdDisconnect h 1"},
      {TComCommandCode::ccDownload, "OnCmdDownload h 1"},
      {TComCommandCode::ccRead, "OnCmdRead h 1 null 0"},  // no block read yet
      {TComCommandCode::ccReset, "OnCmdReset h 1"},
      {TComCommandCode::ccResetToBoot, "OnCmdResetToBoot h 1"},
      {TComCommandCode::ccInfo, "OnCmdTargetInfo h 1"},
      {TComCommandCode::ccUploadDebugInfo, "OnCmdUploadDebugInfo h 1"},
      {TComCommandCode::ccWrite, "OnCmdWrite h 1"},
      {TComCommandCode::ccWriteAndDelay, "OnCmdWriteAndWait h 1"},
      {TComCommandCode::ccWriteCollection, "OnCmdWriteAllParams h 1"},
      {TComCommandCode::ccNone, ""},
      {TComCommandCode::ccAppMode, ""},
      {TComCommandCode::ccBootMode, ""},
      {TComCommandCode::ccReadCollection, ""},
      {TComCommandCode::ccReopen, ""},
      {TComCommandCode::ccWriteWithoutReply, ""},
      {TComCommandCode::ccTerminal, ""},
      {TComCommandCode::ccTerminalRawData, ""},
      {TComCommandCode::ccUpload, ""},
  };
  for (const TCase& c : cases) {
    rec.Calls.clear();
    G().DispatchCommand(*p.ComThread(), p.SystemId(), c.Code, false);
    // An empty Raised text expects no call at all.
    const std::vector<std::string> expected =
        *c.Raised == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.Raised};
    EXPECT_EQ(rec.Calls, expected) << static_cast<int>(c.Code);
  }
  rec.Calls.clear();
  // With the fourth argument true, the same event arrives with result 0.
  G().DispatchCommand(*p.ComThread(), p.SystemId(), TComCommandCode::ccConnect, true);
  EXPECT_EQ(rec.Calls, std::vector<std::string>{"OnCmdConnect h 0"});
}

// ---- Log-in request ----------------------------------------------------------------------

// The host's answer: lengths written in the first and second call, the
// texts copied in the second, the accepted flag.
struct TLoginScript {
  // First lengths are answered to the null-buffer call and size the buffers; second lengths say
  // how much the host claims to have written.
  int32_t FirstUser, FirstPassword;
  const char* User;
  const char* Password;
  int32_t SecondUser, SecondPassword;
  int32_t Accepted;
};
// What the runtime asked: the script answers, the calls are counted.
struct TLoginSeen {
  const TLoginScript* Script;
  int Calls = 0;
  std::string Target;
};

// The first call has no name buffer and only reports lengths; the second copies into the buffers
// and reports the written lengths and the accepted flag. A null project handle gets false.
bool OnLogin(void* user, void* project, const char* target, char* name, int32_t* nameLength,
             char* password, int32_t* passwordLength, int32_t* accepted) {
  auto& seen = *static_cast<TLoginSeen*>(user);
  const TLoginScript& s = *seen.Script;
  ++seen.Calls;
  seen.Target = target;
  if (project == nullptr) return false;
  if (name == nullptr) {
    *nameLength = s.FirstUser;
    *passwordLength = s.FirstPassword;
    return true;
  }
  // The buffers hold at least what the first call asked for (1 at least).
  std::memcpy(name, s.User, static_cast<std::size_t>(std::max(1, s.FirstUser)));
  std::memcpy(password, s.Password, static_cast<std::size_t>(std::max(1, s.FirstPassword)));
  *nameLength = s.SecondUser;
  *passwordLength = s.SecondPassword;
  *accepted = s.Accepted;
  return true;
}

// The runtime keeps min(second length, buffer size) bytes: lengths 3 and 2 keep "kqs" and "tq",
// and lengths 5 and 9 with 3-byte buffers keep "kqs" and "tqm". With first lengths of 0, the
// 1-byte buffers keep "k", and a password length of 0 keeps "". Only an accepted value of 1 is
// taken, and a refusal leaves both texts empty.
TEST_F(Group, LogInIsAskedInTwoCallsAndTakesWhatTheHostWrote) {
  void* project = AddProject();
  TProjectEx& p = ProjectOf(project);
  struct TCase {
    TLoginScript Script;
    std::string User, Password;
    bool Accepted;
  };
  const TCase cases[] = {
      {{5, 5, "kqs01", "tqm47", 5, 5, 1}, "kqs01", "tqm47", true},
      // Shorter than the buffer: only what the host says it wrote.
      {{5, 5, "kqs01", "tqm47", 3, 2, 1}, "kqs", "tq", true},
      // Longer than the buffer: never past it.
      {{3, 3, "kqs", "tqm", 5, 9, 1}, "kqs", "tqm", true},
      // Nothing asked first: one-byte buffers, one byte taken.
      {{0, 0, "k", "t", 4, 0, 1}, "k", "", true},
      {{5, 5, "kqs01", "tqm47", 5, 5, 2}, "", "", false},
      {{5, 5, "kqs01", "tqm47", 5, 5, 0}, "", "", false},
  };
  for (const TCase& c : cases) {
    TLoginSeen seen{&c.Script, 0, {}};
    ASSERT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnTargetLoginRequest(H, &seen, &OnLogin));
    // Stale values show that every outcome overwrites the outputs.
    std::string user = "stale", password = "stale";
    bool accepted = true;
    G().HandleLoginRequest(*p.ComThread(), p.SystemId(), "Surpio Tesk", user, password, accepted);
    EXPECT_EQ(seen.Calls, 2);
    EXPECT_EQ(seen.Target, "Surpio Tesk");
    EXPECT_EQ(user, c.User) << c.Script.SecondUser;
    EXPECT_EQ(password, c.Password) << c.Script.SecondPassword;
    EXPECT_EQ(accepted, c.Accepted);
  }
  // Without a callback, the request is refused and both texts are emptied.
  ASSERT_TRUE(SetQVProjectGroupIQVProjectGroupEventsOnTargetLoginRequest(H, nullptr, nullptr));
  std::string user, password;
  bool accepted = true;
  G().HandleLoginRequest(*p.ComThread(), p.SystemId(), "T", user, password, accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(user + password, "");
}

// ---- Projects ------------------------------------------------------------------------------

TEST_F(Group, AddedProjectsBelongToTheGroupUntilTheirHandleGoes) {
  // The list is shared by the whole process, so counts are compared with their starting values.
  const int before = G().Count();
  const int threads = G().ComThreads().Count();
  void* project = AddProject();
  ASSERT_EQ(G().Count(), before + 1);
  TProjectEx& p = ProjectOf(project);
  EXPECT_EQ(p.Group(), &G());
  EXPECT_NE(p.ComThread(), nullptr);
  EXPECT_EQ(
      ReadText([&](char* b, int32_t* l) { return QVProjectGetIQVProjectDirectory(project, b, l); }),
      shared::RuntimeSettingsFolder());
  int32_t index = -5;
  EXPECT_TRUE(QVProjectGetIQVProjectCurrentProfileIndex(project, &index));
  EXPECT_EQ(index, 0);  // the single default profile

  // Projects is emptied so the fixture destructor does not destroy the handle twice.
  ASSERT_TRUE(QVProjectDestroy(project));
  Projects.clear();
  EXPECT_EQ(G().Count(), before);
  EXPECT_EQ(G().ComThreads().Count(), threads);

  // A project of no group is freed with its handle too, and leaves its thread.
  void* lone = nullptr;
  ASSERT_TRUE(QVProjectCreate(&lone));
  EXPECT_EQ(G().Count(), before);
  EXPECT_EQ(ProjectOf(lone).Group(), nullptr);
  EXPECT_NE(ProjectOf(lone).ComThread(), nullptr);
  ASSERT_TRUE(QVProjectDestroy(lone));
  // A group project's thread count is back right after destruction, while a lone project's thread
  // only goes once EndRetired runs.
  G().ComThreads().EndRetired();
  EXPECT_EQ(G().ComThreads().Count(), threads);
}

// Views outlive their project: their calls then fail without writing, and destroying them still
// succeeds.
TEST_F(Group, ViewsOfADestroyedProjectFailCleanly) {
  void* project = AddProject();
  void* profile = nullptr;
  void* drivers = nullptr;
  void* target = nullptr;
  ASSERT_TRUE(QVProjectGetIQVProjectCurrentProfile(project, &profile));
  ASSERT_TRUE(QVProjectGetIQVProjectDrivers(project, &drivers));
  ASSERT_TRUE(QVProjectGetIQVProjectTargetSystem(project, &target));
  ASSERT_TRUE(QVProjectDestroy(project));
  Projects.clear();
  int32_t value = -9;
  EXPECT_FALSE(QVComProfileGetIQVComProfileDataFillIn(profile, &value));
  EXPECT_FALSE(QVPluginListGetIQVPluginListCount(drivers, &value));
  EXPECT_FALSE(QVTargetSystemGetIQVTargetSystemDebugInfoValid(target, &value));
  EXPECT_EQ(value, -9);
  EXPECT_TRUE(QVComProfileDestroy(profile));
  EXPECT_TRUE(QVPluginListDestroy(drivers));
  EXPECT_TRUE(QVTargetSystemDestroy(target));
}

TEST_F(Group, PluginListsOfTheGroupAreNewViewsEachTime) {
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_TRUE(QVProjectGroupGetIQVProjectGroupDrivers(H, &a));
  ASSERT_TRUE(QVProjectGroupGetIQVProjectGroupDrivers(H, &b));
  // Each call makes a new view of the group's driver list, and each must be destroyed.
  EXPECT_NE(a, b);
  int32_t count = -1;
  EXPECT_TRUE(QVPluginListGetIQVPluginListCount(a, &count));
  EXPECT_EQ(count, G().DriverList().Count());
  EXPECT_TRUE(QVPluginListDestroy(a));
  EXPECT_TRUE(QVPluginListDestroy(b));
}

TEST_F(Group, LocalizationRoundTripsAndRefusesBrokenXml) {
  const std::string saved = ReadText(
      [&](char* b, int32_t* l) { return QVProjectGroupIQVProjectGroupLocalizationSave(H, b, l); });
  EXPECT_NE(saved.find("<qv_runtime_localization"), std::string::npos);
  // The saved text loads back, a broken document is refused, and a null text is taken as empty.
  EXPECT_TRUE(QVProjectGroupIQVProjectGroupLocalizationLoad(H, saved.c_str()));
  EXPECT_FALSE(QVProjectGroupIQVProjectGroupLocalizationLoad(H, "</qv_runtime_localization>"));
  EXPECT_TRUE(QVProjectGroupIQVProjectGroupLocalizationLoad(H, nullptr));  // an empty text
}

TEST_F(Group, ThePeriodicStepRunsOnlyOnTheLoadingThread) {
  // The fixture created the group on this thread, where the step succeeds; from another thread it
  // fails.
  EXPECT_TRUE(QVProjectGroupIQVProjectGroupRunPeriodic(H));
  bool elsewhere = true;
  std::thread([&] { elsewhere = QVProjectGroupIQVProjectGroupRunPeriodic(H); }).join();
  EXPECT_FALSE(elsewhere);
  // Inside an update of the group: nothing runs, still true.
  TRecorder rec;
  RegisterAll(H, rec);
  // Between BeginUpdate and EndUpdate, the step succeeds but delivers no events.
  G().BeginUpdate();
  EXPECT_TRUE(QVProjectGroupIQVProjectGroupRunPeriodic(H));
  G().EndUpdate(false);
  EXPECT_TRUE(rec.Calls.empty());
}

}  // namespace
}  // namespace surpio::runtime::test
