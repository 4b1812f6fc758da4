#pragma once
// The external stations page's station table: TExtTexts (the page's texts,
// replaced by a language file), TExtStations (the six stations' items with
// their cleared flags, and what the table and the mapping table read of
// them), TExtStationModel (every cell computed from the items), and the
// delegate with the label editor and the one-click clear button. TExtCellHint
// shows a cell's hint beside the cell. GUI thread only.

#include <QAbstractTableModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/pages/ext_items.h"
#include "desktop/shell/language/message_table.h"

class QTableView;

namespace surpio::desk {

class TPageItem;

struct TExtTexts {
  std::string Clear = Message(TMsg::WeavioClear);
  std::string Mode = Message(TMsg::WeavioMode);
  std::array<std::string, 3> Modes = {Message(TMsg::WeavioModeNone), Message(TMsg::WeavioModeAp),
                                      Message(TMsg::WeavioModeSta)};
  std::string AddEntry = Message(TMsg::WeavioAdd);
  std::string ResetIgnored = Message(TMsg::WeavioResetIgnored);
  std::string Ping = Message(TMsg::WeavioPing);
  std::string StationType = Message(TMsg::WeavioStationType);
  // Station types 0 to 3.
  std::array<std::string, 4> StationTypes = {
      Message(TMsg::WeavioStationTypeNone), Message(TMsg::WeavioStationTypeEth),
      Message(TMsg::WeavioStationTypeJennic), Message(TMsg::WeavioStationTypeAp)};
  std::string StationTable = Message(TMsg::WeavioStationTable);
  // Station columns 1 to 7.
  std::array<std::string, 7> StationColumns = {
      Message(TMsg::WeavioStationMac),     Message(TMsg::WeavioStationName),
      Message(TMsg::WeavioStationConf),    Message(TMsg::WeavioStationSerial),
      Message(TMsg::WeavioStationIp),      Message(TMsg::WeavioStationLqi),
      Message(TMsg::WeavioStationMessages)};
  std::string Incompatible = Message(TMsg::WeavioStationIncompatible);
  std::string NewStation = Message(TMsg::WeavioStationNew);
  std::string DeviceNone = Message(TMsg::WeavioDeviceNone);
  std::string MappingTable = Message(TMsg::WeavioMappingTable);
  std::string MapStation = Message(TMsg::WeavioMapStation);
  std::string MapDevice = Message(TMsg::WeavioMapDevice);
  std::string MapSource = Message(TMsg::WeavioMapSource);
  std::string MapDirection = Message(TMsg::WeavioMapDataDir);
  std::string MapDestination = Message(TMsg::WeavioMapDest);
  std::string MapType = Message(TMsg::WeavioMapType);
  std::string MapValue = Message(TMsg::WeavioMapValue);
  std::string MapMissing = Message(TMsg::WeavioMapMissing);
  // Device types 0 to 5.
  std::array<std::string, 6> DeviceTypes = {
      Message(TMsg::WeavioTypeNone),   Message(TMsg::WeavioTypeMemory),
      Message(TMsg::WeavioTypeOutput), Message(TMsg::WeavioTypeInput),
      Message(TMsg::WeavioTypeTemp),   Message(TMsg::WeavioTypePower)};
  std::string RowSelect = Message(TMsg::WeavioRowSelect);
  std::string StationAdd = Message(TMsg::WeavioStationAdd);
  std::string StationIgnore = Message(TMsg::WeavioStationIgnore);
};

// A network of stations 0 to 5.
[[nodiscard]] constexpr bool IsStation(std::int64_t s) noexcept {
  return s >= 0 && s < kExtStations;
}
// The bytes in decimal joined by "." (a MAC or an IP address); a missing
// item gives count zeros.
[[nodiscard]] std::string ByteListText(TPageItem* item, int count);
// 8 upper-case hexadecimal digits of the 32-bit value.
[[nodiscard]] std::string SerialText(std::int64_t value);

class TExtStations {
 public:
  using TItems = std::array<TPageItem*, static_cast<int>(TExtStationItem::kCount)>;

  [[nodiscard]] TPageItem* Item(int s, TExtStationItem item) const;
  // The raw value; 0 for a missing item or a station outside 0 .. 5.
  [[nodiscard]] std::int64_t Value(int s, TExtStationItem item) const;
  // Its alive timer is above 9; never outside 0 .. 5.
  [[nodiscard]] bool Alive(int s) const;
  // No type and a MAC of zeros.
  [[nodiscard]] bool Empty(int s) const;
  [[nodiscard]] std::string Label(int s) const;
  [[nodiscard]] std::string MacText(int s) const;
  [[nodiscard]] bool Cleared(int s) const { return IsStation(s) && FCleared[s]; }
  void SetCleared(int s, bool cleared);
  // The user's clear: the flag set and every item emptied.
  void Clear(int s);

  std::array<TItems, kExtStations> Items{};

 private:
  std::array<bool, kExtStations> FCleared{};
};

// The type name of a station type (ethernet, wireless, access point; else
// unused).
[[nodiscard]] const std::string& StationTypeName(const TExtTexts& texts, std::int64_t type);

class TExtStationModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 10;
  static constexpr int kClearColumn = 9;
  static constexpr int kLabelColumn = 2;
  static constexpr int kPingColumn = 8;

  TExtStationModel(TExtStations& stations, const TExtTexts& texts, QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The stations shown: 6 (access point) or 1.
  void SetShownStations(int count);
  // The cell's text as drawn (for tests and hints).
  [[nodiscard]] QString CellText(int s, int column) const;
  // The cell shows its value again.
  void CellChanged(int s, int column);
  void RowChanged(int s);
  void AllChanged();
  // The hint over a cell; empty for none.
  [[nodiscard]] QString Hint(int s, int column) const;

 private:
  TExtStations& FStations;
  const TExtTexts& FTexts;
  int FShown = 1;
};

// The clear column's editor: one click clears the row.
class TClearButton final : public QPushButton {
  Q_OBJECT

 public:
  explicit TClearButton(QWidget* parent);
};

// Edits a grid: a bold label editor of at most 16 ASCII characters on the
// label column, a clear button on the clear column; a mouse press on the
// clear column of an editable cell clears at once.
class TExtGridDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // clear gets the model row of the button.
  TExtGridDelegate(int labelColumn, int clearColumn, std::function<void(int row)> clear,
                   QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // Every open editor gives its text to the model and closes.
  void FinishEditing();

 private:
  mutable std::vector<QPointer<QWidget>> FEditors;
  int FLabelColumn;
  int FClearColumn;
  std::function<void(int)> FClear;
};

// A frameless hint window beside a grid's cell: text from hint(row, column),
// shown 10 pixels right of and 20 below the cell's top-left corner.
class TExtCellHint final : public QLabel {
  Q_OBJECT

 public:
  using THintFn = std::function<QString(int row, int column)>;
  explicit TExtCellHint(QWidget* parent);
  // view's cells show hint's texts while the mouse is over them.
  void Watch(QTableView* view, THintFn hint);
  // Shows text at the cell (row, column) of view; empty text hides.
  void ShowAt(QTableView* view, int row, int column, const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TWatched {
    QTableView* View;
    // Compared without asking the view: events reach it while the view is
    // being destroyed.
    QObject* Viewport;
    THintFn Hint;
  };
  std::vector<TWatched> FViews;
};

}  // namespace surpio::desk
