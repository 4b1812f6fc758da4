#pragma once
// TFrmExt: the Weavio tab: the network mode, the table of up to six external
// stations (labelled and cleared by the user), the warning about an
// incompatible station, the device mapping table, and the add-station
// dialog for a station the device announces. At the end of a configuration
// write it asks the device to store the network settings. The mode it shows
// decides whether the window shows outputs 7 to 12; the window applies that
// at its next idle step. GUI thread only.

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/pages/ext_items.h"
#include "desktop/pages/ext_mapping.h"
#include "desktop/pages/ext_stations.h"
#include "desktop/pages/page_frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace surpio::desk {

class TExtAddStationForm;

class TFrmExt final : public TPageFrame, private TExtMappingHost {
  Q_OBJECT

 public:
  // What the page needs of the window beyond its host; an empty function
  // does nothing (or counts as false).
  struct THooks {
    std::function<void()> EndReadProgress;
    // Brings the Weavio tab to the front.
    std::function<void()> ShowTab;
    std::function<void(std::int32_t level, const std::string& text)> Log;
    // The item's symbol was found in the firmware.
    std::function<bool(TPageItem&)> Resolved;
    // The caption of the window's firmware-version label.
    std::function<std::string()> FirmwareCaption;
    // Runs the dialog modally; true for "Add / Replace". Tests answer here.
    std::function<bool(TExtAddStationForm&)> RunDialog;
  };

  TFrmExt(TPageHost& host, THooks hooks, QWidget* parent);

  // The size of its design, or more where the grids' texts need it.
  [[nodiscard]] QSize sizeHint() const override;
  ~TFrmExt() override;

  // ---- Page protocol ----
  void Init(std::int32_t index = 0) override;
  void LoadLanguage(TXmlLoc& document) override;
  void SetDefaults() override;
  void ResetOnRead() override;
  bool ItemUpdated(const void* handle) override;
  void StoreToItems() override;
  void CheckNewStation() override;
  bool RequestEEPROMWrite(TCommandGateway& gateway, TCommandOwner& owner) override;
  [[nodiscard]] bool NetStoreAvailable() const override;

  // The remote outputs the mode asks for; none before the mode arrived.
  [[nodiscard]] std::optional<bool> RemoteOutputsWanted() const noexcept { return FWantRemote; }

  // The timer's work (every second after Init).
  void TIExtTimer();

  [[nodiscard]] bool Initialized() const noexcept { return FInitialized; }
  [[nodiscard]] TExtStations& Stations() noexcept { return FStations; }
  [[nodiscard]] const TExtTexts& Texts() const noexcept { return FTexts; }
  [[nodiscard]] TExtStationModel& StationModel() noexcept { return *FStationModel; }
  [[nodiscard]] TExtAddStationForm& Dialog() noexcept { return *FDialog; }
  [[nodiscard]] TPageItem* Item(TExtGlobalItem item) const;
  [[nodiscard]] TPageItem* Item(TExtNewItem item) const;
  // "%s %d (%s)" with "Station", s + 1 and station s's label.
  [[nodiscard]] std::string StationCaption(int s) const;
  // The clear button of station s's row.
  void ClearStation(int s);
  // The next timer tick ends editing in both grids.
  void RequestEndEditing() noexcept override { FEndEditing = true; }
  [[nodiscard]] TExtMapping& Mapping() noexcept { return *FMapping; }
  // Both grids leave editing mode.
  void EndEditing();

  QLabel* LBMode;
  QComboBox* CoBMode;
  QLabel* LBStationTable;
  QTableView* SGStations;
  QLabel* LBStationIncompatible;
  QCheckBox* CBIgnoredReset;
  QLabel* LBMappingTable;
  QPushButton* BUAddEntry;
  QTimer* TIExt;

 protected:
  // The grids' columns follow the page's width.
  void resizeEvent(QResizeEvent* event) override;

 private:
  // An answer to the dialog, kept until a write has sent it.
  struct TAnswer {
    std::array<std::int64_t, 8> Mac{};
    std::int64_t Response = 0;  // 1 added, 2 ignored
    int Station = -1;           // the row it took (added)
    std::int64_t Type = 0;
    std::string Label;
  };
  void ShowMode(std::int64_t mode);
  void ShowIncompatible();
  void RunAddStation();
  void ApplyAnswer(const TAnswer& answer);
  [[nodiscard]] std::array<std::int64_t, 8> NewStationMac() const;
  void Relabel();
  void FitStationColumns();
  QSize FDesignSize;
  [[nodiscard]] std::string StationLabel(int index) const override;
  [[nodiscard]] bool StationAlive(int index) const override;

  THooks FHooks;
  TExtTexts FTexts;
  TExtStations FStations;
  TExtStationModel* FStationModel = nullptr;
  TExtGridDelegate* FStationDelegate = nullptr;
  TExtCellHint* FHint = nullptr;
  TExtMapping* FMapping = nullptr;
  TExtAddStationForm* FDialog = nullptr;
  std::array<TPageItem*, static_cast<int>(TExtGlobalItem::kCount)> FGlobal{};
  std::array<TPageItem*, static_cast<int>(TExtNewItem::kCount)> FNew{};
  TPageItem* FStoreRequest = nullptr;

  bool FInitialized = false;
  bool FDialogOpen = false;
  bool FNewStationPending = false;
  std::int32_t FDialogCountdown = 0;
  bool FEndEditing = false;
  std::optional<bool> FWantRemote;
  std::optional<TAnswer> FAnswer;
  std::int64_t FLoggedIncompatible = 0;
};

}  // namespace surpio::desk
