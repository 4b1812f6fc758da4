#pragma once
// TWindowComposition: what the main window is made of and how the parts reach
// the hub. The panels and the page control with its tabs; the actions and
// buttons wired to the window's steps; the statistics, Weavio and firmware
// parts made with the window; the item display with the controls that show
// device values; the device page frames the first idle run makes, the remote
// outputs the network mode adds or frees, and the links among the pages.
// TMainForm keeps the behaviour: these steps fill its parts, in the order its
// creation and idle runs call them. GUI thread only.

#include "desktop/shell/items/legacy.h"

namespace surpio::desk {

class TMainForm;
class TPageSlots;
struct TPageFactory;

class TWindowComposition {
 public:
  // ---- Creation, in this order ----
  // The panels and the page control with its tabs, placed on the frame.
  static void Assemble(TMainForm& form);
  // The actions and the panels' buttons to the window's steps, the ASCII
  // fields and the exit rules of the window's own fields.
  static void WireCommands(TMainForm& form);
  static void CreateStatPage(TMainForm& form);
  static void CreateFirmwareUpdate(TMainForm& form);
  // The Weavio tab's page.
  static void CreateExtFrame(TMainForm& form);
  // The controls of features this device does not have.
  static void HideMissingFeatures(TMainForm& form);
  // The runtime's events to the window's handlers.
  static void WireRuntimeEvents(TMainForm& form);
  // With the main items: their display, the control store, and the shade
  // over every control that shows a device value.
  static void CreateItemDisplay(TMainForm& form);
  // The statistics assignment's combos: colours and input names.
  static void SetUpStatCombos(TMainForm& form);

  // ---- First idle run ----
  // The device page frames, one splash step each.
  static void CreatePageFrames(TMainForm& form);
  // The default-page combos and the pages shown at start.
  static void ShowStartTabs(TMainForm& form);

  // ---- While running ----
  // The idle run's page refreshes and output layout, and the remote outputs
  // the network mode asks for (never inside an item update).
  static void RefreshPages(TMainForm& form);
  // Add or remove the frames of outputs 7 to 12 (each a no-op when they are
  // already so).
  static void ShowRemoteOutputs(TMainForm& form);
  static void HideRemoteOutputs(TMainForm& form);

  // ---- Destruction ----
  // The pages give their items back while the item list is still there.
  static void FreePages(TMainForm& form);

  // Older files had no schedule count: a schedule row in use raises its
  // output's count ("TimSchCount<n>") to cover it.
  static void FixScheduleCounts(TPageSlots& pages, const TItemFinder& find);

 private:
  // How the output and schedule pages are made and linked.
  [[nodiscard]] static TPageFactory PageFactory(TMainForm& form);
  static void FollowNetworkMode(TMainForm& form);
};

}  // namespace surpio::desk
