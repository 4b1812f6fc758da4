// Projects: change codes, commands and rights, the thread binding and its
// collections, profiles, the periodic step, debug information and folders.
// Most run on a communication thread that does not run (its queue and
// collections work all the same); the last ones start it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "project_fakes.h"
#include "runtime/kernel/plugin_list.h"
#include "runtime/model/project.h"
#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/xml/xml.h"
#include "tests/runtime/kernel/debug_info_harness.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using Bytes = std::vector<std::uint8_t>;

// Options of the given system id and primary project.
void SetSystem(TProject& project, std::int32_t systemId, const std::string& primary = "") {
  // The options go through an in-memory document and LoadFromXml, the same path a saved project
  // takes.
  TXml document;
  TXmlNode& root = document.Nodes().Add("root");
  TXmlNodeList& options = root.Children().Add("project_options").Children();
  options.Add("system_id").SetAsInteger(systemId);
  options.Add("primary_project_id").SetValue(primary);
  project.Options().LoadFromXml(root);
}

// ---- Change codes -------------------------------------------------------------

struct ChangeCase {
  // The change code handed to HandleChange.
  std::uint8_t Code;
  // Whether that code is expected to set the project's Modified flag.
  bool Modified;
  bool Reopen;  // the profiles go to the thread again
};

class ProjectChange : public ::testing::TestWithParam<ChangeCase> {};

// Every row clears Modified, the thread's queue and the group's record first, so each expectation
// sees only this one HandleChange.
TEST_P(ProjectChange, MarksModifiedPushesProfilesAndReachesTheGroup) {
  const auto& c = GetParam();
  test::TProjectRig rig;
  rig.Project->SetModified(false);
  rig.Thread->ClearQueue();
  rig.Group.Changes.clear();

  rig.Project->HandleChange(c.Code, nullptr);
  EXPECT_EQ(rig.Project->GetModified(), c.Modified);
  EXPECT_EQ(rig.Thread->IsCommandQueued(TComCommandCode::ccReopen, nullptr), c.Reopen);
  // The group receives each code exactly once and unchanged, whatever the flag and reopen outcome.
  EXPECT_EQ(rig.Group.Changes, std::vector<std::uint8_t>{c.Code});

  // Inside an update bracket of the project nothing happens.
  rig.Project->SetModified(false);
  rig.Thread->ClearQueue();
  rig.Group.Changes.clear();
  // A change made between BeginUpdate and EndUpdate(false) leaves no trace: Modified stays false,
  // nothing is queued and the group hears nothing afterwards.
  rig.Project->BeginUpdate();
  rig.Project->HandleChange(c.Code, nullptr);
  rig.Project->EndUpdate(false);
  EXPECT_FALSE(rig.Project->GetModified());
  // The queue was cleared just before, so an idle thread means no reopen was queued.
  EXPECT_FALSE(rig.Thread->IsBusy());
  EXPECT_TRUE(rig.Group.Changes.empty());
}

// Only codes 1 to 4 push the profiles to the thread again; the rows with false, false change
// neither the flag nor the queue. The test names are the code numbers.
INSTANTIATE_TEST_SUITE_P(
    Codes, ProjectChange,
    ::testing::Values(ChangeCase{1, true, true}, ChangeCase{2, true, true},
                      ChangeCase{3, true, true}, ChangeCase{4, true, true},
                      ChangeCase{5, false, false}, ChangeCase{6, true, false},
                      ChangeCase{7, true, false}, ChangeCase{8, true, false},
                      ChangeCase{9, true, false}, ChangeCase{10, false, false},
                      ChangeCase{13, false, false}, ChangeCase{17, false, false},
                      ChangeCase{21, false, false}, ChangeCase{28, false, false},
                      ChangeCase{31, false, false}, ChangeCase{32, true, false},
                      ChangeCase{33, true, false}, ChangeCase{34, true, false},
                      ChangeCase{35, false, false}, ChangeCase{36, true, false},
                      ChangeCase{37, false, false}, ChangeCase{38, true, false},
                      ChangeCase{39, true, false}),
    [](const auto& info) { return std::to_string(info.param.Code); });

TEST(Project, PartsReportTheirChangesAndTheProjectItsModifiedFlag) {
  test::TProjectRig rig;
  rig.Project->SetModified(false);
  rig.Thread->ClearQueue();
  rig.Group.Changes.clear();

  // A profile reports its rename through the project: one profile change code, Modified set and a
  // reopen queued, so the thread gets the new profiles.
  rig.Project->ComProfiles()[0].SetName("renamed");
  EXPECT_EQ(rig.Group.Changes, std::vector<std::uint8_t>{kChangeProfileChanged});
  EXPECT_TRUE(rig.Project->GetModified());
  EXPECT_TRUE(rig.Thread->IsCommandQueued(TComCommandCode::ccReopen, nullptr));

  rig.Project->SetModified(false);
  rig.Group.Changes.clear();
  // The project was just marked unmodified, so its own change code is raised on this transition.
  rig.Project->SetApplicationCodecId("_some_codec_");  // the project's own change
  EXPECT_EQ(rig.Group.Changes, std::vector<std::uint8_t>{kChangeProjectChanged});
  rig.Project->SetApplicationCodecId("_other_codec_");  // already modified: no code 18
  EXPECT_EQ(rig.Group.Changes.size(), 1u);
}

// ---- Commands -------------------------------------------------------------------

struct CommandCase {
  const char* Name;
  // Issues the command on the project under test.
  std::function<void(TProject&)> Run;
  TComCommandCode Code;
  // Builds the parameters the queued command must match; it takes the project so ids such as the
  // write collection come from it.
  std::function<std::unique_ptr<TComCommandParams>(TProject&)> Params;
};

class ProjectCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ProjectCommand, QueuesOneCommandWithTheSystemId) {
  const auto& c = GetParam();
  test::TProjectRig rig;
  rig.Thread->ClearQueue();
  c.Run(*rig.Project);
  // IsCommandQueued compares both the code and these parameters; each expected object carries
  // system id 0 as its first argument.
  const auto expected = c.Params(*rig.Project);
  EXPECT_TRUE(rig.Thread->IsCommandQueued(c.Code, expected.get()));
  // Exactly one entry, so a command may not queue a helper command alongside.
  EXPECT_EQ(test::QueueLength(*rig.Thread, rig.Group), 1);

  // Without a thread nothing is queued and nothing reported.
  TProject alone;
  c.Run(alone);
  EXPECT_EQ(alone.GetConnectionStatus(), csDisconnected);
}

const Bytes kData{1, 2, 3};
// A per-byte mask of the same length as kData.
const Bytes kMask{0xFF, 0, 0xFF};

INSTANTIATE_TEST_SUITE_P(
    Table, ProjectCommand,
    ::testing::Values(
        CommandCase{"Connect", [](TProject& p) { p.CmdConnect(); }, TComCommandCode::ccConnect,
                    [](TProject&) { return std::make_unique<TComCommandParams>(0); }},
        CommandCase{"Disconnect", [](TProject& p) { p.CmdDisconnect(); },
                    TComCommandCode::ccDisconnect,
                    [](TProject&) { return std::make_unique<TComCommandParams>(0); }},
        CommandCase{"Download", [](TProject& p) { p.CmdDownload("fw.kqf"); },
                    TComCommandCode::ccDownload,
                    [](TProject&) {
                      // A download carries an empty data span and only the file name.
                      return std::make_unique<TDataPathParams>(0, std::span<const std::uint8_t>(),
                                                               "fw.kqf");
                    }},
        CommandCase{"TargetInfo", [](TProject& p) { p.CmdTargetInfo(); }, TComCommandCode::ccInfo,
                    [](TProject&) { return std::make_unique<TComCommandParams>(0); }},
        CommandCase{"Read", [](TProject& p) { p.CmdRead(0x1234, 16); }, TComCommandCode::ccRead,
                    [](TProject&) { return std::make_unique<TAddressCountParams>(0, 0x1234, 16); }},
        CommandCase{"ResetToBoot", [](TProject& p) { p.CmdResetToBoot(); },
                    TComCommandCode::ccResetToBoot,
                    [](TProject&) { return std::make_unique<TComCommandParams>(0); }},
        CommandCase{"Reset", [](TProject& p) { p.CmdReset(); }, TComCommandCode::ccReset,
                    [](TProject&) { return std::make_unique<TComCommandParams>(0); }},
        CommandCase{"WriteWithoutDelay", [](TProject& p) { p.CmdWrite(0x10, kData, kMask, 0); },
                    TComCommandCode::ccWrite,
                    [](TProject&) {
                      // The argument order is system id, data, mask, address and delay.
                      return std::make_unique<TAddressDelayParams>(0, kData, kMask, 0x10, 0);
                    }},
        CommandCase{"WriteAndDelay", [](TProject& p) { p.CmdWrite(0x10, kData, {}, 5000); },
                    TComCommandCode::ccWriteAndDelay,
                    [](TProject&) {
                      // A nonzero delay selects ccWriteAndDelay, and the empty mask stays empty in
                      // the parameters.
                      return std::make_unique<TAddressDelayParams>(0, kData, Bytes{}, 0x10, 5000);
                    }},
        CommandCase{"WriteAllParams", [](TProject& p) { p.CmdWriteAllParams(); },
                    TComCommandCode::ccWriteCollection,
                    [](TProject& p) {
                      // Writing all parameters names the project's own write collection.
                      return std::make_unique<TTextParams>(0, p.WriteCollectionId());
                    }},
        CommandCase{"Terminal", [](TProject& p) { p.CmdTerminal(std::string("a\0b", 3)); },
                    TComCommandCode::ccTerminal,
                    [](TProject&) {
                      // The length argument keeps the embedded NUL, so the command must pass all
                      // three bytes through.
                      return std::make_unique<TTextParams>(0, std::string("a\0b", 3));
                    }},
        CommandCase{"ProtocolMode", [](TProject& p) { p.PushProtocolEnabled(); },
                    TComCommandCode::ccTerminalRawData,
                    [](TProject&) { return std::make_unique<TIntParams>(0, 1); }},
        CommandCase{"UploadDebugInfo", [](TProject& p) { p.CmdUploadDebugInfo(); },
                    TComCommandCode::ccUploadDebugInfo,
                    [](TProject&) { return std::make_unique<TComCommandParams>(0); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Rights ----------------------------------------------------------------------

struct RightsCase {
  const char* Name;
  // Sets up users and rights before the commands run.
  std::function<void(TProject&)> Setup;
  // Allowed: read, write, reset, boot, download, upload, terminal.
  std::vector<bool> Allowed;
};

class ProjectRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(ProjectRights, CommandsNeedTheirOperationsRight) {
  const auto& c = GetParam();
  test::TProjectRig rig;
  c.Setup(*rig.Project);
  struct Operation {
    std::function<void(TProject&)> Run;
    TComCommandCode Code;
  };
  // Same order as the Allowed vector in every row.
  const std::vector<Operation> operations = {
      {[](TProject& p) { p.CmdRead(0, 4); }, TComCommandCode::ccRead},
      {[](TProject& p) { p.CmdWrite(0, kData, {}, 0); }, TComCommandCode::ccWrite},
      {[](TProject& p) { p.CmdReset(); }, TComCommandCode::ccReset},
      {[](TProject& p) { p.CmdResetToBoot(); }, TComCommandCode::ccResetToBoot},
      {[](TProject& p) { p.CmdDownload("f"); }, TComCommandCode::ccDownload},
      {[](TProject& p) { p.CmdUploadDebugInfo(); }, TComCommandCode::ccUploadDebugInfo},
      {[](TProject& p) { p.CmdTerminal("x"); }, TComCommandCode::ccTerminal},
  };
  // Guards against a table row whose length does not match the operations.
  ASSERT_EQ(c.Allowed.size(), operations.size());
  for (std::size_t k = 0; k < operations.size(); ++k) {
    SCOPED_TRACE(k);
    rig.Thread->ClearQueue();
    rig.Group.Messages.clear();
    operations[k].Run(*rig.Project);
    // A null parameter object makes the check go by the code alone.
    EXPECT_EQ(rig.Thread->IsCommandQueued(operations[k].Code, nullptr), c.Allowed[k]);
    // A refusal is never silent.
    ASSERT_EQ(rig.Group.Messages.size(), c.Allowed[k] ? 0u : 1u);
    if (!c.Allowed[k]) {
      // rfind with position 0 is a starts-with test: level 1 and the fixed refusal prefix.
      EXPECT_EQ(rig.Group.Messages[0].first, 1);
      EXPECT_EQ(rig.Group.Messages[0].second.rfind("Command refused: the user has no right to ", 0),
                0u);
    }
  }
  // Connecting and asking for the target information need no right.
  rig.Thread->ClearQueue();
  rig.Project->CmdConnect();
  rig.Project->CmdTargetInfo();
  EXPECT_TRUE(rig.Thread->IsCommandQueued(TComCommandCode::ccConnect, nullptr));
  EXPECT_TRUE(rig.Thread->IsCommandQueued(TComCommandCode::ccInfo, nullptr));
}

// Without a required log-in and with nobody logged in, everything is allowed. When a log-in is
// required and nobody is in, everything is refused. The last row refuses everything even though a
// user with all rights is logged in, because the requirement was switched off afterwards.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectRights,
    ::testing::Values(
        RightsCase{"DefaultNobodyNoLogin", [](TProject&) {}, {1, 1, 1, 1, 1, 1, 1}},
        RightsCase{"LoginRequiredNobodyIn",
                   [](TProject& p) { p.Users().SetLoginRequired(true); },
                   {0, 0, 0, 0, 0, 0, 0}},
        RightsCase{"AllRights", [](TProject& p) { test::LogIn(p, kAllPrivileges); },
                   {1, 1, 1, 1, 1, 1, 1}},
        RightsCase{"ReadOnly",
                   [](TProject& p) { test::LogIn(p, PrivilegeBit(upCommReadDataItems)); },
                   {1, 0, 0, 0, 0, 0, 0}},
        RightsCase{"WriteResetBoot",
                   [](TProject& p) {
                     // Rights are bit flags combined with OR, and each one unlocks only its own
                     // operations.
                     test::LogIn(p, kRightWrite | kRightReset | kRightBoot);
                   },
                   {0, 1, 1, 1, 0, 0, 0}},
        RightsCase{"DownloadUploadTerminal",
                   [](TProject& p) {
                     test::LogIn(p, kRightDownload | kRightUpload | kRightTerminal);
                   },
                   {0, 0, 0, 0, 1, 1, 1}},
        RightsCase{"LoggedInWithoutRequiredLogin",
                   [](TProject& p) {
                     test::LogIn(p, kAllPrivileges);
                     p.Users().SetLoginRequired(false);
                   },
                   {0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Status and settings ------------------------------------------------------

TEST(Project, WithoutAThreadItIsDisconnected) {
  // A project without a thread reports neutral values and no read collections.
  TProject project;
  EXPECT_EQ(project.GetConnectionStatus(), csDisconnected);
  EXPECT_EQ(project.GetConnectionString(), "");
  EXPECT_EQ(project.GetConnectionFRC(), 0);
  EXPECT_TRUE(project.GetLastReadData().empty());
  // Taking debug information from the target is on by default.
  EXPECT_TRUE(project.GetDebugInfoFromTarget());
  EXPECT_FALSE(project.GetConnected());
  EXPECT_EQ(project.GetReadCollections(), nullptr);

  test::TProjectRig rig;
  EXPECT_EQ(rig.Project->GetConnectionStatus(), csDisconnected);
}

TEST(Project, AddProfileCopiesTheLastOne) {
  TProject project;
  // With no profiles, AddProfile returns index 0, yet there is no current profile because the new
  // one is not active.
  project.ComProfiles().Clear();
  EXPECT_EQ(project.AddProfile(), 0);
  EXPECT_EQ(project.GetCurrentProfile(), nullptr);
  project.ComProfiles()[0].SetReadRetryCount(9);
  project.ComProfiles()[0].SetActive(true);
  // The second profile copies the last one, so the retry count 9 carries over; the current profile
  // is the active one at index 0.
  EXPECT_EQ(project.AddProfile(), 1);
  EXPECT_EQ(project.ComProfiles()[1].ReadRetryCount(), 9);
  EXPECT_EQ(project.GetCurrentProfile(), &project.ComProfiles()[0]);
}

TEST(Project, ProtocolModeIsQueuedOnlyWhenItChanges) {
  test::TProjectRig rig;
  rig.Thread->ClearQueue();
  // Protocol mode starts enabled, so setting it on again queues nothing.
  rig.Project->SetProtocolEnabled(true);
  EXPECT_FALSE(rig.Thread->IsBusy());
  rig.Project->SetProtocolEnabled(false);
  // System id 0 with the value 0 for off.
  const TIntParams off(0, 0);
  EXPECT_TRUE(rig.Thread->IsCommandQueued(TComCommandCode::ccTerminalRawData, &off));
  EXPECT_FALSE(rig.Project->GetProtocolEnabled());
}

TEST(Project, ApplyDirectoryPassesTheFolderOn) {
  test::TProjectRig rig;
  rig.Project->SetModified(false);
  rig.Group.Changes.clear();
  // A file path splits into file name, name and folder with its trailing slash. The thread gets
  // the whole path, and the users' name becomes "users_" followed by the file's stem.
  rig.Project->ApplyDirectory("/data/plant/site.qvp");
  EXPECT_EQ(rig.Project->FileName(), "/data/plant/site.qvp");
  EXPECT_EQ(rig.Project->Name(), "site.qvp");
  EXPECT_EQ(rig.Project->GetDirectory(), "/data/plant/");
  EXPECT_EQ(rig.Thread->GetProjectDirectory(), "/data/plant/site.qvp");
  EXPECT_EQ(rig.Project->Users().Name(), "users_site");
  EXPECT_EQ(rig.Group.Changes, std::vector<std::uint8_t>{kChangeProjectChanged});
  EXPECT_EQ(rig.Group.GroupChanges, 1);

  // The same path again raises no further group change.
  rig.Project->ApplyDirectory("/data/plant/site.qvp");  // the same: nothing
  EXPECT_EQ(rig.Group.GroupChanges, 1);
  // With this path FileName keeps only the folder and Name becomes empty.
  rig.Project->SetDirectory("/other/folder/file.xml");
  EXPECT_EQ(rig.Project->FileName(), "/other/folder/");
  EXPECT_EQ(rig.Project->Name(), "");
}

// ---- Window items, files and resources ----------------------------------------

TEST(ProjectWindowItems, ItemsEnterTheListOfTheirKindAtTheirIndex) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  const auto make = [](std::uint8_t kind, const std::string& caption) {
    auto item = std::make_unique<TWindowItem>();
    item->SetKind(kind);
    item->SetCaption(caption);
    return item;
  };
  p.SetModified(false);
  rig.Group.Changes.clear();
  // Index -1 and an index past the end both append, and 0 inserts at the front, so the order
  // becomes c, a, b.
  p.AddWindowItem(make(kWindowKindChart, "a"), -1);
  p.AddWindowItem(make(kWindowKindChart, "b"), 5);  // beyond the end: appended
  TWindowItem* first = p.AddWindowItem(make(kWindowKindChart, "c"), 0);
  ASSERT_EQ(p.Charts().Count(), 3);
  EXPECT_EQ(p.Charts()[0].Caption(), "c");
  EXPECT_EQ(p.Charts()[2].Caption(), "b");
  // The item points back to the project that took it.
  EXPECT_EQ(first->Project(), static_cast<TPartsProject*>(&p));
  EXPECT_EQ(p.Tables().Count(), 0);
  EXPECT_EQ(rig.Group.CountChanges(kChangeWindowItemAdded), 3);
  EXPECT_TRUE(p.GetModified());
  // The terminal kind has no list, so adding it throws; a null item returns null without throwing.
  EXPECT_THROW(p.AddWindowItem(make(kWindowKindTerminal, "t"), 0), InvalidArgument);
  EXPECT_EQ(p.AddWindowItem(nullptr, 0), nullptr);

  // Moving an item of another project's list.
  TProject other;
  TWindowItem* foreign = other.AddWindowItem(make(kWindowKindScript, "s"), -1);
  EXPECT_EQ(p.RemoveWindowItem(foreign, false), -1);  // not this project's: left alone
  // Moving takes the item out of the other project's script list and puts it into this project's.
  p.MoveWindowItem(*foreign, 0);
  EXPECT_EQ(other.Scripts().Count(), 0);
  ASSERT_EQ(p.Scripts().Count(), 1);

  std::unique_ptr<TWindowItem> taken;
  // Removal returns the item's index, and with true it hands ownership out through taken with the
  // item's owner list cleared.
  EXPECT_EQ(p.RemoveWindowItem(&p.Charts()[1], true, &taken), 1);
  EXPECT_EQ(taken->Caption(), "a");
  EXPECT_EQ(taken->OwnerList(), nullptr);
  // After a left, c is still at index 0.
  EXPECT_EQ(p.RemoveWindowItem(first, false), 0);
  EXPECT_EQ(p.Charts().Count(), 1);
  EXPECT_EQ(p.WindowListOfKind(kWindowKindTerminal), nullptr);
  // The terminal is a single fixed item outside the kind lists.
  EXPECT_EQ(p.Terminal().Kind(), kWindowKindTerminal);
  EXPECT_TRUE(p.Terminal().VisibilityFixed());
}

TEST(ProjectWindowItems, PartsReportToTheGroupAndResourcesFollowTheFolder) {
  // The process id in the folder name keeps parallel runs apart; any leftovers are removed first.
  const std::string base =
      ::testing::TempDir() + "project_folders_" + std::to_string(::getpid()) + "/";
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base + "old/metadata/resources");
  { std::ofstream(base + "old/metadata/resources/logo.png") << "png"; }

  test::TProjectRig rig;
  TProject& p = *rig.Project;
  p.Resources().Add(std::make_unique<TResourceItem>("Logo", "logo", "png", 1));
  // Changing the folder from old to new is expected to bring the resource file along under the new
  // metadata path.
  p.ApplyDirectory(base + "old/");
  p.ApplyDirectory(base + "new/");
  EXPECT_TRUE(std::filesystem::exists(base + "new/metadata/resources/logo.png"));

  p.SetModified(false);
  rig.Group.Changes.clear();
  rig.Group.Progress.clear();
  auto entry = std::make_unique<TApplicationFileEntry>();
  entry->SetFilePath("fw.kqf");
  p.ApplicationFiles().Add(std::move(entry));
  // Adding an application file raises code 6 once and marks the project.
  EXPECT_EQ(rig.Group.Changes, std::vector<std::uint8_t>{6});
  EXPECT_TRUE(p.GetModified());

  TXml document;
  // The table element loads and the chart element is not taken into the tables list; the caption
  // "Loading" is reported twice as progress.
  document.SetText("<tables><table><item_caption>T</item_caption></table><chart/></tables>");
  p.Tables().LoadFromXml(&document.Nodes().GetNode(0), "Loading");
  EXPECT_EQ(p.Tables().Count(), 1);
  EXPECT_EQ(rig.Group.Progress, (std::vector<std::string>{"Loading", "Loading"}));
  std::filesystem::remove_all(base);
}

// ---- Thread binding ------------------------------------------------------------

TEST(ProjectThread, AttachingCreatesTheCollectionsAndHandsTheSettingsOver) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  TComThread& t = *rig.Thread;
  // Detaching first means the folder reaches the thread only through the next attach.
  p.SetComThread(nullptr);
  p.ApplyDirectory("/data/plant/");
  p.SetComThread(&t);
  EXPECT_EQ(t.GetProjectDirectory(), "/data/plant/");  // the cache folder of the target
  EXPECT_EQ(p.ComThread(), &t);
  // Four read collections and one write collection.
  EXPECT_EQ(test::CollectionCounts(t), std::make_pair(4, 1));
  // The history collection comes first, then the second, main and third periodic ones, matched by
  // index below.
  const std::vector<std::pair<std::string, std::uint8_t>> reads = {
      {p.HistoryReadCollectionId(), kCollectionHistory},
      {p.SecondReadCollectionId(), kCollectionPeriodic},
      {p.ReadCollectionId(), kCollectionPeriodic},
      {p.ThirdReadCollectionId(), kCollectionPeriodic}};
  for (std::size_t k = 0; k < reads.size(); ++k) {
    EXPECT_EQ(t.IndexOfReadCollection(reads[k].first), static_cast<int>(k));
    EXPECT_EQ(t.GetReadCollectionMode(static_cast<int>(k)), reads[k].second);
  }
  EXPECT_EQ(t.IndexOfWriteCollection(p.WriteCollectionId()), 0);
  EXPECT_TRUE(t.SameComProfiles(0, p.ComProfiles()));
  const TIntParams protocolOn(0, 1);
  // Attaching also pushes protocol mode on with system id 0.
  EXPECT_TRUE(t.IsCommandQueued(TComCommandCode::ccTerminalRawData, &protocolOn));
  // Three thread change codes have been raised since the rig was built.
  EXPECT_EQ(rig.Group.CountChanges(kChangeComThread), 3);

  // The thread's events reach the group through the project.
  t.FireMessage(2, "from the thread");
  ASSERT_EQ(rig.Group.Messages.size(), 1u);
  EXPECT_EQ(rig.Group.Messages[0].second, "from the thread");
}

TEST(ProjectThread, TheSameThreadAgainHandsOverOnlyWhatChanged) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  const std::string readId = p.ReadCollectionId();
  rig.Group.Changes.clear();
  // The same thread again creates no collections, keeps the ids and raises no thread change code.
  p.UpdateComThread(true);
  EXPECT_EQ(p.ReadCollectionId(), readId);
  EXPECT_EQ(test::CollectionCounts(*rig.Thread), std::make_pair(4, 1));
  EXPECT_EQ(rig.Group.CountChanges(kChangeComThread), 0);

  // An options change updates the binding on its own, and the thread takes the new bytes per
  // address with the collection ids unchanged.
  p.Options().SetBytesPerAddress(2);  // an options change forces an update
  EXPECT_EQ(rig.Thread->BytesPerAddress(), 2);
  EXPECT_EQ(rig.Group.CountChanges(kChangeComThread), 1);
  EXPECT_EQ(rig.Environment.Gets, 3);
  EXPECT_EQ(p.ReadCollectionId(), readId);
}

TEST(ProjectThread, LeavingDeletesCollectionsAndClearsTheHandlers) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  // An on-demand list adds its own collections; the detach below must remove them too.
  rig.AddList().SetReadMode(kReadModeOnDemand);
  rig.Group.Changes.clear();
  p.SetComThread(nullptr);
  EXPECT_EQ(test::CollectionCounts(*rig.Thread), std::make_pair(0, 0));
  EXPECT_EQ(p.ReadCollectionId(), "");
  // The environment is told once, by project id, that the project let go of the thread.
  EXPECT_EQ(rig.Environment.Released, std::vector<std::string>{p.Id()});
  EXPECT_EQ(rig.Group.CountChanges(kChangeComThread), 1);
  // After detaching, the thread's events reach neither messages nor commands.
  rig.Thread->FireMessage(1, "after leaving");
  rig.Thread->FireCommand(0, TComCommandCode::ccInfo, true);
  EXPECT_TRUE(rig.Group.Messages.empty());
  EXPECT_TRUE(rig.Group.Commands.empty());
}

TEST(ProjectThread, OnlyAPrimaryProjectSetsTheThreadsHandlers) {
  test::TProjectRig rig;
  rig.Project->SetComThread(nullptr);
  TProject secondary(&rig.Environment);
  secondary.SetGroup(&rig.Group);
  // System id 1 with the rig project as primary makes this a subsystem that shares its thread.
  SetSystem(secondary, 1, rig.Project->Id());
  secondary.UpdateComThread(true);
  ASSERT_EQ(secondary.ComThread(), rig.Thread.get());
  // The primary has detached and a subsystem sets no handlers, so the message reaches no one.
  rig.Thread->FireMessage(1, "nobody hears");
  EXPECT_TRUE(rig.Group.Messages.empty());
  // The subsystem's profiles sit in the thread under system id 1.
  EXPECT_TRUE(rig.Thread->SameComProfiles(1, secondary.ComProfiles()));
  // Detaches before the local project goes out of scope.
  secondary.SetComThread(nullptr);
}

TEST(ProjectThread, AThreadChangeMovesTheListsCollections) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  // Debug information lets the items' symbols resolve to addresses.
  EXPECT_TRUE(p.DebugInfo().LoadFromBytes(test::MeterBlob()));
  TDataItemList& periodic = rig.AddList();
  TDataItemList& onDemand = rig.AddList();
  onDemand.SetReadMode(kReadModeOnDemand);
  for (TDataItemList* list : {&periodic, &onDemand}) {
    auto item = std::make_unique<TDataItem>();
    item->SetFullSymbol("../src/meter.c@lEnergyTotal");
    list->AddItem(std::move(item));
  }

  // A second thread on the rig's hand-over and clock, which the environment returns on the next
  // update.
  TComThread other("thread1", rig.HandOver, rig.Clock);
  rig.Environment.Thread = &other;
  p.UpdateComThread(true);
  ASSERT_EQ(p.ComThread(), &other);
  EXPECT_EQ(test::CollectionCounts(*rig.Thread), std::make_pair(0, 0));
  // The periodic list shares the project's read and write collections, while the on-demand list
  // brings one of each. That gives the project's 4 reads plus 1, and its 1 write plus 1.
  EXPECT_EQ(test::CollectionCounts(other), std::make_pair(5, 2));
  EXPECT_EQ(periodic.GetReadCollectionId(), p.ReadCollectionId());
  EXPECT_EQ(periodic.GetWriteCollectionId(), p.WriteCollectionId());
  EXPECT_EQ(other.GetReadCollectionMode(other.IndexOfReadCollection(onDemand.GetReadCollectionId())),
            kCollectionOnDemand);
  EXPECT_GE(other.IndexOfWriteCollection(onDemand.GetWriteCollectionId()), 0);

  // The items read there again at once.
  test::Feed(other, periodic.GetReadCollectionId(), 7);
  p.RunPeriodic();
  EXPECT_TRUE(periodic.GetDataReceived());
  p.SetComThread(nullptr);
}

TEST(ProjectThread, ProfilesPulledFromTheThreadAreNotPushedBack) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  TComProfiles changed;
  changed.AssignSystem(p.ComProfiles(), -1);
  changed[0].SetName("switched by the thread");
  rig.Thread->SetComProfiles(0, changed);
  rig.Thread->ClearQueue();
  p.SetModified(false);

  // Pulling copies the thread's profiles into the project and marks it modified, but it queues no
  // reopen back.
  p.PullProfiles();
  EXPECT_EQ(p.ComProfiles()[0].Name(), "switched by the thread");
  EXPECT_TRUE(p.GetModified());
  EXPECT_FALSE(rig.Thread->IsBusy());  // no reopen echo

  p.ComProfiles()[0].SetName("the user's");  // a change of the project's own goes out
  EXPECT_TRUE(rig.Thread->IsCommandQueued(TComCommandCode::ccReopen, nullptr));
}

TEST(ProjectThread, CodecSettingsWaitForAThreadAndReachIt) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  p.SetComThread(nullptr);
  rig.Environment.Thread = nullptr;
  p.SetApplicationCodecId("_codec_a_");
  p.SetApplicationCodecConfig("<a>1</a>");
  // Without a thread the settings stay on the project until one is attached.
  p.UpdateComThread(false);  // no thread: the settings wait
  EXPECT_EQ(p.GetApplicationCodecId(), "_codec_a_");

  rig.Environment.Thread = rig.Thread.get();
  // Attaching hands the waiting codec id and config to system 0 of the thread.
  p.UpdateComThread(false);
  EXPECT_EQ(rig.Thread->GetTargetAppCodecId(0), "_codec_a_");
  EXPECT_EQ(rig.Thread->GetTargetAppCodecConfig(0), "<a>1</a>");
  EXPECT_EQ(p.GetApplicationCodecConfig().Config(), "<a>1</a>");

  // Id and text change together: the thread must get the new pair.
  p.SetApplicationCodecId("_codec_b_");
  p.SetApplicationCodecConfig("<b>2</b>");
  p.UpdateComThread(false);
  // The project's config object must carry the new id together with the new text.
  const TPluginConfig& config = p.GetApplicationCodecConfig();
  EXPECT_EQ(config.Id(), "_codec_b_");
  EXPECT_EQ(rig.Thread->GetTargetAppCodecId(0), "_codec_b_");
  EXPECT_EQ(rig.Thread->GetTargetAppCodecConfig(0), "<b>2</b>");
}

// ---- Periodic step --------------------------------------------------------------

TEST(ProjectPeriodic, ReceivedValuesReachTheItemsAndTheGroup) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  ASSERT_TRUE(p.DebugInfo().LoadFromBytes(test::MeterBlob()));
  TDataItemList& list = rig.AddList();
  auto make = [&](const std::string& symbol, TItemUsage usage) -> TDataItem& {
    auto item = std::make_unique<TDataItem>();
    TDataItem& added = *item;
    list.AddItem(std::move(item));
    added.SetUsage(usage);
    // The large maximum keeps the fed values within range.
    added.SetMaximumAsInt(1 << 30);
    added.SetFullSymbol(symbol);
    return added;
  };
  TDataItem& power = make("../src/meter.c@sPhase[2].lPower", iuValue);
  TDataItem& voltage = make("../src/meter.c@sPhase[2].uVoltage", iuParam);
  // The value item is scaled by 0.5, so its raw 0x02020202 (33686018) shows as the text 16843009.
  power.SetMultiplier(0.5);
  p.BuildCollections();

  // Feeding 2 fills the block with the byte 2, so the four-byte item reads 0x02020202 and the
  // two-byte one 0x0202.
  test::Feed(*rig.Thread, p.ReadCollectionId(), 2);
  p.RunPeriodic();
  EXPECT_EQ(power.GetValueAsInt(), 0x02020202);
  EXPECT_EQ(power.GetValueAsText(), "16843009");
  EXPECT_EQ(voltage.GetValueAsInt(), 0);  // a parameter keeps its own value
  EXPECT_TRUE(voltage.GetDataReceived());
  // Only the value item is announced; the parameter is marked as received without taking the
  // value.
  ASSERT_EQ(rig.Group.ItemUpdates.size(), 1u);
  EXPECT_EQ(std::get<2>(rig.Group.ItemUpdates[0]), &power);

  p.RunPeriodic();  // the samples were dropped: nothing new
  EXPECT_EQ(rig.Group.ItemUpdates.size(), 1u);

  // A requested read announces both items even though they are unchanged (1 + 2 = 3), and the
  // parameter takes 0x0202.
  list.TriggerRead(false);
  test::Feed(*rig.Thread, p.ReadCollectionId(), 2);
  p.RunPeriodic();  // requested: announced though unchanged, parameter taken
  EXPECT_EQ(rig.Group.ItemUpdates.size(), 3u);
  EXPECT_EQ(voltage.GetValueAsInt(), 0x0202);
}

// A tick without a delivery since the last one asks no item for its value;
// every delivery still reaches the items, also one that comes from another
// thread while the items take the previous one.
TEST(ProjectPeriodic, AnIdleTickAsksNoItemAndNoDeliveryIsLost) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  ASSERT_TRUE(p.DebugInfo().LoadFromBytes(test::MeterBlob()));
  TDataItemList& list = rig.AddList();
  std::vector<TDataItem*> items;
  for (const char* symbol :
       {"../src/meter.c@sPhase[1].lPower", "../src/meter.c@sPhase[2].lPower"}) {
    auto item = std::make_unique<TDataItem>();
    items.push_back(item.get());
    list.AddItem(std::move(item));
    items.back()->SetUsage(iuValue);
    items.back()->SetMaximumAsInt(1 << 30);
    items.back()->SetFullSymbol(symbol);
  }
  p.BuildCollections();
  const std::string id = p.ReadCollectionId();
  const auto values = [&] {
    return std::vector<std::int64_t>{items[0]->GetValueAsInt(), items[1]->GetValueAsInt()};
  };

  // ValueLookups counts how often the items ask the thread for a value.
  const std::uint64_t before = rig.Thread->ValueLookups();
  for (int tick = 0; tick < 3; ++tick) p.RunPeriodic();
  EXPECT_EQ(rig.Thread->ValueLookups(), before);

  test::Feed(*rig.Thread, id, 2);
  p.RunPeriodic();
  EXPECT_EQ(values(), (std::vector<std::int64_t>{0x02020202, 0x02020202}));
  const std::uint64_t afterDelivery = rig.Thread->ValueLookups();
  // Each of the two items asked at least once.
  EXPECT_GE(afterDelivery, before + 2);
  for (int tick = 0; tick < 3; ++tick) p.RunPeriodic();
  EXPECT_EQ(rig.Thread->ValueLookups(), afterDelivery);
  // One update per item for the single delivery.
  EXPECT_EQ(rig.Group.ItemUpdates.size(), 2u);

  // The worker's stand-in stores the next block while the host holds the
  // collections in the step: it waits for the lock and stores after it.
  std::thread worker;
  std::atomic<bool> storing{false};
  // On the first update a worker thread feeds 5 while the step still holds the collections. The
  // handler waits until the worker has started and lets it block on the lock for 20 ms. The
  // storing flag keeps later updates from starting more workers.
  rig.Group.OnItemUpdate = [&](TDataItem&) {
    if (storing.load()) return;
    worker = std::thread([&] {
      storing.store(true);
      test::Feed(*rig.Thread, id, 5);
    });
    while (!storing.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  test::Feed(*rig.Thread, id, 4);
  p.RunPeriodic();
  worker.join();
  // This step saw only block 4; block 5, stored after the lock was released, arrives on the next
  // step, for 2 + 2 + 2 = 6 updates.
  EXPECT_EQ(values(), (std::vector<std::int64_t>{0x04040404, 0x04040404}));
  p.RunPeriodic();
  EXPECT_EQ(values(), (std::vector<std::int64_t>{0x05050505, 0x05050505}));
  EXPECT_EQ(rig.Group.ItemUpdates.size(), 6u);
}

// ---- Debug information ------------------------------------------------------------

TEST(ProjectDebugInfo, TheTargetsBlobLoadsOnceAndSetsTheBytesPerAddress) {
  test::TProjectRig rig;
  TProject& p = *rig.Project;
  // No valid blob yet, so loading from the target fails.
  EXPECT_FALSE(p.LoadDebugInfoFromTarget());  // no valid blob
  p.TargetSystem().SetDebugInfoData(test::FirmwareBlob("meter_dwarf4.elf", 2, 2));
  // The blob is marked valid by hand so that it can be loaded.
  p.TargetSystem().DebugInfoValid = true;

  // Switching off and then on makes the transition that triggers a load.
  p.SetDebugInfoFromTarget(false);
  rig.Group.Changes.clear();
  p.SetDebugInfoFromTarget(true);
  const int loads = rig.Group.CountChanges(TDebugInfoWrapper::kChangeCode);
  EXPECT_GT(loads, 0);
  p.SetDebugInfoFromTarget(true);  // no second load
  EXPECT_EQ(rig.Group.CountChanges(TDebugInfoWrapper::kChangeCode), loads);
  EXPECT_TRUE(p.DebugInfo().IsLoaded());
  EXPECT_TRUE(p.GetDebugInfoFromTarget());
  // The blob's bytes per address, 2, replaces the project's 1 and reaches the thread, and the
  // mismatch is reported at level 3.
  EXPECT_EQ(p.Options().BytesPerAddress(), 2);
  EXPECT_EQ(rig.Thread->BytesPerAddress(), 2);
  ASSERT_FALSE(rig.Group.Messages.empty());
  EXPECT_EQ(rig.Group.Messages.back(),
            std::make_pair(std::uint8_t{3},
                           std::string("Loaded debug info reports different bytes per address "
                                       "parameter (2) than specified for this project (1). "
                                       "Project settings were updated.")));

  // Turning the source off unloads the parsed tables.
  p.SetDebugInfoFromTarget(false);  // parsed tables go
  EXPECT_FALSE(p.DebugInfo().IsLoaded());
}

TEST(ProjectDebugInfo, AFileTurnsTheTargetSourceOffAndKeepsTheLoadersTables) {
  // A loader list with one library, which the environment offers to the project.
  TPluginList loaders(&plugin_host::CreatePlugin<plugin_host::TPluginDebugInfo>, true);
  ASSERT_EQ(loaders.Add(test::kLoaderLibrary), 0);
  test::TProjectRig rig;
  rig.Environment.Loaders = &loaders;
  TProject& p = *rig.Project;
  p.Options().SetBytesPerAddress(2);  // binds the group's loader too
  ASSERT_NE(p.DebugInfo().Loader(), nullptr);
  rig.Group.Messages.clear();

  const std::string file = test::Firmware("meter_dwarf4.elf");
  // Loading from a file turns the target source off and takes the file's bytes per address, 1,
  // over the project's 2.
  ASSERT_TRUE(p.LoadDebugInfo(file));
  EXPECT_FALSE(p.GetDebugInfoFromTarget());
  EXPECT_TRUE(p.DebugInfo().IsLoaded());
  EXPECT_EQ(p.Options().BytesPerAddress(), 1);
  const std::vector<std::pair<std::uint8_t, std::string>> expected = {
      {3, "Loaded debug info reports different bytes per address parameter (1) than specified "
          "for this project (2). Project settings were updated."},
      {5, "Debug info has been loaded from file \"" + file + "\"."}};
  // The mismatch note comes first at level 3, then the load note at level 5.
  EXPECT_EQ(rig.Group.Messages, expected);

  rig.Group.Messages.clear();
  ASSERT_TRUE(p.LoadDebugInfo(file));  // the source is off already: no comparison
  ASSERT_EQ(rig.Group.Messages.size(), 1u);
  EXPECT_EQ(rig.Group.Messages[0].first, 5);
  // A missing file returns false.
  EXPECT_FALSE(p.LoadDebugInfo(test::Firmware("missing.elf")));
  p.DebugInfo().Unload();
}

TEST(ProjectDebugInfo, TheGroupsLoaderListBindsTheLoader) {
  TPluginList loaders(&plugin_host::CreatePlugin<plugin_host::TPluginDebugInfo>, true);
  ASSERT_EQ(loaders.Add(test::kLoaderLibrary), 0);
  test::TProjectRig rig;
  rig.Environment.Loaders = &loaders;
  // The update binds the first loader from the environment's list.
  rig.Project->UpdateComThread(false);
  EXPECT_EQ(rig.Project->DebugInfo().Loader(), loaders[0].Plugin());
  rig.Project->DebugInfo().SetLoaderId("_no_such_loader_");  // falls back to the selected one
  rig.Project->UpdateComThread(false);
  EXPECT_EQ(rig.Project->DebugInfo().Loader(), loaders[0].Plugin());
  // Without a loader list the binding is cleared.
  rig.Environment.Loaders = nullptr;
  rig.Project->UpdateComThread(false);
  EXPECT_EQ(rig.Project->DebugInfo().Loader(), nullptr);
}

// ---- With the worker running -------------------------------------------------------

TEST(ProjectRunning, CommandsComeBackAndATargetRecordIsCopied) {
  test::TProjectRig rig;
  // Starts the worker and connects system 0; the connect completion must have reached the group.
  rig.StartConnected();
  EXPECT_TRUE(std::any_of(rig.Group.Commands.begin(), rig.Group.Commands.end(), [](const auto& c) {
    return c.Code == TComCommandCode::ccConnect && c.Success && c.SystemId == 0;
  }));
  EXPECT_TRUE(rig.Project->GetConnected());

  rig.Project->CmdTargetInfo();
  // Waits until the latest completion is the information command, after which the target record
  // has been copied into the project.
  rig.WaitFor([&] { return rig.Group.Commands.back().Code == TComCommandCode::ccInfo; });
  EXPECT_EQ(rig.Project->TargetSystem().Name, "Device");

  // Log-in requests are answered by the group.
  rig.Group.LoginUser = "user";
  rig.Group.LoginPassword = "secret";
  std::string user = "preset";
  std::string password = "preset";
  // The request returns true and the group's answer replaces the preset values.
  EXPECT_TRUE(rig.Thread->FireLoginRequest(0, "Device", user, password));
  EXPECT_EQ(user, "user");
  EXPECT_EQ(rig.Group.LoginRequests, 1);
}

// A thread never calls into a project that is gone.
TEST(ProjectRunning, AFreedProjectHearsNothing) {
  test::TProjectRig rig;
  rig.StartConnected();
  // The project is freed while the thread keeps running, and the commands queued next still run to
  // the end.
  rig.Project.reset();
  const std::size_t commands = rig.Group.Commands.size();
  rig.Queue(TComCommandCode::ccInfo);
  rig.Queue(TComCommandCode::ccDisconnect);
  rig.WaitFor([&] { return !rig.Thread->IsSystemConnected(0) && !rig.Thread->IsBusy(); });
  // No completion reached the group after the project was gone.
  EXPECT_EQ(rig.Group.Commands.size(), commands);
}

}  // namespace
}  // namespace surpio::runtime
