/*
 * Tests communication profiles and the list that holds them. A single profile is checked for its
 * defaults, the fixed order of its XML keys and a full XML round trip. It is also checked for the
 * fields that IsEqual compares and Assign copies, and for how loading treats missing or unreadable
 * values. The list is checked per system id: which profile is active and at what position, how
 * activating by position or target mode switches the others off, how AssignSystem replaces one
 * system's profiles, and how a reset builds one default profile from plug-in identities. Change
 * notifications are observed through a code recorder attached with SetOnNotify.
 */
#include "runtime/model/com_profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/plugin_host/plugin_driver.h"
#include "runtime/kernel/plugin_list.h"
#include "shared/plugin_host/plugin_protocol.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using plugin_host::CreatePlugin;
using plugin_host::TPluginDriver;
using plugin_host::TPluginProtocol;
using testing::SavedText;
using testing::TCodeRecorder;
using testing::TDoc;

// A profile of a system id with an active flag and a target mode.
struct TProfileSpec {
  std::int32_t SystemId;
  bool Active;
  // Mode defaults to 1, and an empty Name keeps the profile's default name, so most specs give
  // just the system id and the flag.
  std::uint8_t Mode = 1;
  std::string Name = {};
};

void Fill(TComProfiles& list, const std::vector<TProfileSpec>& specs) {
  // Clearing first lets a test refill a list that already holds profiles. Profiles go in spec
  // order, which is the list order the position-based tests count from.
  list.Clear();
  for (const TProfileSpec& spec : specs) {
    auto profile = std::make_unique<TComProfile>();
    profile->SetSystemId(spec.SystemId);
    profile->SetActive(spec.Active);
    profile->SetTargetMode(spec.Mode);
    if (!spec.Name.empty()) profile->SetName(spec.Name);
    list.Add(std::move(profile));
  }
}

std::vector<bool> ActiveFlags(const TComProfiles& list) {
  std::vector<bool> flags;
  // One flag per profile in list order, so a whole list is compared in one expectation.
  for (const TComProfile& profile : list) flags.push_back(profile.Active());
  return flags;
}

TEST(ComProfile, Defaults) {
  const TComProfile profile;
  EXPECT_FALSE(profile.Active());
  EXPECT_FALSE(profile.AutoSwitchTargetMode());
  EXPECT_EQ(profile.DataFillIn(), 3);
  EXPECT_EQ(profile.ExpectedTargetName(), "");
  EXPECT_FALSE(profile.LogCommunication());
  EXPECT_EQ(profile.MaxCollectionSize(), 512);
  EXPECT_EQ(profile.Name(), "Nameless profile");
  EXPECT_TRUE(profile.ReadTargetInfo());
  EXPECT_EQ(profile.ReconnectCount(), 10);
  EXPECT_TRUE(profile.SortAppSegments());
  EXPECT_EQ(profile.TargetMode(), 1);
  EXPECT_EQ(profile.ThreadSlowDown(), 0);
  EXPECT_EQ(profile.ReadRetryCount(), 5);
  EXPECT_EQ(profile.WriteRetryCount(), 5);
  EXPECT_EQ(profile.SystemId(), 0);
  // An empty configuration list has active index -1.
  EXPECT_EQ(profile.Drivers().Count(), 0);
  EXPECT_EQ(profile.Drivers().ActiveIndex(), -1);
  EXPECT_EQ(profile.Protocols().ActiveIndex(), -1);
  EXPECT_EQ(profile.Owner(), nullptr);
}

TEST(ComProfile, SavesKeysInOrder) {
  TComProfile profile;
  profile.SetName("Boot");
  // Adding the only driver configuration makes it active, so the saved active_index is 0, while
  // the empty protocol list saves -1.
  profile.Drivers().AddConfig("Serial", "_drv_", "");
  // Every key is written with its value in a fixed order, and the two configuration lists come
  // last.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { profile.SaveToXml(root); }),
            "<root>\n"
            "  <com_profile_name>Boot</com_profile_name>\n"
            "  <active>0</active>\n"
            "  <auto_switch_mode>0</auto_switch_mode>\n"
            "  <com_data_fill_in>3</com_data_fill_in>\n"
            "  <com_target_name_expected></com_target_name_expected>\n"
            "  <com_log_communication>0</com_log_communication>\n"
            "  <com_max_coll_size>512</com_max_coll_size>\n"
            "  <com_thread_read_retry_count>5</com_thread_read_retry_count>\n"
            "  <com_read_target_info>1</com_read_target_info>\n"
            "  <com_reconnect_count>10</com_reconnect_count>\n"
            "  <com_thread_slowdown>0</com_thread_slowdown>\n"
            "  <com_thread_sort_app_data_segments>1</com_thread_sort_app_data_segments>\n"
            "  <com_target_mode>1</com_target_mode>\n"
            "  <com_thread_write_retry_count>5</com_thread_write_retry_count>\n"
            "  <com_driver_configurations>\n"
            "    <plugin_configuration>\n"
            "      <pc_name>Serial</pc_name>\n"
            "      <pc_id>_drv_</pc_id>\n"
            "      <pc_config></pc_config>\n"
            "    </plugin_configuration>\n"
            "    <active_index>0</active_index>\n"
            "  </com_driver_configurations>\n"
            "  <com_protocol_configurations>\n"
            "    <active_index>-1</active_index>\n"
            "  </com_protocol_configurations>\n"
            "</root>\n");
}

TEST(ComProfile, XmlRoundTripOfEveryField) {
  TComProfile profile;
  // The angle brackets check that text values survive escaping in the saved XML.
  profile.SetName("Bootloader <2>");
  profile.SetActive(true);
  profile.SetAutoSwitchTargetMode(true);
  profile.SetDataFillIn(64);
  profile.SetExpectedTargetName("Surpio Tesk");
  profile.SetLogCommunication(true);
  profile.SetMaxCollectionSize(-1);  // stored as it is: no clamping
  profile.SetReadRetryCount(0);
  profile.SetReadTargetInfo(false);
  profile.SetReconnectCount(-3);
  profile.SetThreadSlowDown(25);
  profile.SetSortAppSegments(false);
  profile.SetTargetMode(2);
  profile.SetWriteRetryCount(9);
  // The driver configuration is itself XML, kept as a string.
  profile.Drivers().AddConfig("Serial", "_drv_", "<s><port>/dev/ttyS0</port></s>");
  profile.Protocols().AddConfig("P1", "_p1_", "");
  profile.Protocols().AddConfig("P2", "_p2_", "");
  profile.Protocols().SetActiveIndex(1);

  TDoc doc(SavedText([&](shared::TXmlNode& root) { profile.SaveToXml(root); }));
  TComProfile loaded;
  loaded.LoadFromXml(doc.Root());
  // On load the configuration text is re-serialised with an XML declaration and indentation, so it
  // is copied back from the original before the profiles are compared.
  EXPECT_EQ(loaded.Drivers()[0].Config(),
            "<?xml version=\"1.0\"?>\n<s>\n  <port>/dev/ttyS0</port>\n</s>\n");
  loaded.Drivers()[0].SetConfig(profile.Drivers()[0].Config());
  EXPECT_TRUE(loaded.IsEqual(&profile));

  loaded.SetSystemId(1);  // not stored, but compared
  EXPECT_FALSE(loaded.IsEqual(&profile));
}

// Each field on its own: a change makes the profiles differ, Assign makes
// them equal again.
TEST(ComProfile, EveryFieldCountsInIsEqualAndAssign) {
  // Each entry moves one field away from the value base has. The Name change differs from the
  // default Nameless profile only in letter case, so names compare case-sensitively.
  const std::pair<const char*, std::function<void(TComProfile&)>> changes[] = {
      {"Active", [](TComProfile& p) { p.SetActive(true); }},
      {"AutoSwitchTargetMode", [](TComProfile& p) { p.SetAutoSwitchTargetMode(true); }},
      {"DataFillIn", [](TComProfile& p) { p.SetDataFillIn(4); }},
      {"ExpectedTargetName", [](TComProfile& p) { p.SetExpectedTargetName("T"); }},
      {"LogCommunication", [](TComProfile& p) { p.SetLogCommunication(true); }},
      {"MaxCollectionSize", [](TComProfile& p) { p.SetMaxCollectionSize(64); }},
      {"Name", [](TComProfile& p) { p.SetName("nameless profile"); }},
      {"ReadTargetInfo", [](TComProfile& p) { p.SetReadTargetInfo(false); }},
      {"ReconnectCount", [](TComProfile& p) { p.SetReconnectCount(0); }},
      {"SortAppSegments", [](TComProfile& p) { p.SetSortAppSegments(false); }},
      {"TargetMode", [](TComProfile& p) { p.SetTargetMode(2); }},
      {"ThreadSlowDown", [](TComProfile& p) { p.SetThreadSlowDown(1); }},
      {"ReadRetryCount", [](TComProfile& p) { p.SetReadRetryCount(1); }},
      {"WriteRetryCount", [](TComProfile& p) { p.SetWriteRetryCount(1); }},
      {"SystemId", [](TComProfile& p) { p.SetSystemId(3); }},
      {"driver added", [](TComProfile& p) { p.Drivers().AddConfig("d", "_d_", ""); }},
      {"driver index", [](TComProfile& p) { p.Drivers().SetActiveIndex(-1); }},
      {"protocol text", [](TComProfile& p) { p.Protocols()[0].SetConfig("<p>1</p>"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TComProfile base;
    // base holds one driver and one protocol, so the driver-index change (0 to -1) and the
    // protocol-text change have something to act on.
    base.Drivers().AddConfig("d0", "_d0_", "");
    base.Protocols().AddConfig("p0", "_p0_", "");
    TComProfile other;
    other.Assign(base);
    ASSERT_TRUE(other.IsEqual(&base));
    change(other);
    // Checked from both sides, so neither direction of the comparison misses the field.
    EXPECT_FALSE(other.IsEqual(&base));
    EXPECT_FALSE(base.IsEqual(&other));
    // Assign brings the changed field back, SystemId included.
    base.Assign(other);
    EXPECT_TRUE(base.IsEqual(&other));
  }
}

TEST(ComProfile, LoadKeepsMissingAndUnreadableValues) {
  TComProfile profile;
  profile.SetThreadSlowDown(7);
  profile.Drivers().AddConfig("keep", "_k_", "");
  // The document gives the name key in capitals, a non-numeric reconnect count and a target mode
  // beyond one byte, and no other keys.
  TDoc doc(
      "<root><COM_PROFILE_NAME>Upper</COM_PROFILE_NAME><com_reconnect_count>many</"
      "com_reconnect_count>"
      "<com_target_mode>258</com_target_mode></root>");
  profile.LoadFromXml(doc.Root());
  EXPECT_EQ(profile.Name(), "Upper");  // single keys ignore letter case
  // Keys absent from the XML leave their values as they were.
  EXPECT_EQ(profile.ThreadSlowDown(), 7);
  // The unreadable value many is ignored, keeping the default 10.
  EXPECT_EQ(profile.ReconnectCount(), 10);
  // 258 is 256 + 2, so only the 2 remains.
  EXPECT_EQ(profile.TargetMode(), 2);  // the low byte
  // Without a com_driver_configurations element the existing driver list is kept.
  EXPECT_EQ(profile.Drivers().Count(), 1);
}

TEST(ComProfiles, ActiveProfilePerSystemId) {
  struct Case {
    const char* Name;
    std::vector<TProfileSpec> Profiles;
    std::int32_t SystemId;
    int ActiveListIndex;  // -1: none
    // ActivePosition counts only the profiles of SystemId, and Count is how many profiles that
    // system has.
    int ActivePosition;
    int Count;
  };
  // In the case of positions counting only the system, system 0 owns list indices 1 and 3; the
  // active one at index 3 is the second of its system, so position 1 and count 2. A negative
  // SystemId treats the whole list as one system, so the active third profile has index and
  // position 2 of 3.
  const Case cases[] = {
      {"empty list", {}, 0, -1, -1, 0},
      {"none active", {{0, false}, {0, false}}, 0, -1, -1, 2},
      {"second active", {{0, false}, {0, true}}, 0, 1, 1, 2},
      {"two active: the first wins", {{0, true}, {0, true}}, 0, 0, 0, 2},
      {"positions count only the system",
       {{1, true}, {0, false}, {1, false}, {0, true}},
       0,
       3,
       1,
       2},
      {"other system", {{1, true}, {0, false}, {1, false}, {0, true}}, 1, 0, 0, 2},
      {"unknown system", {{1, true}, {0, true}}, 5, -1, -1, 0},
      {"negative: all profiles", {{1, false}, {0, false}, {2, true}}, -1, 2, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TComProfiles list;
    Fill(list, c.Profiles);
    TComProfile* const expected = c.ActiveListIndex < 0 ? nullptr : &list[c.ActiveListIndex];
    EXPECT_EQ(list.GetActive(c.SystemId), expected);
    EXPECT_EQ(list.GetActiveIndex(c.SystemId), c.ActivePosition);
    EXPECT_EQ(list.CountOf(c.SystemId), c.Count);
    if (expected != nullptr) {
      // GetProfile turns the position back into the same profile.
      EXPECT_EQ(list.GetProfile(c.SystemId, c.ActivePosition), expected);
    }
  }
}

TEST(ComProfiles, SetActiveIndexAndActivateByTargetMode) {
  // System 0 owns list indices 0, 2 and 3, with 0 active; system 1 owns index 1, which is active.
  // Indices 2 and 3 use target mode 2.
  const std::vector<TProfileSpec> start = {
      {0, true, 1}, {1, true, 1}, {0, false, 2}, {0, false, 2}};
  struct Case {
    const char* Name;
    std::function<bool(TComProfiles&)> Action;  // its result (true where none)
    bool Result;
    std::vector<bool> Flags;
  };
  // Position 1 of system 0 is list index 2: it becomes active, the other system-0 profiles go
  // inactive, and system 1 keeps its flag. An out-of-range position leaves system 0 with none
  // active. System -1 counts positions over the whole list, so position 3 activates index 3 and
  // clears all the others. ActivateByTargetMode picks the system's first profile of that mode,
  // here index 2, and returns false, changing nothing, when there is none.
  const Case cases[] = {
      {"position 1 of system 0",
       [](TComProfiles& l) {
         l.SetActiveIndex(0, 1);
         return true;
       },
       true,
       {false, true, true, false}},
      {"position out of range deactivates the system",
       [](TComProfiles& l) {
         l.SetActiveIndex(0, 5);
         return true;
       },
       true,
       {false, true, false, false}},
      {"negative system numbers all profiles",
       [](TComProfiles& l) {
         l.SetActiveIndex(-1, 3);
         return true;
       },
       true,
       {false, false, false, true}},
      {"mode 2 of system 0",
       [](TComProfiles& l) { return l.ActivateByTargetMode(0, 2); },
       true,
       {false, true, true, false}},
      {"no profile of mode 2 in system 1",
       [](TComProfiles& l) { return l.ActivateByTargetMode(1, 2); },
       false,
       {true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TComProfiles list;
    Fill(list, start);
    TCodeRecorder recorder;
    list.SetOnNotify(recorder.Listener());
    // Result and flags are checked together, so a false return is shown to leave the list as it
    // was.
    EXPECT_EQ(c.Action(list), c.Result);
    EXPECT_EQ(ActiveFlags(list), c.Flags);
    // One list-level notification when anything changed, none otherwise.
    if (c.Result) {
      EXPECT_EQ(recorder.Codes, (std::vector<int>{4}));
    } else {
      EXPECT_TRUE(recorder.Codes.empty());
    }
  }
  TComProfiles list;
  Fill(list, start);
  // IndexOfTargetMode gives the position within the system, not the list index: index 2 is the
  // second profile of system 0.
  EXPECT_EQ(list.IndexOfTargetMode(0, 2), 1);
  EXPECT_EQ(list.IndexOfTargetMode(1, 2), -1);
  // Positions 0, 1 and 2 of system 0 are list indices 0, 2 and 3; position 3 and negative
  // positions give null.
  EXPECT_EQ(list.GetProfile(0, 2), &list[3]);
  EXPECT_EQ(list.GetProfile(0, 3), nullptr);
  EXPECT_EQ(list.GetProfile(0, -1), nullptr);
}

TEST(ComProfiles, AssignSystemReplacesOnlyThatSystem) {
  // Target systems are 0, 1, 0 and source systems 1, 0, 1; the names show where each profile came
  // from.
  const std::vector<TProfileSpec> target = {
      {0, true, 1, "t0"}, {1, true, 1, "t1"}, {0, false, 2, "t0b"}};
  const std::vector<TProfileSpec> source = {
      {1, false, 2, "s1"}, {0, true, 1, "s0"}, {1, true, 1, "s1b"}};
  struct Case {
    std::int32_t SystemId;
    std::vector<std::string> Names;
  };
  // The target's profiles of the system go, the rest keep their order, and copies of the source's
  // profiles of that system are appended: for system 0, t0 and t0b go and s0 follows t1. System 2
  // is in neither list, and -1 replaces the whole list.
  const Case cases[] = {
      {0, {"t1", "s0"}},
      {1, {"t0", "t0b", "s1", "s1b"}},
      {2, {"t0", "t1", "t0b"}},
      {-1, {"s1", "s0", "s1b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SystemId);
    TComProfiles from;
    Fill(from, source);
    TComProfiles to;
    Fill(to, target);
    TCodeRecorder recorder;
    to.SetOnNotify(recorder.Listener());
    to.AssignSystem(from, c.SystemId);
    std::vector<std::string> names;
    for (const TComProfile& profile : to) names.push_back(profile.Name());
    EXPECT_EQ(names, c.Names);
    // System 2 changes nothing, so its notifications are not checked.
    if (c.SystemId != 2) {
      EXPECT_EQ(recorder.Codes, (std::vector<int>{4}));
    }
    EXPECT_TRUE(to.IsEqual(&from, c.SystemId)) << "copies carry their system ids";
  }
  TComProfiles self;
  Fill(self, target);
  // A list assigned to itself over all systems keeps its three profiles.
  self.AssignSystem(self, -1);
  EXPECT_EQ(self.Count(), 3);
}

TEST(ComProfiles, IsEqualPerSystem) {
  TComProfiles a;
  TComProfiles b;
  // The same two profiles in opposite order: a per-system comparison sees only one system's
  // profiles, so both systems match.
  Fill(a, {{0, true}, {1, false, 2}});
  Fill(b, {{1, false, 2}, {0, true}});
  EXPECT_TRUE(a.IsEqual(&b, 0));
  EXPECT_TRUE(a.IsEqual(&b, 1));
  EXPECT_FALSE(a.IsEqual(&b, -1));  // same profiles, other order
  // b[1] is b's system-0 profile, so only the system-0 comparison fails.
  b[1].SetDataFillIn(4);
  EXPECT_FALSE(a.IsEqual(&b, 0));
  // Comparing with null gives false.
  EXPECT_FALSE(a.IsEqual(nullptr, 0));
}

TEST(ComProfiles, ResetToDefault) {
  TComProfiles list;
  Fill(list, {{0, true}, {1, true}});
  const TPluginIdentity drivers[] = {{"Serial port driver", "_AB12_TTY_"}};
  const TPluginIdentity protocols[] = {{"Protocol A", "_P_A_"}, {"Protocol B", "_P_B_"}};
  // The existing profiles give way to one active profile named Application with target mode 1. It
  // has one driver configuration per driver identity and one protocol configuration per protocol
  // identity, the first of each active.
  list.ResetToDefault(drivers, protocols);
  ASSERT_EQ(list.Count(), 1);
  const TComProfile& profile = list[0];
  EXPECT_TRUE(profile.Active());
  EXPECT_EQ(profile.Name(), "Application");
  EXPECT_EQ(profile.TargetMode(), 1);
  ASSERT_EQ(profile.Drivers().Count(), 1);
  EXPECT_EQ(profile.Drivers()[0].Name(), "Serial port driver");
  // The id is stored lower case.
  EXPECT_EQ(profile.Drivers()[0].Id(), "_ab12_tty_");
  EXPECT_EQ(profile.Drivers().ActiveIndex(), 0);
  EXPECT_EQ(profile.Protocols().Count(), 2);
  EXPECT_EQ(profile.Protocols().ActiveIndex(), 0);

  // Null identity sources still give the one profile, without configurations.
  list.ResetToDefault(nullptr, nullptr);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Drivers().Count(), 0);
}

// Plug-in identifiers arrive upper case and are stored lower case; lookups
// either way ignore letter case.
TEST(ComProfiles, ResetToDefaultFromLoadedPlugins) {
  const auto fixture = [](const char* name) {
    // Each fixture is a shared library under the directory that SURPIO_PLUGIN_FIXTURE_DIR names.
    return std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_" + name + ".so";
  };
  TPluginList drivers(&CreatePlugin<TPluginDriver>, true);
  ASSERT_EQ(drivers.Add(fixture("driver")), 0);
  // A library that does not exist is refused with -1.
  ASSERT_EQ(drivers.Add(fixture("does_not_exist")), -1);
  TPluginList protocols(&CreatePlugin<TPluginProtocol>, true);
  ASSERT_EQ(protocols.Add(fixture("protocol")), 0);

  TComProfiles list;
  list.ResetToDefault(&drivers, &protocols);
  ASSERT_EQ(list.Count(), 1);
  const TPluginConfigs& driverConfigs = list[0].Drivers();
  ASSERT_EQ(driverConfigs.Count(), 1);
  EXPECT_EQ(driverConfigs[0].Name(), "Loopback driver");
  EXPECT_EQ(driverConfigs[0].Id(), "_0a1b2c3d_loop_driver_");
  // Lookups run both ways: from the plug-in's cached id to its configuration, and from the
  // configuration's id back to the plug-in.
  EXPECT_EQ(driverConfigs.IndexOfId(drivers[0].Plugin()->GetCachedId()), 0);
  EXPECT_EQ(drivers.IndexOfId(driverConfigs.Active()->Id()), 0);
  ASSERT_EQ(list[0].Protocols().Count(), 1);
  EXPECT_EQ(protocols.FindById(list[0].Protocols().Active()->Id()), protocols[0].Plugin());
}

TEST(ComProfiles, ChangeCodes) {
  TComProfiles list;
  TCodeRecorder recorder;
  list.SetOnNotify(recorder.Listener());
  struct Step {
    const char* Name;
    std::function<void()> Action;
    std::vector<int> Codes;
  };
  // Codes here: 1 when a profile is added, 2 when a profile or one of its configuration lists
  // changes, 3 when one is removed, 4 once for a bracket of list updates. Setting an equal value
  // or the system id produces none, and one Assign produces a single 2 however many fields differ.
  const Step steps[] = {
      {"add", [&] { list.Add(std::make_unique<TComProfile>()); }, {1}},
      {"setter", [&] { list[0].SetReconnectCount(3); }, {2}},
      {"equal value", [&] { list[0].SetReconnectCount(3); }, {}},
      {"system id", [&] { list[0].SetSystemId(4); }, {}},
      {"configuration added", [&] { list[0].Drivers().AddConfig("d", "_d_", ""); }, {2}},
      {"configuration changed", [&] { list[0].Drivers()[0].SetName("d2"); }, {2}},
      {"configuration index", [&] { list[0].Protocols().SetActiveIndex(0); }, {}},
      {"assign in one bracket",
       [&] {
         TComProfile source;
         source.SetName("other");
         source.SetDataFillIn(9);
         source.Protocols().AddConfig("p", "_p_", "");
         list[0].Assign(source);
       },
       {2}},
      {"assign of lists only",
       [&] {
         TComProfile source;
         source.Assign(list[0]);
         source.Drivers().Clear();
         list[0].Assign(source);
       },
       {2}},
      {"list update",
       [&] {
         // The add and the field change inside the bracket are not reported one by one; EndUpdate
         // reports a single 4.
         list.BeginUpdate();
         list.Add(std::make_unique<TComProfile>());
         list[0].SetDataFillIn(1);
         list.EndUpdate();
       },
       {4}},
      {"remove", [&] { list.Delete(1); }, {3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    // Codes are cleared per step, so each step is judged alone.
    recorder.Clear();
    step.Action();
    EXPECT_EQ(recorder.Codes, step.Codes);
  }
  recorder.Clear();
  list[0].SetName("x");
  // The recorded object is the changed profile itself, not the list.
  ASSERT_EQ(recorder.Objects.size(), 1u);
  EXPECT_EQ(recorder.Objects[0], &list[0]);
  // Extract hands the profile out of the list, reports removal with code 3 and clears the
  // profile's owner.
  std::unique_ptr<TComProfile> taken = list.Extract(&list[0]);
  EXPECT_EQ(recorder.Codes.back(), 3);
  EXPECT_EQ(taken->Owner(), nullptr);
  recorder.Clear();
  taken->SetName("alone");  // no owner: nobody hears it
  EXPECT_TRUE(recorder.Codes.empty());
}

TEST(ComProfiles, XmlRoundTripWithoutActiveIndex) {
  TComProfiles list;
  Fill(list, {{0, false, 1, "App"}, {0, true, 2, "Boot"}});
  const std::string text = SavedText([&](shared::TXmlNode& root) { list.SaveToXml(root); });
  // rfind at position 0 tests the start of the text: the list is wrapped in communication_profiles
  // and each profile in communication_profile.
  EXPECT_EQ(text.rfind("<root>\n  <communication_profiles>\n    <communication_profile>\n", 0), 0u);
  TDoc doc(text);
  const shared::TXmlNode* profiles = doc.Root().Children().NodeByName("communication_profiles");
  ASSERT_NE(profiles, nullptr);
  // Active flags are stored per profile, so no active_index element is written and the element
  // holds just the two profiles.
  EXPECT_EQ(profiles->Children().NodeByName("active_index"), nullptr);
  EXPECT_EQ(profiles->Children().Count(), 2);
  TComProfiles loaded;
  loaded.LoadFromXml(doc.Root());
  EXPECT_TRUE(loaded.IsEqual(&list, -1));
}

TEST(ComProfiles, LoadHonoursActiveIndexWhereItStands) {
  // Every profile in these cases says it is active.
  const std::string profile = "<communication_profile><active>1</active></communication_profile>";
  struct Case {
    const char* Name;
    std::string Body;
    std::vector<bool> Flags;
  };
  // An active_index applies only to the profiles read before it. After both, it leaves only the
  // second active; between them, it touches only the first, so the second stays active by its own
  // flag. An out-of-range index clears every flag read so far, and an unreadable one changes
  // nothing.
  const Case cases[] = {
      {"after both", profile + profile + "<active_index>1</active_index>", {false, true}},
      {"both active, no index", profile + profile, {true, true}},
      {"before the second", profile + "<active_index>0</active_index>" + profile, {true, true}},
      {"out of range", profile + profile + "<active_index>9</active_index>", {false, false}},
      {"unreadable keeps", profile + "<active_index>x</active_index>", {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The element name is in mixed case, and loading still finds it.
    TDoc doc("<root><Communication_Profiles>" + c.Body + "</Communication_Profiles></root>");
    TComProfiles list;
    list.LoadFromXml(doc.Root());
    EXPECT_EQ(ActiveFlags(list), c.Flags);
    if (c.Flags.size() == 2 && c.Flags[0] && c.Flags[1]) {
      // With two active profiles, the first counts as the active one.
      EXPECT_EQ(list.GetActive(0), &list[0]);
      EXPECT_EQ(list.GetActiveIndex(0), 0);
    }
  }
  TComProfiles kept;
  Fill(kept, {{0, true}});
  TDoc without("<root><other></other></root>");
  // A document without communication_profiles leaves the list as it was.
  kept.LoadFromXml(without.Root());
  EXPECT_EQ(kept.Count(), 1);
}

}  // namespace
}  // namespace surpio::runtime
