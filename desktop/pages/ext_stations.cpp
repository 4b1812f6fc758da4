/*
 * Drives the external stations grid. TExtStations reads each station's page items, and its
 * per-station cleared flag makes the model show zeros and disabled colours. TExtStationModel turns
 * those values into the cells of a QTableView, with the row count set through SetShownStations and
 * repaints requested through CellChanged, RowChanged and AllChanged. TExtGridDelegate gives the
 * label column a line edit and the clear column a button, and both the button and a single click
 * on an editable clear cell call back with the row. TExtCellHint watches view viewports and shows
 * each cell's hint text beside the mouse.
 */
#include "desktop/pages/ext_stations.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTableView>

#include "desktop/pages/page_item.h"
#include "desktop/shell/controls/ascii_input.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Any std::exception from the image module yields a null pixmap. The clear column's painter then
// draws no picture, and the decoration role returns an empty pixmap.
QPixmap Picture(std::string_view name) {
  try {
    return TDataModuleImages::Instance().Picture(name);
  } catch (const std::exception&) {
    return {};  // no picture module (a test without one)
  }
}

// Shared by the model's font role and the label editor, so an edited label keeps the look of the
// displayed one.
QFont CellFont() {
  QFont font = QApplication::font();
  font.setPointSize(10);
  font.setBold(true);
  return font;
}

const QColor kValueColor(0, 0, 255);

}  // namespace

std::string ByteListText(TPageItem* item, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '.';
    const std::int64_t byte = item != nullptr ? item->GetValuesAsInt(i) : 0;
    text += std::to_string(byte & 0xFF);
  }
  return text;
}

// The cast keeps the low 32 bits, and the value shows as eight hex digits, e.g. 255 as "000000FF".
std::string SerialText(std::int64_t value) {
  return shared::PascalFormat("%.8X", static_cast<std::uint32_t>(value));
}

// Only types 1 to 3 pick their own text; 0, negatives and anything above 3 get entry 0.
const std::string& StationTypeName(const TExtTexts& texts, std::int64_t type) {
  if (type >= 1 && type <= 3) return texts.StationTypes[static_cast<std::size_t>(type)];
  return texts.StationTypes[0];
}

// ---- TExtStations ---------------------------------------------------------------

TPageItem* TExtStations::Item(int s, TExtStationItem item) const {
  // Out-of-range stations give null, so Value returns 0, Alive returns false, and Label returns
  // empty for them.
  if (!IsStation(s)) return nullptr;
  return Items[static_cast<std::size_t>(s)][static_cast<std::size_t>(item)];
}

std::int64_t TExtStations::Value(int s, TExtStationItem item) const {
  TPageItem* found = Item(s, item);
  return found != nullptr ? found->GetValueAsInt() : 0;
}

bool TExtStations::Alive(int s) const {
  // A timer of 10 counts as alive, while 9 does not.
  return IsStation(s) && Value(s, TExtStationItem::lAliveTimer) > 9;
}

// A station with a nonzero type is never empty. Otherwise it is empty only when all eight MAC
// bytes are zero, or when it has no MAC item. This drives both the clear picture and whether the
// clear cell is editable.
bool TExtStations::Empty(int s) const {
  if (Value(s, TExtStationItem::eType) != 0) return false;
  TPageItem* mac = Item(s, TExtStationItem::abMAC);
  if (mac == nullptr) return true;
  for (int i = 0; i < 8; ++i) {
    if (mac->GetValuesAsInt(i) != 0) return false;
  }
  return true;
}

std::string TExtStations::Label(int s) const {
  TPageItem* label = Item(s, TExtStationItem::acLabel);
  return label != nullptr ? GetItemText(*label) : std::string();
}

std::string TExtStations::MacText(int s) const {
  return ByteListText(Item(s, TExtStationItem::abMAC), 8);
}

void TExtStations::SetCleared(int s, bool cleared) {
  if (IsStation(s)) FCleared[static_cast<std::size_t>(s)] = cleared;
}

// The flag is set before the items are written, so the model shows the zeroed look at once. Only
// existing items are written, and the model is not notified here. The flag stays set until
// SetCleared resets it.
void TExtStations::Clear(int s) {
  if (!IsStation(s)) return;
  FCleared[static_cast<std::size_t>(s)] = true;
  const auto set = [&](TExtStationItem which, std::int64_t value) {
    if (TPageItem* item = Item(s, which)) item->SetValueAsInt(value);
  };
  const auto zeros = [&](TExtStationItem which, int count) {
    if (TPageItem* item = Item(s, which)) {
      for (int i = 0; i < count; ++i) item->SetValuesAsInt(i, 0);
    }
  };
  const auto empty = [&](TExtStationItem which) {
    if (TPageItem* item = Item(s, which)) SetItemText(*item, "");
  };
  set(TExtStationItem::eType, 0);
  zeros(TExtStationItem::abMAC, 8);
  empty(TExtStationItem::acLabel);
  empty(TExtStationItem::acConfigName);
  set(TExtStationItem::lSN, 0);
  zeros(TExtStationItem::uIp, 4);
  set(TExtStationItem::bLQIPercent, 0);
  set(TExtStationItem::lStatSentCount, 0);
  set(TExtStationItem::lPing, 0);
  set(TExtStationItem::lAliveTimer, 0);
}

// ---- TExtStationModel -----------------------------------------------------------

TExtStationModel::TExtStationModel(TExtStations& stations, const TExtTexts& texts, QObject* parent)
    : QAbstractTableModel(parent), FStations(stations), FTexts(texts) {}

// Valid parents have no children, so the model stays a flat table of FShown rows.
int TExtStationModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FShown;
}

int TExtStationModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

// For a cleared station every column shows zeros or empty text, except the label, which shows the
// label item as it stands.
QString TExtStationModel::CellText(int s, int column) const {
  const bool cleared = FStations.Cleared(s);
  const auto valueText = [&](TExtStationItem which) {
    TPageItem* item = FStations.Item(s, which);
    return cleared || item == nullptr ? QStringLiteral("0") : Q(item->GetValueAsText());
  };
  switch (column) {
    case 0:
      return Q(StationTypeName(FTexts, cleared ? 0 : FStations.Value(s, TExtStationItem::eType)));
    case 1:
      return Q(cleared ? ByteListText(nullptr, 8) : FStations.MacText(s));
    case 2:
      return Q(FStations.Label(s));
    case 3: {
      TPageItem* name = FStations.Item(s, TExtStationItem::acConfigName);
      return cleared || name == nullptr ? QString() : Q(GetItemText(*name));
    }
    case 4:
      return Q(SerialText(cleared ? 0 : FStations.Value(s, TExtStationItem::lSN)));
    case 5:
      return Q(ByteListText(cleared ? nullptr : FStations.Item(s, TExtStationItem::uIp), 4));
    case 6:
      return valueText(TExtStationItem::bLQIPercent);
    case 7:
      return valueText(TExtStationItem::lStatSentCount);
    case 8:
      return valueText(TExtStationItem::lPing);
    default:
      return {};
  }
}

QVariant TExtStationModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int s = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return CellText(s, column);
    case Qt::FontRole:
      return CellFont();
    case Qt::ForegroundRole:
      // The label column always uses normal window text. Other cells are grey for a cleared
      // station and blue otherwise.
      if (column == kLabelColumn) return QApplication::palette().color(QPalette::WindowText);
      if (FStations.Cleared(s)) {
        return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
      }
      return kValueColor;
    case Qt::TextAlignmentRole:
      // The three counter columns, 6 to 8, are right-aligned; everything else is left-aligned.
      if (column >= 6 && column <= 8) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      }
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DecorationRole:
      if (column == kPingColumn) {
        // The light is green only for a station that is both not cleared and alive.
        return Picture(!FStations.Cleared(s) && FStations.Alive(s) ? "LED_GREEN" : "LED_OFF");
      }
      // Returns a disabled-looking picture when Empty is true, matching the clear cell losing its
      // editable flag below.
      if (column == kClearColumn) return Picture(FStations.Empty(s) ? "CLOSE_DISABLED" : "CLOSE");
      return {};
    default:
      return {};
  }
}

// Only horizontal display text is given. Section 0 is the type, sections 1 to 7 come from
// StationColumns at section - 1, section 8 is the ping, and any other section is empty.
QVariant TExtStationModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return Q(FTexts.StationType);
  if (section >= 1 && section <= 7) return Q(FTexts.StationColumns[section - 1]);
  if (section == 8) return Q(FTexts.Ping);
  return QString();
}

// Editable marks which cells the delegate acts on. The label is editable only when the station is
// not cleared, and the clear cell only when the station is not empty, which also gates the
// single-click clear in editorEvent.
Qt::ItemFlags TExtStationModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int s = index.row();
  if (index.column() == kLabelColumn && !FStations.Cleared(s)) flags |= Qt::ItemIsEditable;
  if (index.column() == kClearColumn && !FStations.Empty(s)) flags |= Qt::ItemIsEditable;
  return flags;
}

// Only an edit of the label column is accepted. The text goes straight into the label item, and
// only that cell is repainted.
bool TExtStationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != kLabelColumn) return false;
  TPageItem* label = FStations.Item(index.row(), TExtStationItem::acLabel);
  if (label == nullptr) return false;
  SetItemText(*label, value.toString().toStdString());
  emit dataChanged(index, index);
  return true;
}

// The model is reset only when the count really changes, so the same count triggers no reset.
void TExtStationModel::SetShownStations(int count) {
  if (count == FShown) return;
  beginResetModel();
  FShown = count;
  endResetModel();
}

void TExtStationModel::CellChanged(int s, int column) {
  // Rows outside the shown range are ignored, since index() would give an invalid index for them.
  if (s < 0 || s >= FShown) return;
  const QModelIndex cell = index(s, column);
  emit dataChanged(cell, cell);
}

void TExtStationModel::RowChanged(int s) {
  if (s < 0 || s >= FShown) return;
  emit dataChanged(index(s, 0), index(s, kColumns - 1));
}

void TExtStationModel::AllChanged() {
  // With no rows shown no signal is sent, since index(-1, ...) would be invalid.
  if (FShown > 0) emit dataChanged(index(0, 0), index(FShown - 1, kColumns - 1));
}

QString TExtStationModel::Hint(int s, int column) const {
  if (column == kPingColumn) {
    // The ping hint depends only on Alive, so a cleared station that is still alive keeps the
    // alive hint.
    return Q(Message(FStations.Alive(s) ? TMsg::HintSa : TMsg::HintSn));
  }
  if (column == kClearColumn) return Q(FTexts.Clear);
  return {};
}

// ---- Editing ----------------------------------------------------------------------

TClearButton::TClearButton(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("TClearButton"));
  // Flat with the CLOSE picture, so the open editor looks like the cell's picture.
  setIcon(Picture("CLOSE"));
  setFlat(true);
}

TExtGridDelegate::TExtGridDelegate(int labelColumn, int clearColumn,
                                   std::function<void(int row)> clear, QObject* parent)
    : QStyledItemDelegate(parent),
      FLabelColumn(labelColumn),
      FClearColumn(clearColumn),
      FClear(std::move(clear)) {}

// The list is moved out and emptied first, so the loop runs on a snapshot while the signals are
// handled.
void TExtGridDelegate::FinishEditing() {
  const std::vector<QPointer<QWidget>> editors = std::move(FEditors);
  FEditors.clear();
  for (const QPointer<QWidget>& editor : editors) {
    if (editor.isNull()) continue;
    emit commitData(editor);
    // Handling commitData can delete the editor, so the pointer is checked again before closing
    // it.
    if (!editor.isNull()) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

QWidget* TExtGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  // Destroyed editors are dropped here, so the list holds only live ones.
  std::erase_if(FEditors, [](const QPointer<QWidget>& editor) { return editor.isNull(); });
  if (index.column() == FClearColumn) {
    auto* button = new TClearButton(parent);
    const int row = index.row();
    // The row is captured when the editor is made; a click clears that row.
    connect(button, &QPushButton::clicked, this, [this, row] {
      if (FClear) FClear(row);
    });
    FEditors.emplace_back(button);
    return button;
  }
  if (index.column() == FLabelColumn) {
    // The label editor takes at most 16 characters, goes through KeepAsciiInput, and uses the cell
    // font.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("EDStationLabel"));
    edit->setMaxLength(16);
    KeepAsciiInput(*edit);
    edit->setFont(CellFont());
    FEditors.emplace_back(edit);
    return edit;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

// The label editor is filled from the edit role. The clear button has no data to load, so it skips
// the base class.
void TExtGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor);
      edit != nullptr && index.column() == FLabelColumn) {
    edit->setText(index.data(Qt::EditRole).toString());
    return;
  }
  if (qobject_cast<TClearButton*>(editor) != nullptr) return;
  QStyledItemDelegate::setEditorData(editor, index);
}

// The label text goes to the model's setData; the clear button writes nothing back.
void TExtGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor);
      edit != nullptr && index.column() == FLabelColumn) {
    model->setData(index, edit->text(), Qt::EditRole);
    return;
  }
  if (qobject_cast<TClearButton*>(editor) != nullptr) return;
  QStyledItemDelegate::setModelData(editor, model, index);
}

void TExtGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // Only the clear column is drawn here; every other column keeps the default painting.
  if (index.column() != FClearColumn) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The picture alone, centred in the cell.
  QStyleOptionViewItem plain = option;
  initStyleOption(&plain, index);
  plain.icon = QIcon();
  plain.features &= ~QStyleOptionViewItem::HasDecoration;
  plain.text.clear();
  // The base paint draws only the background and selection, because the icon and text are removed
  // and the index is invalid.
  QStyledItemDelegate::paint(painter, plain, QModelIndex());
  const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
  if (picture.isNull()) return;
  const QSize size = picture.deviceIndependentSize().toSize();
  // The picture is centred in the cell: a 16x16 picture in a 60x20 cell lands 22 pixels in and 2
  // down.
  const QPoint at(option.rect.x() + (option.rect.width() - size.width()) / 2,
                  option.rect.y() + (option.rect.height() - size.height()) / 2);
  painter->drawPixmap(at, picture);
}

// Only a left-button release on an editable clear cell is handled. Returning true consumes it, so
// the view neither selects the cell nor opens an editor.
bool TExtGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
  // One click presses the clear button, without first selecting the cell.
  if (event->type() == QEvent::MouseButtonRelease && index.column() == FClearColumn &&
      (index.flags() & Qt::ItemIsEditable) != 0) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      if (FClear) FClear(index.row());
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- Hints ------------------------------------------------------------------------

TExtCellHint::TExtCellHint(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  // A tooltip-styled frameless window, hidden until ShowAt has text to show.
  setObjectName(QStringLiteral("ExtCellHint"));
  setMargin(3);
  setAutoFillBackground(true);
  setPalette(QApplication::palette("QToolTip"));
  hide();
}

// Mouse tracking lets MouseMove arrive without a pressed button. The filter sits on the viewport
// because that widget receives the mouse events. The entry is removed when the view is destroyed,
// so the filter never reaches a dead view.
void TExtCellHint::Watch(QTableView* view, THintFn hint) {
  view->setMouseTracking(true);
  view->viewport()->installEventFilter(this);
  FViews.push_back({view, view->viewport(), std::move(hint)});
  connect(view, &QObject::destroyed, this, [this, view] {
    std::erase_if(FViews, [view](const TWatched& entry) { return entry.View == view; });
  });
}

// Empty text hides the popup. Otherwise the popup is sized to its text and placed 10 right and 20
// below the cell's top-left corner, in screen coordinates.
void TExtCellHint::ShowAt(QTableView* view, int row, int column, const QString& text) {
  if (text.isEmpty()) {
    hide();
    return;
  }
  const QRect cell = view->visualRect(view->model()->index(row, column));
  setText(text);
  adjustSize();
  move(view->viewport()->mapToGlobal(cell.topLeft() + QPoint(10, 20)));
  show();
  raise();
}

// Only the viewport of a watched view is handled. Leaving it, or moving over no cell, hides the
// popup; moving over a cell shows that cell's hint, which hides the popup when empty. Events are
// never consumed and always pass on to QLabel.
bool TExtCellHint::eventFilter(QObject* watched, QEvent* event) {
  for (const TWatched& entry : FViews) {
    if (entry.Viewport != watched) continue;
    if (event->type() == QEvent::Leave) {
      hide();
    } else if (event->type() == QEvent::MouseMove) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QModelIndex cell = entry.View->indexAt(mouse->position().toPoint());
      if (!cell.isValid()) {
        hide();
      } else {
        ShowAt(entry.View, cell.row(), cell.column(), entry.Hint(cell.row(), cell.column()));
      }
    }
    break;
  }
  return QLabel::eventFilter(watched, event);
}

}  // namespace surpio::desk
