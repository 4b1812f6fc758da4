#pragma once
// TExtMapping: the device mapping table of the external stations page: up
// to six entries, each joining a device of a station (its source) with a
// point of the controller (its destination), shown and edited in the grid
// SGMappings, with "Add entry" for further rows. The page holds it, places
// its controls, registers its items through it in Init, and passes it item
// updates, the timer tick and the configuration steps. Every cell is
// computed from the items when drawn. GUI thread only.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/pages/ext_mapping_items.h"
#include "desktop/pages/ext_mapping_rules.h"
#include "desktop/shell/language/message_table.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace surpio::desk {

class TPageItem;
class TXmlLoc;
class TExtMappingModel;
struct TMapCell;

// What the table needs of its page: the stations' labels and alive state,
// and the page's end-editing flag.
class TExtMappingHost {
 public:
  // The label of station index 0 to 5.
  [[nodiscard]] virtual std::string StationLabel(int index) const = 0;
  // Station index 0 to 5 is alive; false for any other index.
  [[nodiscard]] virtual bool StationAlive(int index) const = 0;
  // A clear button was pressed: the page's next timer tick ends editing in
  // both grids.
  virtual void RequestEndEditing() noexcept = 0;

 protected:
  ~TExtMappingHost() = default;
};

// The page's item factory (TPageFrame::AddItem): (title, symbol, usage,
// digits, format, multiplier, count, data type); null without an item list.
using TAddPageItem = std::function<TPageItem*(
    const std::string& title, const std::string& symbol, std::int32_t usage, std::int32_t digits,
    std::int32_t format, double multiplier, std::int32_t count, std::int32_t dataType)>;

struct TMapEntryItems {
  TPageItem* Station = nullptr;
  TPageItem* Type = nullptr;
  TPageItem* Src = nullptr;
  TPageItem* Dest = nullptr;
  TPageItem* Name = nullptr;
};

struct TStationMapItems {
  TPageItem* Station = nullptr;
  TPageItem* Type = nullptr;
  TPageItem* Name = nullptr;
};

struct TExtOutItems {
  TPageItem* Label = nullptr;
  TPageItem* Value = nullptr;
  TPageItem* Fail = nullptr;
  TPageItem* Ping = nullptr;
};

// The table's texts: the defaults until a language file replaces them.
struct TExtMappingTexts {
  std::string Station = Message(TMsg::WeavioMapStation);
  std::string Unused = Message(TMsg::WeavioStationTypeNone);
  std::string None = Message(TMsg::WeavioDeviceNone);
  std::string MappingTable = Message(TMsg::WeavioMappingTable);
  std::string AddEntry = Message(TMsg::WeavioAdd);
  std::string Clear = Message(TMsg::WeavioClear);
  std::string Ping = Message(TMsg::WeavioPing);
  std::string DevType = Message(TMsg::WeavioMapType);
  std::string Source = Message(TMsg::WeavioMapSource);
  std::string Direction = Message(TMsg::WeavioMapDataDir);
  std::string Dest = Message(TMsg::WeavioMapDest);
  std::string Value = Message(TMsg::WeavioMapValue);
  // Device types 0 to 5.
  std::array<std::string, 6> Types = {
      Message(TMsg::WeavioTypeNone),   Message(TMsg::WeavioTypeMemory),
      Message(TMsg::WeavioTypeOutput), Message(TMsg::WeavioTypeInput),
      Message(TMsg::WeavioTypeTemp),   Message(TMsg::WeavioTypePower)};
};

class TExtMapping final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kColumns = 9;
  // Grid rows: the header and the six entries.
  static constexpr std::int32_t kMaxRows = kMapEntries + 1;

  // host must outlive the table; the controls are made as children of
  // page, which places them.
  TExtMapping(TExtMappingHost& host, QWidget* page);
  ~TExtMapping() override;

  // Registers the entries, the station maps and the external outputs, in
  // that order, then draws, hints and ticks.
  void Init(const TAddPageItem& add);
  // The table's keys, read directly under the language root.
  void LoadLanguage(TXmlLoc& document);
  // True for an entry's station, type, source or destination (its cell is
  // redrawn); station maps and external outputs show at the next tick.
  bool ItemUpdated(const void* handle);
  // The page timer's step: row count, live columns, "Add entry" state.
  void TimerStep();
  void StoreToItems();
  void SetDefaults();
  void ResetOnRead();
  // Leaves the grid's editing mode.
  void EndEditing();
  void BUAddEntryClick();
  // Clears entry e (its clear button).
  void ClearEntry(std::int32_t entry);

  // Grid rows, header included.
  [[nodiscard]] std::int32_t RowCount() const noexcept { return FRowCount; }
  [[nodiscard]] bool Initialized() const noexcept { return FInitialized; }
  [[nodiscard]] const TExtMappingTexts& Texts() const noexcept { return FTexts; }
  // The hint over entry e's cell in column (the page's hint window shows
  // it); empty for none.
  [[nodiscard]] QString HintText(std::int32_t entry, int column) const;

  QLabel* LBMappingTable = nullptr;
  QTableView* SGMappings = nullptr;
  QPushButton* BUAddEntry = nullptr;

  // Fits the grid's columns to the page's width.
  void FitColumns();

 private:
  friend class TExtMappingModel;
  friend class TExtMappingDelegate;

  [[nodiscard]] TMapCell Cell(std::int32_t entry, int column) const;
  void EditorDataFromGrid(QComboBox& combo, std::int32_t entry, int column) const;
  void EditorDataToGrid(const QComboBox& combo, std::int32_t entry, int column);
  // The ping light is green: the entry drives a remote output that works,
  // on a station that is alive.
  [[nodiscard]] bool PingGreen(std::int32_t entry) const;
  [[nodiscard]] bool EntryEmpty(std::int32_t entry) const;
  [[nodiscard]] std::string StationName(std::int64_t station) const;
  [[nodiscard]] std::vector<TStationMap> StationMaps() const;
  static void ClearEntryItems(const TMapEntryItems& entry);

  TExtMappingHost& FHost;
  TExtMappingModel* FModel = nullptr;
  TExtMappingTexts FTexts;
  std::array<TMapEntryItems, kMapEntries> FEntries{};
  std::array<TStationMapItems, kStationMaps> FMaps{};
  std::array<TExtOutItems, kExtOutputs> FOutputs{};
  std::array<bool, kMapEntries> FCleared{};
  std::int32_t FAddedRows = 0;
  std::int32_t FRowCount = 2;
  bool FInitialized = false;
};

}  // namespace surpio::desk
