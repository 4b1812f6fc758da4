/*
 * ActionRules maps the window's state to eleven enable flags, one for each main action, and a
 * table checks one state per row. Names renders the enabled flags in a fixed order, so a failing
 * row prints exactly which actions differ. The window fixture drives the project through stub
 * numbers and runs AEMainIdle. It then reads the real actions back into the same flags, checking
 * that the idle pass applies each rule to its own action and that the connect combo follows
 * Connect.
 */
#include "desktop/shell/device/action_rules.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <string>

#include "desktop/shell/device/main_actions.h"
#include "shared/qv_api/qv_codes.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

namespace qv = shared::qv;

// The enabled actions by name, so a failing row says which differ.
std::string Names(const TActionEnabling& on) {
  std::string text;
  // A space is inserted only between names, so a state with nothing enabled gives "" and the
  // string compares exactly with the table.
  const auto add = [&](bool enabled, const char* name) {
    if (enabled) text += std::string(text.empty() ? "" : " ") + name;
  };
  add(on.Connect, "Connect");
  add(on.Disconnect, "Disconnect");
  add(on.Config, "Config");
  add(on.Read, "Read");
  add(on.Write, "Write");
  add(on.Open, "Open");
  add(on.Save, "Save");
  add(on.SetDefaults, "SetDefaults");
  add(on.TimeSync, "TimeSync");
  add(on.FWUpdate, "FWUpdate");
  add(on.ClearErrorLog, "ClearErrorLog");
  return text;
}

// Connected, the main data in, firmware this program may read and write.
TActionState Ready() {
  TActionState state;
  state.Status = qv::kStatusConnected;
  state.MainDataReceived = true;
  state.ReadAllowed = true;
  state.WriteAllowed = true;
  return state;
}

struct TRow {
  const char* Case;
  TActionState State;
  const char* Enabled;
};

TEST(ActionRules, FromTheWindowsStateToEveryAction) {
  // The state is taken by value and changed on the copy, so the shared bases stay untouched.
  const auto with = [](TActionState state, auto change) {
    change(state);
    return state;
  };
  // Fields not named here keep their defaults, as Ready's unset fields do.
  const TActionState disconnected{.Status = qv::kStatusDisconnected};
  // Per the table, reading disables Open, Save and SetDefaults while Read and Write stay on.
  // Writing disables Write, Open, SetDefaults and ClearErrorLog. A non-zero TimeSyncCountdown
  // disables only TimeSync. Downloading leaves just Open, Save and SetDefaults, with or without
  // idle status.
  const TRow rows[] = {
      {"no project", {}, "Open Save SetDefaults"},
      {"disconnected", disconnected, "Connect Config Open Save SetDefaults"},
      {"disconnected, a command queued",
       with(disconnected, [](auto& s) { s.CommandQueued = true; }), "Config Open Save SetDefaults"},
      {"connecting", {.Status = qv::kStatusConnecting}, "Disconnect Open Save SetDefaults"},
      {"ready", Ready(),
       "Disconnect Read Write Open Save SetDefaults TimeSync FWUpdate ClearErrorLog"},
      {"main data not in yet", with(Ready(), [](auto& s) { s.MainDataReceived = false; }),
       "Disconnect Open Save SetDefaults TimeSync FWUpdate"},
      {"reading allowed, writing not", with(Ready(), [](auto& s) { s.WriteAllowed = false; }),
       "Disconnect Read Open Save SetDefaults TimeSync FWUpdate"},
      {"writing allowed, reading not", with(Ready(), [](auto& s) { s.ReadAllowed = false; }),
       "Disconnect Write Open Save SetDefaults TimeSync FWUpdate ClearErrorLog"},
      {"reading", with(Ready(), [](auto& s) { s.Reading = true; }),
       "Disconnect Read Write TimeSync FWUpdate ClearErrorLog"},
      {"writing", with(Ready(), [](auto& s) { s.Writing = true; }),
       "Disconnect Read Save TimeSync FWUpdate"},
      {"time just synchronised", with(Ready(), [](auto& s) { s.TimeSyncCountdown = 100; }),
       "Disconnect Read Write Open Save SetDefaults FWUpdate ClearErrorLog"},
      {"downloading", with(Ready(), [](auto& s) { s.Downloading = true; }),
       "Open Save SetDefaults"},
      {"idle", with(Ready(), [](auto& s) { s.Status = qv::kStatusIdle; }),
       "Disconnect Open Save SetDefaults FWUpdate"},
      {"idle, downloading",
       with(Ready(),
            [](auto& s) {
              s.Status = qv::kStatusIdle;
              s.Downloading = true;
            }),
       "Open Save SetDefaults"},
      {"last operation failed", with(Ready(), [](auto& s) { s.Status = qv::kStatusLastFailed; }),
       "Disconnect Open Save SetDefaults"},
  };
  for (const TRow& row : rows) {
    EXPECT_EQ(Names(ActionRules(row.State)), row.Enabled) << row.Case;
  }
}

// The window's idle pass hands each rule to its own action.
class ActionsInTheWindow : public test::TRunningForm {
 protected:
  std::string Enabled() {
    // The idle pass runs first, so the actions reflect the stub numbers set just before the call.
    Form->AEMainIdle();
    const TMainActions& a = Form->Actions();
    TActionEnabling on;
    on.Connect = a.ACConnect->isEnabled();
    on.Disconnect = a.ACDisconnect->isEnabled();
    on.Config = a.ACConfig->isEnabled();
    on.Read = a.ACRead->isEnabled();
    on.Write = a.ACWrite->isEnabled();
    on.Open = a.ACOpen->isEnabled();
    on.Save = a.ACSave->isEnabled();
    on.SetDefaults = a.ACSetDefaults->isEnabled();
    on.TimeSync = a.ACTimeSync->isEnabled();
    on.FWUpdate = a.ACFWUpdate->isEnabled();
    on.ClearErrorLog = a.ACClearErrorLog->isEnabled();
    // The connect combo must share the Connect action's state in every case.
    EXPECT_EQ(Find<QComboBox>("CoBConnect")->isEnabled(), on.Connect);
    return Names(on);
  }
};

TEST_F(ActionsInTheWindow, FollowTheProjectsState) {
  // The stub answers each named project query with the number set here.
  const auto& stub = Folder.Stub();
  stub.SetNumber("QVProjectGetIQVProjectConnectionStatus", qv::kStatusDisconnected);
  stub.SetNumber("QVProjectGetIQVProjectIsCommandQueued", 0);
  EXPECT_EQ(Enabled(), "Connect Config Open Save SetDefaults");
  stub.SetNumber("QVProjectGetIQVProjectIsCommandQueued", 1);
  EXPECT_EQ(Enabled(), "Config Open Save SetDefaults");

  // Connected and answering, but no firmware verdict yet.
  stub.SetNumber("QVProjectGetIQVProjectConnectionStatus", qv::kStatusConnected);
  // No firmware verdict has been set, so reading and writing stay disallowed. The result matches
  // the table row where the main data is missing: no Read, Write or ClearErrorLog.
  stub.SetNumber("QVDataItemListGetIQVDataItemListDataReceived", 1);
  EXPECT_EQ(Enabled(), "Disconnect Open Save SetDefaults TimeSync FWUpdate");
  // A download in progress overrides the connected state, leaving only the project file actions.
  stub.SetNumber("QVProjectGetIQVProjectIsDownloadInProgress", 1);
  EXPECT_EQ(Enabled(), "Open Save SetDefaults");
}

}  // namespace
}  // namespace surpio::desk
