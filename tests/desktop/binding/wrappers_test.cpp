// The wrapper protocol on the recording stub: calls, results, errors, texts,
// the group's registration and its trampolines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/binding/qv_com_profile.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/qv_target_system.h"
#include "shared/base/error.h"
#include "tests/desktop/binding/stub_library.h"

namespace surpio::desk {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Formats a pointer the way the stub logs the user pointer it was given at registration.
std::string PointerText(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "@%p", p);
  return text;
}

// Each test binds the good stub, and the log numbers handles h1, h2, ... in the order the runtime
// creates them.
class Wrappers : public ::testing::Test {
 protected:
  test::TBoundStub FBound;
  const test::TStubControl& Stub() const { return FBound.Stub(); }
  // The calls recorded since the last Reset, then Reset.
  std::vector<std::string> TakeCalls() const {
    // The log is read before it is cleared, so later checks see only their own calls.
    std::vector<std::string> calls = Stub().Calls();
    Stub().Reset();
    return calls;
  }
};

// A command whose export reports false throws shared::Error naming the export with a Func prefix.
// The failure does not stick.
TEST_F(Wrappers, FalseResultRaisesWithTheExportName) {
  TQVProject project(kNewRuntimeObject);
  Stub().SetResult("QVProjectIQVProjectCmdConnect", false);
  try {
    project.CmdConnect();
    FAIL() << "no exception";
  } catch (const shared::Error& e) {
    EXPECT_STREQ(e.what(),
                 "Error while calling library function FuncQVProjectIQVProjectCmdConnect!");
  }
  // The group's next call goes through as usual.
  EXPECT_NO_THROW(project.CmdDisconnect());
}

// A text getter asks twice: first with no buffer to learn the length, then with a buffer of that
// length. The second call is made even when the length is 0.
TEST_F(Wrappers, TextResultsTakeTwoCallsAlsoWhenEmpty) {
  TQVDataItem item(kNewRuntimeObject);
  Stub().Reset();
  EXPECT_EQ(item.GetTitle(), "");
  // The second call has a buffer although the length is 0.
  EXPECT_THAT(TakeCalls(), ElementsAre("QVDataItemGetIQVDataItemTitle(h1, null, &0)",
                                       "QVDataItemGetIQVDataItemTitle(h1, buf, &0)"));
  Stub().SetText("QVDataItemGetIQVDataItemTitle", "V\xC3\xBDkon L1");
  // The length counts bytes, so multi-byte UTF-8 text arrives whole.
  EXPECT_EQ(item.GetTitle(), "V\xC3\xBDkon L1");  // 9 bytes, byte for byte
  EXPECT_THAT(TakeCalls(), ElementsAre("QVDataItemGetIQVDataItemTitle(h1, null, &0)",
                                       "QVDataItemGetIQVDataItemTitle(h1, buf, &9)"));
}

// An empty argument is logged as a quoted empty text, so the export gets a pointer rather than
// null. Creating the project between the two setters shows up as its own call, which makes handle
// h2.
TEST_F(Wrappers, EmptyTextArgumentIsAnEmptyTextNeverNull) {
  TQVDataItem item(kNewRuntimeObject);
  Stub().Reset();
  item.SetTitle("");
  TQVProject project(kNewRuntimeObject);
  project.SetDirectory("");
  EXPECT_THAT(TakeCalls(),
              ElementsAre("QVDataItemSetIQVDataItemTitle(h1, \"\")", "QVProjectCreate(&)",
                          "QVProjectSetIQVProjectDirectory(h2, \"\")"));
}

// Values beyond 32 bits, positive and negative, reach the export and come back without truncation.
TEST_F(Wrappers, SixtyFourBitValuesPassWhole) {
  TQVDataItem item(kNewRuntimeObject);
  Stub().Reset();
  item.SetValueAsInt(5'000'000'123);
  item.SetValuesAsInt(3, -4'294'967'297);
  item.SetValueToWriteAsInt(4'294'967'296);
  EXPECT_THAT(TakeCalls(),
              ElementsAre("QVDataItemSetIQVDataItemValueAsInt(h1, 5000000123)",
                          "QVDataItemSetIQVDataItemValuesAsInt(h1, 3, -4294967297)",
                          "QVDataItemSetIQVDataItemValueToWriteAsInt(h1, 4294967296)"));
  Stub().SetNumber("QVDataItemGetIQVDataItemValueAsInt", (std::int64_t{1} << 40) + 3);
  EXPECT_EQ(item.GetValueAsInt(), (std::int64_t{1} << 40) + 3);
  Stub().SetNumber("QVDataItemGetIQVDataItemValuesAsInt", -(std::int64_t{1} << 33));
  EXPECT_EQ(item.GetValuesAsInt(1), -(std::int64_t{1} << 33));
}

// Both calls pass the element index before the buffer, and 3 is the length of the stub's text.
TEST_F(Wrappers, IndexedTextPassesTheIndexInBothCalls) {
  TQVDataItem item(kNewRuntimeObject);
  Stub().Reset();
  Stub().SetText("QVDataItemGetIQVDataItemValuesAsText", "168");
  EXPECT_EQ(item.GetValuesAsText(2), "168");
  EXPECT_THAT(TakeCalls(), ElementsAre("QVDataItemGetIQVDataItemValuesAsText(h1, 2, null, &0)",
                                       "QVDataItemGetIQVDataItemValuesAsText(h1, 2, buf, &3)"));
}

// SaveConfig returns the export's number and replaces the caller's text. When the stub holds no
// text, the text becomes empty but the number still comes back. A false result throws.
TEST_F(Wrappers, SaveConfigReturnsTheNumberWithItsText) {
  TQVPluginList list(kNewRuntimeObject);
  std::string config = "stale";
  Stub().SetNumber("QVPluginListIQVPluginListSaveConfig", 1);
  EXPECT_EQ(list.SaveConfig(0, config), 1);
  EXPECT_EQ(config, "");  // an empty text, the number all the same
  Stub().SetText("QVPluginListIQVPluginListSaveConfig", "<cfg/>");
  Stub().SetNumber("QVPluginListIQVPluginListSaveConfig", 7);
  EXPECT_EQ(list.SaveConfig(2, config), 7);
  EXPECT_EQ(config, "<cfg/>");
  Stub().SetResult("QVPluginListIQVPluginListSaveConfig", false);
  EXPECT_THROW((void)list.SaveConfig(2, config), shared::Error);
}

// Views obtained from the project get the next handles: h2 for the profile, h3 for the drivers and
// h4 for the target. The write address appears in decimal, 0x20000100 being 536871168.
TEST_F(Wrappers, EachMethodCallsItsExportWithItsArguments) {
  TQVProject project(kNewRuntimeObject);
  const std::uint8_t bytes[] = {1, 2, 3};
  Stub().Reset();
  project.CmdWrite(0x20000100, bytes, 3);
  project.CmdDownload("/tmp/fw.kqf");
  project.SetDebugInfoFromTarget(1);
  TQVComProfile profile(project.GetCurrentProfile());
  profile.SetMaxCollectionSize(512);
  profile.SetDataFillIn(64);
  TQVPluginList drivers(project.GetDrivers());
  Stub().SetNumber("QVPluginListIQVPluginListAdd", -1);
  // The stub's number comes back as the result, here -1.
  EXPECT_EQ(drivers.Add("/missing/libttydriver.so"), -1);
  TQVTargetSystem target(project.GetTargetSystem());
  Stub().SetNumber("QVTargetSystemGetIQVTargetSystemVerMinorBL", 7);
  EXPECT_EQ(target.GetVerMinorBL(), 7);
  EXPECT_THAT(TakeCalls(),
              ElementsAre("QVProjectIQVProjectCmdWrite(h1, 536871168, bytes, 3)",
                          "QVProjectIQVProjectCmdDownload(h1, \"/tmp/fw.kqf\")",
                          "QVProjectSetIQVProjectDebugInfoFromTarget(h1, 1)",
                          "QVProjectGetIQVProjectCurrentProfile(h1, &)",
                          "QVComProfileSetIQVComProfileMaxCollectionSize(h2, 512)",
                          "QVComProfileSetIQVComProfileDataFillIn(h2, 64)",
                          "QVProjectGetIQVProjectDrivers(h1, &)",
                          "QVPluginListIQVPluginListAdd(h3, \"/missing/libttydriver.so\", &0)",
                          "QVProjectGetIQVProjectTargetSystem(h1, &)",
                          "QVTargetSystemGetIQVTargetSystemVerMinorBL(h4, &0)"));
}

// Leaving the block destroys the wrappers in reverse order of construction, and each gives its own
// handle back: item h4, list h3, project h2, group h1.
TEST_F(Wrappers, DestroyGivesEveryHandleBack) {
  void* projectHandle = nullptr;
  {
    TQVProjectGroup group(kNewRuntimeObject);
    projectHandle = group.AddProject();
    TQVProject project(projectHandle);
    TQVDataItemList list(project.AddDataItems());
    TQVDataItem item(list.AddItem());
    Stub().Reset();
  }
  EXPECT_THAT(TakeCalls(), ElementsAre("QVDataItemDestroy(h4)", "QVDataItemListDestroy(h3)",
                                       "QVProjectDestroy(h2)", "QVProjectGroupDestroy(h1)"));
}

TEST_F(Wrappers, NullHandleIsNeverWrapped) {
  // A null handle throws before any export is called.
  EXPECT_THROW(TQVProject project(nullptr), shared::InvalidArgument);
  EXPECT_THROW(TQVDataItem item(nullptr), shared::InvalidArgument);
  EXPECT_THROW(TQVProjectGroup group(nullptr), shared::InvalidArgument);
  EXPECT_TRUE(Stub().Calls().empty());
}

// ---- Project group and trampolines -------------------------------------------

TEST_F(Wrappers, GroupRegistersItsSixteenTrampolinesWithItself) {
  // Construction logs one create and then one setter per event, 17 calls in all. Each setter
  // passes the group's own address as the user pointer.
  TQVProjectGroup group(kNewRuntimeObject);
  const std::vector<std::string> calls = Stub().Calls();
  ASSERT_EQ(calls.size(), 17u);
  EXPECT_EQ(calls[0], "QVProjectGroupCreate(&)");
  for (std::size_t i = 0; i < shared::qv::kEventCount; ++i) {
    EXPECT_EQ(calls[i + 1], std::string(shared::qv::kEventSetterPrefix) +
                                std::string(shared::qv::kEventNames[i]) + "(h1, " +
                                PointerText(&group) + ", fn)");
  }
  // The stub raises OnError through what was registered.
  std::vector<std::string> errors;
  // With no handler set yet, the raised error meets an empty slot, and the trampoline reports
  // success and drops it.
  EXPECT_TRUE(Stub().RaiseError(0, "dropped"));  // an empty slot accepts and drops
  group.Events().OnError = [&](std::int32_t kind, const std::string& text) {
    errors.push_back(std::to_string(kind) + ":" + text);
  };
  // The stub calls the registered trampoline, which reaches a handler set after registration,
  // since the slot is read at call time.
  EXPECT_TRUE(Stub().RaiseError(2, "line"));
  EXPECT_THAT(errors, ElementsAre("2:line"));
}

TEST_F(Wrappers, FailingSetterFailsTheGroupAndGivesItsHandleBack) {
  // The OnProgress setter reports false, stopping construction part way.
  Stub().SetResult("SetQVProjectGroupIQVProjectGroupEventsOnProgress", false);
  try {
    TQVProjectGroup group(kNewRuntimeObject);
    FAIL() << "no exception";
  } catch (const shared::Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("FuncSetQVProjectGroupIQVProjectGroupEventsOnProgress"));
  }
  const std::vector<std::string> calls = Stub().Calls();
  ASSERT_EQ(calls.size(), 1u + 14u + 1u);  // create, setters up to OnProgress, destroy
  // The handle is given back although the group never finished construction.
  EXPECT_EQ(calls.back(), "QVProjectGroupDestroy(h1)");
}

// Trampolines are called directly, as the runtime would call them. Each checks its first argument
// before a handler runs.
TEST_F(Wrappers, TrampolinesCheckTheirUserPointer) {
  TQVProjectGroup group(kNewRuntimeObject);
  int foreign = 0;
  std::vector<std::string> seen;
  void* const project = reinterpret_cast<void*>(0x1234);
  // Empty slot: accepted and dropped.
  EXPECT_TRUE(OnCmdConnectCallback(&group, project, 0));
  group.Events().OnCmdConnect = [&](void* p, std::int32_t result) {
    seen.push_back("connect " + std::to_string(p == project) + " " + std::to_string(result));
  };
  group.Events().OnCmdRead = [&](void*, std::int32_t result, const std::uint8_t* data,
                                 std::int32_t count) {
    seen.push_back("read " + std::to_string(result) + " " + std::to_string(count) + " " +
                   std::to_string(data != nullptr ? data[1] : -1));
  };
  group.Events().OnProgress = [&](std::int32_t kind, std::int32_t state, std::int32_t value,
                                  const std::string& caption) {
    seen.push_back("progress " + std::to_string(kind) + std::to_string(state) +
                   std::to_string(value) + " " + caption);
  };
  group.Events().OnItemUpdate = [&](void*, void* list, void* item) {
    seen.push_back("item " + std::to_string(reinterpret_cast<std::uintptr_t>(list)) + " " +
                   std::to_string(reinterpret_cast<std::uintptr_t>(item)));
  };
  // Null, and an address that is not a live group, are refused with false, and no handler runs.
  EXPECT_FALSE(OnCmdConnectCallback(nullptr, project, 1));
  EXPECT_FALSE(OnCmdConnectCallback(&foreign, project, 1));
  EXPECT_TRUE(OnCmdConnectCallback(&group, project, 1));
  const std::uint8_t block[] = {9, 8, 7};
  // The data pointer passes through unchanged, so data[1] is 8.
  EXPECT_TRUE(OnCmdReadCallback(&group, project, 0, block, 3));
  // Kind 3, state 1 and value 40 are joined as 3140 in the log, followed by the caption.
  EXPECT_TRUE(OnProgressCallback(&group, 3, 1, 40, "Download"));
  // The list and item pointers reach the handler unchanged, here 16 and 32.
  EXPECT_TRUE(OnItemUpdateCallback(&group, project, reinterpret_cast<void*>(16),
                                   reinterpret_cast<void*>(32)));
  EXPECT_FALSE(OnProgressCallback(&foreign, 3, 1, 40, "x"));
  EXPECT_THAT(seen,
              ElementsAre("connect 1 1", "read 0 3 8", "progress 3140 Download", "item 16 32"));
}

// An exception from a handler stays inside the trampoline, which returns false, and the next event
// is delivered as usual.
TEST_F(Wrappers, ThrowingHandlerGivesFalseAndTheNextEventArrives) {
  TQVProjectGroup group(kNewRuntimeObject);
  int calls = 0;
  group.Events().OnError = [&](std::int32_t kind, const std::string&) {
    ++calls;
    if (kind == 0) throw std::runtime_error("handler failed");
  };
  EXPECT_FALSE(OnErrorCallback(&group, 0, "first"));
  // A null text reaches the handler as an empty string.
  EXPECT_TRUE(OnErrorCallback(&group, 1, nullptr));  // a null text is an empty one
  EXPECT_EQ(calls, 2);
}

// Once destroyed, a group's address is no longer accepted, so its handler, which would fail the
// test, is never reached.
TEST_F(Wrappers, DestroyedGroupIsForeignToItsTrampolines) {
  void* address = nullptr;
  {
    TQVProjectGroup group(kNewRuntimeObject);
    group.Events().OnError = [](std::int32_t, const std::string&) { FAIL(); };
    address = &group;
  }
  EXPECT_FALSE(OnErrorCallback(address, 0, "late"));
}

// ---- Log-in request -------------------------------------------------------------

class LoginRequest : public Wrappers {
 protected:
  // Built after the base fixture has bound the stub, which the group's handle needs.
  TQVProjectGroup FGroup{kNewRuntimeObject};
};

// The login answer goes out in two calls. With null buffers the handler runs, its answer is kept,
// and only the lengths are reported. With buffers, the kept answer is copied and then dropped.
TEST_F(LoginRequest, AnswerIsCutToTheRuntimesBuffers) {
  FGroup.Events().OnTargetLoginRequest = [](void*, const std::string& target, std::string& user,
                                            std::string& password, std::int32_t& accepted) {
    EXPECT_EQ(target, "Surpio Tesk");
    user = "admin";
    password = "secret";
    accepted = 1;
  };
  std::int32_t userLength = 0;
  std::int32_t passwordLength = 0;
  std::int32_t accepted = 0;
  // With null buffers, lengths 5 and 6 are reported and nothing else is written.
  ASSERT_TRUE(OnTargetLoginRequestCallback(&FGroup, nullptr, "Surpio Tesk", nullptr, &userLength,
                                           nullptr, &passwordLength, &accepted));
  EXPECT_EQ(userLength, 5);
  EXPECT_EQ(passwordLength, 6);
  char user[3] = {'-', '-', '-'};
  char password[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
  userLength = 3;
  accepted = 0;
  // The user text is cut to the 3 bytes offered, and its length is set to 3. The 6-byte password
  // fits the 8-byte buffer, so its length stays 6. Accepted comes back as the handler set it.
  ASSERT_TRUE(OnTargetLoginRequestCallback(&FGroup, nullptr, "Surpio Tesk", user, &userLength,
                                           password, &passwordLength, &accepted));
  EXPECT_EQ(std::string(user, 3), "adm");
  EXPECT_EQ(std::string(password, 8), "secret--");  // no NUL written
  EXPECT_EQ(userLength, 3);
  EXPECT_EQ(passwordLength, 6);
  EXPECT_EQ(accepted, 1);
  // The kept answer is gone after the second call.
  char again[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
  std::int32_t againLength = 8;
  // No answer is kept any more, so nothing is copied and accepted is set to 0. The handler, whose
  // check would fail on the empty target, does not run for this call with buffers.
  ASSERT_TRUE(OnTargetLoginRequestCallback(&FGroup, nullptr, "", again, &againLength, again,
                                           &againLength, &accepted));
  EXPECT_EQ(std::string(again, 8), "--------");
  EXPECT_EQ(accepted, 0);
}

// The handler sets only accepted. Both lengths come back as 0, the 1-byte buffers stay untouched,
// and accepted 2 is still returned.
TEST_F(LoginRequest, AcceptedFlagComesBackAlsoWithEmptyTexts) {
  FGroup.Events().OnTargetLoginRequest = [](void*, const std::string&, std::string&, std::string&,
                                            std::int32_t& accepted) { accepted = 2; };
  std::int32_t userLength = 9;
  std::int32_t passwordLength = 9;
  std::int32_t accepted = 0;
  ASSERT_TRUE(OnTargetLoginRequestCallback(&FGroup, nullptr, "T", nullptr, &userLength, nullptr,
                                           &passwordLength, &accepted));
  EXPECT_EQ(userLength, 0);
  EXPECT_EQ(passwordLength, 0);
  char user[1] = {'-'};
  char password[1] = {'-'};
  userLength = 1;
  passwordLength = 1;
  accepted = 0;
  ASSERT_TRUE(OnTargetLoginRequestCallback(&FGroup, nullptr, "T", user, &userLength, password,
                                           &passwordLength, &accepted));
  EXPECT_EQ(accepted, 2);
  EXPECT_EQ(user[0], '-');
}

// A kept answer belongs to the group that made it, and the other group's answer disappears with
// that group. FGroup's call, with buffers sized from the other group's lengths, therefore copies
// nothing and returns accepted 0.
TEST_F(LoginRequest, DestroyedGroupTakesTheKeptAnswerWithIt) {
  std::int32_t userLength = 0;
  std::int32_t passwordLength = 0;
  std::int32_t accepted = 0;
  {
    TQVProjectGroup other(kNewRuntimeObject);
    other.Events().OnTargetLoginRequest = [](void*, const std::string&, std::string& user,
                                             std::string& password, std::int32_t& ok) {
      user = "admin";
      password = "secret";
      ok = 1;
    };
    ASSERT_TRUE(OnTargetLoginRequestCallback(&other, nullptr, "T", nullptr, &userLength, nullptr,
                                             &passwordLength, &accepted));
  }
  FGroup.Events().OnTargetLoginRequest = [](void*, const std::string&, std::string&,
                                            std::string&, std::int32_t&) {};
  char user[5] = {'-', '-', '-', '-', '-'};
  char password[6] = {'-', '-', '-', '-', '-', '-'};
  accepted = 0;
  ASSERT_TRUE(OnTargetLoginRequestCallback(&FGroup, nullptr, "T", user, &userLength, password,
                                           &passwordLength, &accepted));
  EXPECT_EQ(std::string(user, 5), "-----");
  EXPECT_EQ(std::string(password, 6), "------");
  EXPECT_EQ(accepted, 0);
}

// With no handler set, the trampoline succeeds without touching the lengths or accepted. A null
// group pointer is refused.
TEST_F(LoginRequest, EmptySlotWritesNothing) {
  std::int32_t userLength = 4;
  std::int32_t passwordLength = 4;
  std::int32_t accepted = 5;
  EXPECT_TRUE(OnTargetLoginRequestCallback(&FGroup, nullptr, "T", nullptr, &userLength, nullptr,
                                           &passwordLength, &accepted));
  EXPECT_EQ(userLength, 4);
  EXPECT_EQ(passwordLength, 4);
  EXPECT_EQ(accepted, 5);
  EXPECT_FALSE(OnTargetLoginRequestCallback(nullptr, nullptr, "T", nullptr, &userLength, nullptr,
                                            &passwordLength, &accepted));
}

}  // namespace
}  // namespace surpio::desk
