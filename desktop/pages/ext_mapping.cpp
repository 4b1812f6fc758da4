/*
 * Builds and runs the mapping grid. TExtMapping places a title, a QTableView and an add button on
 * the page, and Init registers the items for each entry, station map and remote output.
 * TExtMappingModel holds no data: every request goes through TExtMapping::Cell, which reads the
 * items afresh. TExtMappingDelegate supplies combo editors that write choices straight into the
 * entry items through EditorDataToGrid, and it turns clicks on the last column into ClearEntry.
 * The host supplies station labels and alive states and is asked to end editing; TimerStep, run on
 * each tick, sets the row count and repaints every cell.
 */
#include "desktop/pages/ext_mapping.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "desktop/binding/xml_loc.h"
#include "desktop/pages/grid_columns.h"
#include "desktop/pages/page_item.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/files/language_loader.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/language/message_table.h"

namespace surpio::desk {
namespace {

// The table's texts, read from the file's root.
constexpr std::array<TMsg, 18> kMappingTexts = {TMsg::WeavioMapStation, TMsg::WeavioStationTypeNone,
                                                TMsg::WeavioDeviceNone, TMsg::WeavioMappingTable,
                                                TMsg::WeavioAdd,        TMsg::WeavioClear,
                                                TMsg::WeavioPing,       TMsg::WeavioMapType,
                                                TMsg::WeavioMapSource,  TMsg::WeavioMapDataDir,
                                                TMsg::WeavioMapDest,    TMsg::WeavioMapValue,
                                                TMsg::WeavioTypeNone,   TMsg::WeavioTypeMemory,
                                                TMsg::WeavioTypeOutput, TMsg::WeavioTypeInput,
                                                TMsg::WeavioTypeTemp,   TMsg::WeavioTypePower};

// Design widths in unscaled pixels, one per column in TColumn order; they sum to 819. The
// constructor scales them, and FitColumns uses them as the preferred widths.
constexpr std::array<int, TExtMapping::kColumns> kColumnWidths = {149, 105, 99, 40, 98,
                                                                  132, 97,  69, 30};
// Station numbers 1 to 6 name a host station at index number - 1. A higher number shows as "?" and
// never lights the ping LED.
constexpr std::int64_t kStations = 6;
// Unscaled; tall enough for the 26-pixel arrow font that the direction column uses.
constexpr int kRowHeight = 30;
constexpr int kHeaderHeight = 24;
// Model column indices; they also index kColumnWidths.
enum TColumn {
  colStation,
  colType,
  colSource,
  colDir,
  colDest,
  colLabel,
  colValue,
  colPing,
  colClear
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// ValueOf, TextOf and SetInt treat a null item as 0 or empty, or skip the write. This lets the
// cell code run before or without registered items.
std::int64_t ValueOf(TPageItem* item) { return item != nullptr ? item->GetValueAsInt() : 0; }
std::string TextOf(TPageItem* item) { return item != nullptr ? GetItemText(*item) : std::string(); }
void SetInt(TPageItem* item, std::int64_t value) {
  if (item != nullptr) item->SetValueAsInt(value);
}

}  // namespace

// One cell of the grid as drawn.
struct TMapCell {
  QString Text;
  QColor Color;  // invalid: the window-text colour
  // Overwritten only by the direction column (centred) and the value and ping columns (right).
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
  // An image name for TDataModuleImages; null means no picture.
  const char* Picture = nullptr;
  // Drawn with the 26-pixel font instead of the bold 10-point one.
  bool Arrow = false;
};

// Cells of the entries (row e = entry e), computed from the items when
// asked; the header row is the view's header.
class TExtMappingModel final : public QAbstractTableModel {
 public:
  // Returns the picture's name as a string rather than the pixmap.
  static constexpr int kPictureRole = Qt::UserRole + 1;

  // The table is the model's Qt parent, so the model is destroyed with it.
  explicit TExtMappingModel(TExtMapping& table) : QAbstractTableModel(&table), FTable(table) {}

  [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
    // FRowCount includes the header row, so an FRowCount of 1 shows no entries and 4 shows entries
    // 0 to 2.
    return parent.isValid() ? 0 : FTable.FRowCount - 1;
  }
  [[nodiscard]] int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : TExtMapping::kColumns;
  }
  // Only the four columns with combo editors are editable; the others only display.
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
      case colStation:
      case colType:
      case colSource:
      case colDest:
        result |= Qt::ItemIsEditable;
        break;
      default:
        break;
    }
    return result;
  }
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;

  void CellChanged(int entry, int column) {
    // Updates for entries beyond the visible rows are dropped; those rows are drawn fresh when
    // SetRows shows them.
    if (entry < 0 || entry >= rowCount({})) return;
    emit dataChanged(index(entry, column), index(entry, column));
  }
  void CellsChanged() {
    const int rows = rowCount({});
    // Emits nothing while no row is visible, since a range from row 0 to -1 is invalid.
    if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, TExtMapping::kColumns - 1));
  }
  void EntryChanged(int entry) {
    if (entry < 0 || entry >= rowCount({})) return;
    emit dataChanged(index(entry, 0), index(entry, TExtMapping::kColumns - 1));
  }
  void AllChanged() {
    CellsChanged();
    // Also refreshes the header, whose captions change with the language.
    emit headerDataChanged(Qt::Horizontal, 0, TExtMapping::kColumns - 1);
  }
  // Grid rows, header included.
  void SetRows(std::int32_t rows) {
    // Works in FRowCount units, header included, so model rows are one less. Growing from 3 to 5
    // inserts model rows 2 to 3 (old - 1 to rows - 2); shrinking from 5 to 3 removes the same two.
    // FRowCount changes between begin and end, as Qt's row notifications require.
    const std::int32_t old = FTable.FRowCount;
    if (rows == old) return;
    if (rows > old) {
      beginInsertRows({}, old - 1, rows - 2);
      FTable.FRowCount = rows;
      endInsertRows();
    } else {
      beginRemoveRows({}, rows - 1, old - 2);
      FTable.FRowCount = rows;
      endRemoveRows();
    }
  }

 private:
  TExtMapping& FTable;
};

QVariant TExtMappingModel::data(const QModelIndex& index, int role) const {
  // Before Init there are no items, so every cell is blank.
  if (!FTable.FInitialized || !index.isValid()) return {};
  // Cell runs once per role request, so each value is read from its item at paint time.
  const TMapCell cell = FTable.Cell(index.row(), index.column());
  switch (role) {
    case Qt::DisplayRole:
      return cell.Text;
    case Qt::ForegroundRole:
      return cell.Color.isValid() ? QVariant(cell.Color) : QVariant();
    case Qt::TextAlignmentRole:
      return static_cast<int>(cell.Align);
    case Qt::FontRole: {
      // Arrow cells get a 26-pixel font; all other cells get bold 10-point text.
      QFont font = FTable.SGMappings->font();
      if (cell.Arrow) {
        font.setPixelSize(26);
      } else {
        font.setPointSize(10);
        font.setBold(true);
      }
      return font;
    }
    case Qt::DecorationRole:
      if (cell.Picture == nullptr) return {};
      return TDataModuleImages::Instance().Picture(cell.Picture);
    case kPictureRole:
      return cell.Picture != nullptr ? QString::fromLatin1(cell.Picture) : QString();
    default:
      return {};
  }
}

QVariant TExtMappingModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the horizontal header has captions; the constructor hides the vertical one.
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::FontRole) {
    QFont font = FTable.SGMappings->font();
    font.setPointSize(10);
    return font;
  }
  if (role != Qt::DisplayRole) return {};
  const TExtMappingTexts& t = FTable.FTexts;
  switch (section) {
    case colStation:
      return Q(t.Station);
    case colType:
      return Q(t.DevType);
    case colSource:
      return Q(t.Source);
    case colDir:
      return Q(t.Direction);
    case colDest:
      return Q(t.Dest);
    case colLabel:
      // The label caption comes from the shared message table, not from the mapping texts.
      return Q(Message(TMsg::LabelLabel));
    case colValue:
      return Q(t.Value);
    case colPing:
      return Q(t.Ping);
    default:
      return QString();
  }
}

// Combo editors on the station, type, source and destination columns, and
// the clear button on the last column, pressed by the click that reaches
// the cell.
class TExtMappingDelegate final : public QStyledItemDelegate {
 public:
  explicit TExtMappingDelegate(TExtMapping& table) : QStyledItemDelegate(&table), FTable(table) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                        const QModelIndex& index) const override {
    // The other columns get no editor and stay display-only.
    switch (index.column()) {
      case colStation:
      case colType:
      case colSource:
      case colDest: {
        auto* combo = new QComboBox(parent);
        QFont font = combo->font();
        font.setBold(true);
        combo->setFont(font);
        // A choice applies at once, not only when the cell is left.
        auto* self = const_cast<TExtMappingDelegate*>(this);
        // activated fires only on a user's choice, not when setEditorData fills the list, so
        // filling the list commits nothing.
        connect(combo, &QComboBox::activated, self,
                [self, combo] { emit self->commitData(combo); });
        // The click that selected the cell opens the list as well.
        if (QApplication::mouseButtons() & Qt::LeftButton)
          QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
        // The zero-delay shot opens the list after the view has placed the editor. With the combo
        // as context, the call is dropped if the editor closes first.
        return combo;
      }
      default:
        return nullptr;
    }
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (index.column() != colClear) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The clear button's picture alone, centred in its narrow column.
    QStyleOptionViewItem panel = option;
    // The item's background and selection are drawn with the icon removed; the pixmap is then
    // drawn centred by hand rather than at the decoration's usual left position.
    initStyleOption(&panel, index);
    panel.icon = QIcon();
    panel.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
    const QPixmap shown = index.data(Qt::DecorationRole).value<QPixmap>();
    if (shown.isNull()) return;
    // The device-independent size keeps a high-DPI pixmap at its logical size inside the cell.
    QRect target(QPoint(), shown.deviceIndependentSize().toSize());
    target.moveCenter(option.rect.center());
    painter->drawPixmap(target, shown);
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      FTable.EditorDataFromGrid(*combo, index.row(), index.column());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                    const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      FTable.EditorDataToGrid(*combo, index.row(), index.column());
  }
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // Acts only on the clear column, after Init, for a non-empty entry. Press and double-click are
    // swallowed so the view neither selects nor edits. A left release inside the cell clears the
    // entry; a release dragged outside falls through to the base class.
    if (index.column() == colClear && FTable.FInitialized && !FTable.EntryEmpty(index.row())) {
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
      if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            option.rect.contains(mouse->position().toPoint())) {
          FTable.ClearEntry(index.row());
          return true;
        }
      }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

 private:
  TExtMapping& FTable;
};

// The widgets are children of the page, and the table is a QObject child of the page, so the page
// owns all of them.
TExtMapping::TExtMapping(TExtMappingHost& host, QWidget* page) : QObject(page), FHost(host) {
  LBMappingTable = NewTitle(page, "LBMappingTable", Q(FTexts.MappingTable));
  SGMappings = new QTableView(page);
  SGMappings->setObjectName(QStringLiteral("SGMappings"));
  BUAddEntry = NewButton(page, "BUAddEntry", Q(FTexts.AddEntry));

  FModel = new TExtMappingModel(*this);
  SGMappings->setModel(FModel);
  SGMappings->setItemDelegate(new TExtMappingDelegate(*this));
  SGMappings->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGMappings->setSelectionMode(QAbstractItemView::SingleSelection);
  // CurrentChanged opens the editor as soon as a cell becomes current. Together with the
  // left-button check in createEditor, one click opens the list.
  SGMappings->setEditTriggers(QAbstractItemView::CurrentChanged |
                              QAbstractItemView::SelectedClicked |
                              QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  SGMappings->verticalHeader()->hide();
  SGMappings->horizontalHeader()->setHighlightSections(false);
  SGMappings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SGMappings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  int width = 0;
  for (int column = 0; column < kColumns; ++column) {
    const int scaled = Scaled(SGMappings, kColumnWidths[static_cast<std::size_t>(column)]);
    SGMappings->setColumnWidth(column, scaled);
    width += scaled;
  }
  // Rows tall enough for the arrows; the grid keeps the height of all rows.
  const int rowHeight = Scaled(SGMappings, kRowHeight);
  SGMappings->verticalHeader()->setDefaultSectionSize(rowHeight);
  SGMappings->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGMappings->horizontalHeader()->setFixedHeight(Scaled(SGMappings, kHeaderHeight));
  const int frame = 2 * SGMappings->frameWidth();
  // The height is fixed for header plus all kMapEntries rows, so adding rows never resizes the
  // grid. The width is the sum of the scaled design widths plus the frame on both sides.
  SGMappings->setFixedSize(width + frame,
                           Scaled(SGMappings, kHeaderHeight) + kMapEntries * rowHeight + frame);
  connect(BUAddEntry, &QPushButton::clicked, this, [this] { BUAddEntryClick(); });
}

TExtMapping::~TExtMapping() = default;

void TExtMapping::Init(const TAddPageItem& add) {
  // Registers every definition of a table. The title number fills the title's %d and the symbol
  // index fills the symbol's.
  const auto addAll = [&](const TPageItemTable& table, std::int32_t titleNumber,
                          std::int32_t symbolIndex) {
    std::vector<TPageItem*> items;
    for (const TPageItemDef& def : table.Items)
      items.push_back(add(PageItemTitle(def, titleNumber), PageItemSymbol(table, def, symbolIndex),
                          def.Usage, def.Digits, def.Format, def.Multiplier, def.Count,
                          def.DataType));
    return items;
  };
  // Entries and station maps are titled from 1 but indexed from 0 in their symbols.
  for (std::int32_t e = 0; e < kMapEntries; ++e) {
    const std::vector<TPageItem*> items = addAll(MapEntryItems(), e + 1, e);
    TMapEntryItems& entry = FEntries[static_cast<std::size_t>(e)];
    // Items are picked by enum position, so each table's definitions must keep their enum's order.
    entry.Station = items[static_cast<std::size_t>(TMapEntryItem::bStation)];
    entry.Type = items[static_cast<std::size_t>(TMapEntryItem::eDeviceType)];
    entry.Src = items[static_cast<std::size_t>(TMapEntryItem::bSrc)];
    entry.Dest = items[static_cast<std::size_t>(TMapEntryItem::bDest)];
    entry.Name = items[static_cast<std::size_t>(TMapEntryItem::acSrcName)];
  }
  for (std::int32_t m = 0; m < kStationMaps; ++m) {
    const std::vector<TPageItem*> items = addAll(StationMapItems(), m + 1, m);
    TStationMapItems& map = FMaps[static_cast<std::size_t>(m)];
    map.Station = items[static_cast<std::size_t>(TStationMapItem::bStation)];
    map.Type = items[static_cast<std::size_t>(TStationMapItem::eDeviceType)];
    map.Name = items[static_cast<std::size_t>(TStationMapItem::acName)];
  }
  // Outputs use their slot number for both title and symbol. FOutputs[k] holds slot kExtOutFirst +
  // k, which Cell and PingGreen undo with slot - kExtOutFirst.
  for (std::int32_t k = 0; k < kExtOutputs; ++k) {
    const std::int32_t slot = kExtOutFirst + k;
    const std::vector<TPageItem*> items = addAll(ExtOutItems(), slot, slot);
    TExtOutItems& out = FOutputs[static_cast<std::size_t>(k)];
    out.Label = items[static_cast<std::size_t>(TExtOutItem::acDesc)];
    out.Value = items[static_cast<std::size_t>(TExtOutItem::lValueToSend)];
    out.Fail = items[static_cast<std::size_t>(TExtOutItem::yFail)];
    out.Ping = items[static_cast<std::size_t>(TExtOutItem::lPing)];
  }
  FCleared.fill(false);
  FInitialized = true;
  // Makes the view ask for every cell again now that the items exist.
  FModel->AllChanged();
}

void TExtMapping::LoadLanguage(TXmlLoc& document) {
  // The texts are read before FTexts is rebuilt and before the labels and model are refreshed.
  // Columns are refit only after Init, once cells hold text.
  ReadPageTexts(document, kMappingTexts);
  FTexts = TExtMappingTexts{};
  const TExtMappingTexts& t = FTexts;
  LBMappingTable->setText(Q(t.MappingTable));
  BUAddEntry->setText(Q(t.AddEntry));
  FModel->AllChanged();
  if (FInitialized) FitColumns();
}

// Matches the handle against the four editable items of each entry and refreshes only that one
// cell. Any other handle returns false; the label, value, ping and name columns are repainted by
// TimerStep instead.
bool TExtMapping::ItemUpdated(const void* handle) {
  if (handle == nullptr) return false;
  for (std::size_t e = 0; e < FEntries.size(); ++e) {
    const TMapEntryItems& entry = FEntries[e];
    const std::array<std::pair<TPageItem*, int>, 4> cells = {{{entry.Station, colStation},
                                                              {entry.Type, colType},
                                                              {entry.Src, colSource},
                                                              {entry.Dest, colDest}}};
    for (const auto& [item, column] : cells) {
      if (item == nullptr || item->Handle() != handle) continue;
      FModel->CellChanged(static_cast<int>(e), column);
      return true;
    }
  }
  return false;
}

void TExtMapping::TimerStep() {
  if (!FInitialized) return;
  std::array<bool, kMapEntries> inUse{};
  for (std::size_t e = 0; e < FEntries.size(); ++e)
    inUse[e] = FCleared[e] || ValueOf(FEntries[e].Station) > 0 || ValueOf(FEntries[e].Type) > 0;
  FModel->SetRows(std::min(MappingRowCount(FAddedRows, inUse), kMaxRows));
  // Every column: besides the live values, the names come from station
  // maps and station labels, whose updates reach no entry.
  FModel->CellsChanged();
  FitColumns();
  // The button stays disabled while kMaxRows rows are shown.
  BUAddEntry->setEnabled(FRowCount < kMaxRows);
}

void TExtMapping::FitColumns() {
  // The design widths where the page has room; else each column what its
  // header and values need and a share of the rest, so nothing is cut off
  // and the page does not scroll sideways.
  const QWidget* page = SGMappings->parentWidget();
  // Without a parent, or before the page has a width, the room is unlimited, so the design widths
  // apply.
  const int room = page != nullptr && page->width() > 0 ? page->width() - Scaled(SGMappings, 16)
                                                        : QWIDGETSIZE_MAX;
  const int width = FitGridColumns(SGMappings, kColumnWidths, room);
  // The timer calls this every tick, so the width is set only when it changes, avoiding a relayout
  // each time.
  if (width != SGMappings->width()) SGMappings->setFixedWidth(width);
}

// For each entry, writes the source device's name, taken from the station maps, into its name
// item. An empty name leaves the stored text as it is.
void TExtMapping::StoreToItems() {
  const std::vector<TStationMap> maps = StationMaps();
  for (const TMapEntryItems& entry : FEntries) {
    const std::string name =
        SourceDeviceName(maps, static_cast<std::int32_t>(ValueOf(entry.Station)),
                         static_cast<std::int32_t>(ValueOf(entry.Type)),
                         static_cast<std::int32_t>(ValueOf(entry.Src)));
    if (!name.empty() && entry.Name != nullptr) SetItemText(*entry.Name, name);
  }
}

// Zeroes every entry and station map. The row count is left as it is; TimerStep shrinks it on its
// next tick.
void TExtMapping::SetDefaults() {
  for (const TMapEntryItems& entry : FEntries) ClearEntryItems(entry);
  for (const TStationMapItems& map : FMaps) {
    SetInt(map.Station, 0);
    SetInt(map.Type, 0);
    if (map.Name != nullptr) SetItemText(*map.Name, "");
  }
  FCleared.fill(false);
  FModel->AllChanged();
}

void TExtMapping::ResetOnRead() {
  // Before a read, forgets user-added rows and cleared flags, and closes any open editor so none
  // stays open across the read.
  FAddedRows = 0;
  FCleared.fill(false);
  EndEditing();
  FModel->AllChanged();
}

void TExtMapping::EndEditing() {
  // Moving the current cell away closes an open editor, which writes its
  // choice back first.
  SGMappings->setCurrentIndex(QModelIndex());
  SGMappings->clearSelection();
}

void TExtMapping::BUAddEntryClick() {
  const std::int32_t rows = FRowCount;
  // rows includes the header, so more than kMapEntries means every entry is already shown.
  if (rows > kMapEntries) {
    BUAddEntry->setEnabled(false);
    return;
  }
  // FAddedRows keeps the new empty row through TimerStep, which would otherwise drop it because
  // the entry is not in use.
  FAddedRows = rows + 1;
  FModel->SetRows(rows + 1);
}

// Ignores out-of-range entries. The cleared flag keeps the row and blanks its live columns.
// Editing ends on the host's next tick rather than here, inside the delegate's event handler.
void TExtMapping::ClearEntry(std::int32_t entry) {
  if (entry < 0 || entry >= kMapEntries) return;
  FCleared[static_cast<std::size_t>(entry)] = true;
  ClearEntryItems(FEntries[static_cast<std::size_t>(entry)]);
  FModel->EntryChanged(entry);
  FHost.RequestEndEditing();
}

void TExtMapping::ClearEntryItems(const TMapEntryItems& entry) {
  SetInt(entry.Station, 0);
  SetInt(entry.Type, 0);
  SetInt(entry.Src, 0);
  SetInt(entry.Dest, 0);
  if (entry.Name != nullptr) SetItemText(*entry.Name, "");
}

// A snapshot of the station maps' current values, used to name sources and list source choices.
std::vector<TStationMap> TExtMapping::StationMaps() const {
  std::vector<TStationMap> maps;
  maps.reserve(FMaps.size());
  for (const TStationMapItems& map : FMaps)
    maps.push_back({static_cast<std::int32_t>(ValueOf(map.Station)),
                    static_cast<std::int32_t>(ValueOf(map.Type)), TextOf(map.Name)});
  return maps;
}

// The name item is not checked. Out-of-range entries count as empty, which disables their clear
// button.
bool TExtMapping::EntryEmpty(std::int32_t entry) const {
  if (entry < 0 || entry >= kMapEntries) return true;
  const TMapEntryItems& e = FEntries[static_cast<std::size_t>(entry)];
  return ValueOf(e.Station) == 0 && ValueOf(e.Type) == 0 && ValueOf(e.Src) == 0 &&
         ValueOf(e.Dest) == 0;
}

// Station 3, for example, shows the host's label for index 2; 0 or less shows the unused text.
std::string TExtMapping::StationName(std::int64_t station) const {
  if (station <= 0) return FTexts.Unused;
  const std::string label =
      station <= kStations ? FHost.StationLabel(static_cast<std::int32_t>(station - 1)) : "?";
  return StationText(FTexts.Station, static_cast<std::int32_t>(station), label);
}

TMapCell TExtMapping::Cell(std::int32_t entry, int column) const {
  TMapCell cell;
  if (entry < 0 || entry >= kMapEntries) return cell;
  const TMapEntryItems& e = FEntries[static_cast<std::size_t>(entry)];
  const bool cleared = FCleared[static_cast<std::size_t>(entry)];
  const auto station = static_cast<std::int32_t>(ValueOf(e.Station));
  const auto type = static_cast<std::int32_t>(ValueOf(e.Type));
  const auto source = static_cast<std::int32_t>(ValueOf(e.Src));
  const auto dest = static_cast<std::int32_t>(ValueOf(e.Dest));
  // The destination resolves to an output slot; a negative slot leaves out null, and those columns
  // stay blank.
  const TResolvedDest resolved = ResolveDestination(type, dest);
  const std::int32_t slot = ResolvedOutputSlot(resolved);
  const TExtOutItems* out =
      slot >= 0 ? &FOutputs[static_cast<std::size_t>(slot - kExtOutFirst)] : nullptr;
  const QColor blue(Qt::blue);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  switch (column) {
    case colStation:
      cell.Text = Q(StationName(station));
      break;
    case colType:
      // A type outside 0 to 5 shows the first type's name.
      cell.Text = Q(FTexts.Types[type >= 0 && type < 6 ? static_cast<std::size_t>(type) : 0]);
      break;
    case colSource:
      cell.Text = Q(SourceCellText(SourceDeviceName(StationMaps(), station, type, source),
                                   TextOf(e.Name), source, FTexts.None));
      break;
    case colDir:
      cell.Color = blue;
      cell.Align = Qt::AlignCenter;
      cell.Arrow = true;
      // Cleared entries show no arrow, label or value until they are reset.
      if (!cleared) cell.Text = Q(ArrowText(MappingArrow(type, resolved)));
      break;
    case colDest:
      cell.Text = Q(dest > 0 ? DestinationName(type, dest, FTexts.None) : FTexts.None);
      break;
    case colLabel:
      cell.Color = blue;
      if (!cleared && out != nullptr) cell.Text = Q(TextOf(out->Label));
      break;
    case colValue:
      cell.Color = blue;
      cell.Align = right;
      if (!cleared && out != nullptr) cell.Text = Q(PerMilleText(ValueOf(out->Value)));
      break;
    case colPing: {
      cell.Align = right;
      cell.Picture = "LED_OFF";
      // A cleared entry shows "0" in the disabled text colour with the LED off.
      if (cleared) {
        cell.Text = QStringLiteral("0");
        cell.Color = SGMappings->palette().color(QPalette::Disabled, QPalette::Text);
        break;
      }
      cell.Color = blue;
      cell.Text = out != nullptr ? QString::number(ValueOf(out->Ping)) : QStringLiteral("0");
      if (PingGreen(entry)) cell.Picture = "LED_GREEN";
      break;
    }
    case colClear:
      // The disabled picture marks an entry that editorEvent will not clear.
      cell.Picture = EntryEmpty(entry) ? "CLOSE_DISABLED" : "CLOSE";
      break;
    default:
      break;
  }
  return cell;
}

// Green only if the entry is not cleared, its destination resolves to an output slot, its station
// is 1 to 6, that output's fail item is 0 and the host reports the station alive.
bool TExtMapping::PingGreen(std::int32_t entry) const {
  if (entry < 0 || entry >= kMapEntries || FCleared[static_cast<std::size_t>(entry)]) return false;
  const TMapEntryItems& e = FEntries[static_cast<std::size_t>(entry)];
  const TResolvedDest resolved = ResolveDestination(static_cast<std::int32_t>(ValueOf(e.Type)),
                                                    static_cast<std::int32_t>(ValueOf(e.Dest)));
  const std::int32_t slot = ResolvedOutputSlot(resolved);
  if (slot < 0) return false;
  const std::int64_t station = ValueOf(e.Station);
  if (station < 1 || station > kStations) return false;
  return ValueOf(FOutputs[static_cast<std::size_t>(slot - kExtOutFirst)].Fail) == 0 &&
         FHost.StationAlive(static_cast<std::int32_t>(station - 1));
}

// Each list's row index equals the stored value. Station: row 0 unused, rows 1 to 6 the stations.
// Type: the row is the type. Source: row 0 none, then the choices for this station and type.
// Destination: row 0 none, then points 1 to 6, for the memory and output types only.
void TExtMapping::EditorDataFromGrid(QComboBox& combo, std::int32_t entry, int column) const {
  if (entry < 0 || entry >= kMapEntries) return;
  const TMapEntryItems& e = FEntries[static_cast<std::size_t>(entry)];
  const auto station = static_cast<std::int32_t>(ValueOf(e.Station));
  const auto type = static_cast<std::int32_t>(ValueOf(e.Type));
  combo.clear();
  std::int64_t selected = -1;
  switch (column) {
    case colStation:
      combo.addItem(Q(FTexts.Unused));
      for (std::int64_t s = 1; s <= kStations; ++s) combo.addItem(Q(StationName(s)));
      selected = station;
      break;
    case colType:
      for (const std::string& name : FTexts.Types) combo.addItem(Q(name));
      selected = type;
      break;
    case colSource:
      combo.addItem(Q(FTexts.None));
      if (station > 0 && type > 0)
        for (const std::string& name : SourceChoices(StationMaps(), station, type))
          combo.addItem(Q(name));
      selected = ValueOf(e.Src);
      break;
    case colDest: {
      combo.addItem(Q(FTexts.None));
      const bool ownPoints = type == static_cast<std::int32_t>(TDeviceType::Memory) ||
                             type == static_cast<std::int32_t>(TDeviceType::Output);
      if (ownPoints)
        for (std::int32_t d = 1; d <= 6; ++d)
          combo.addItem(Q(DestinationName(type, d, FTexts.None)));
      selected = ValueOf(e.Dest);
      break;
    }
    default:
      return;
  }
  // A value the list does not hold (a station above 6) selects nothing.
  combo.setCurrentIndex(selected >= 0 && selected < combo.count() ? static_cast<int>(selected)
                                                                  : -1);
}

// The chosen row becomes the value directly. Nothing happens with no selection or an unchanged
// value, so committing the same choice again keeps the source and destination.
void TExtMapping::EditorDataToGrid(const QComboBox& combo, std::int32_t entry, int column) {
  if (entry < 0 || entry >= kMapEntries) return;
  const int index = combo.currentIndex();
  if (index < 0) return;
  const TMapEntryItems& e = FEntries[static_cast<std::size_t>(entry)];
  TPageItem* item = nullptr;
  switch (column) {
    case colStation:
      item = e.Station;
      break;
    case colType:
      item = e.Type;
      break;
    case colSource:
      item = e.Src;
      break;
    case colDest:
      item = e.Dest;
      break;
    default:
      return;
  }
  if (item == nullptr || item->GetValueAsInt() == index) return;
  if (column == colStation || column == colType) {
    // Another station or type has other sources and destinations.
    SetInt(e.Src, 0);
    SetInt(e.Dest, 0);
    if (e.Name != nullptr) SetItemText(*e.Name, "");
  }
  item->SetValueAsInt(index);
  FModel->EntryChanged(entry);
}

// Only the ping and clear columns have hints; the ping hint depends on whether the LED is green.
QString TExtMapping::HintText(std::int32_t entry, int column) const {
  if (!FInitialized || entry < 0 || entry >= kMapEntries) return {};
  if (column == colPing) return Q(Message(PingGreen(entry) ? TMsg::HintQa : TMsg::HintQn));
  if (column == colClear) return Q(FTexts.Clear);
  return {};
}

}  // namespace surpio::desk
