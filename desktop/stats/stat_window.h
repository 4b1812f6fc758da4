#pragma once
// TStatWindow: the window's steps around its statistics page: making the
// page on the statistics tab, having it define its items at the first idle
// run, showing its views of outputs 7 to 12, the default-tab combo and the
// page's own list at start. It also serves the page the window state it
// asks for (TStatHost). GUI thread only.

#include <QPointer>
#include <cstdint>
#include <memory>

#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_host.h"

class QComboBox;
class QTabWidget;

namespace surpio::desk {

class TMainForm;

// The device's date as the window's items "Year", "Month" and "Day" hold it.
[[nodiscard]] TStatHost::TDeviceDate DeviceDateOf(TMainForm& window);

class TStatWindow final : public TStatHost {
 public:
  // window outlives this; tabs is its page control and sheet the
  // statistics tab on it.
  TStatWindow(TMainForm& window, QTabWidget* tabs, QWidget* sheet);

  // Makes the page on the sheet (once).
  TFrmStat* CreateStatFrame();
  // The page defines its items; its views of outputs 7 to 12 follow remote.
  void InitStatItems(bool remote);
  void ShowStatOutputs(bool on);
  // The page's tabs but the last (all time) into combo; the page shows the
  // tab stored (Helpers::StatTabIndex), the combo selects it, both clamped.
  void SetUpDefaultTab(QComboBox* combo, std::int32_t stored);
  // The page's own list reports every item again.
  void ForceUpdate();
  [[nodiscard]] TFrmStat* Page() const { return FPage.data(); }

  std::unique_ptr<TStatOwnList> NewOwnList() override;
  [[nodiscard]] bool HasMainList() const override;
  [[nodiscard]] bool Connected() const override;
  [[nodiscard]] bool DownloadRunning() const override;
  [[nodiscard]] bool MainDataReceived() const override;
  [[nodiscard]] bool ReadAllowed() const override;
  [[nodiscard]] bool WriteAllowed() const override;
  [[nodiscard]] bool StatTabShown() const override;
  [[nodiscard]] bool Running() const override;
  [[nodiscard]] TDeviceDate DeviceDate() const override;

 private:
  TMainForm& FWindow;
  QTabWidget* FTabs;
  QWidget* FSheet;
  QPointer<TFrmStat> FPage;
};

}  // namespace surpio::desk
