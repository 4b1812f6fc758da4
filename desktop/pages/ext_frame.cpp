/*
 * Runs the network page: a mode combo, a station grid whose model reads FStations, a device
 * mapping table handled by TExtMapping, and a dialog for newly announced stations. Init registers
 * all items with the host and then starts a one-second timer. ItemUpdated routes each changed item
 * to the grid, the check boxes or the mapping part. The timer refreshes the shown rows, the
 * incompatibility label, the column widths and the ping lights, and counts down the dialog delay.
 * CheckNewStation waits two ticks before RunAddStation asks the user; ApplyAnswer writes the
 * result into items, and FAnswer keeps it until a write stores it.
 */
#include "desktop/pages/ext_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "desktop/binding/xml_loc.h"
#include "desktop/pages/ext_add_station_form.h"
#include "desktop/pages/grid_columns.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/files/language_loader.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Design widths of the ten station columns; they add up to 820, so the constructor's tableWidth
// becomes 824.
constexpr std::array<int, TExtStationModel::kColumns> kStationWidths = {85, 162, 111, 86, 79,
                                                                        66, 58,  73,  69, 31};
// The network pages' texts, read from the file's root.
constexpr std::array<TMsg, 43> kWeavioTexts = {
    TMsg::Weavio,
    TMsg::WeavioStationSerial,
    TMsg::WeavioClear,
    TMsg::WeavioMode,
    TMsg::WeavioModeNone,
    TMsg::WeavioModeAp,
    TMsg::WeavioModeSta,
    TMsg::WeavioAdd,
    TMsg::WeavioResetIgnored,
    TMsg::WeavioPing,
    TMsg::WeavioStationType,
    TMsg::WeavioStationTypeNone,
    TMsg::WeavioStationTypeEth,
    TMsg::WeavioStationTypeJennic,
    TMsg::WeavioStationTypeAp,
    TMsg::WeavioStationTable,
    TMsg::WeavioStationMac,
    TMsg::WeavioStationName,
    TMsg::WeavioStationConf,
    TMsg::WeavioStationIp,
    TMsg::WeavioStationLqi,
    TMsg::WeavioStationMessages,
    TMsg::WeavioStationIncompatible,
    TMsg::WeavioStationNew,
    TMsg::WeavioDeviceNone,
    TMsg::WeavioMappingTable,
    TMsg::WeavioMapStation,
    TMsg::WeavioMapDevice,
    TMsg::WeavioMapSource,
    TMsg::WeavioMapDataDir,
    TMsg::WeavioMapDest,
    TMsg::WeavioMapType,
    TMsg::WeavioMapValue,
    TMsg::WeavioMapMissing,
    TMsg::WeavioTypeNone,
    TMsg::WeavioTypeMemory,
    TMsg::WeavioTypeOutput,
    TMsg::WeavioTypeInput,
    TMsg::WeavioTypeTemp,
    TMsg::WeavioTypePower,
    TMsg::WeavioRowSelect,
    TMsg::WeavioStationAdd,
    TMsg::WeavioStationIgnore,
};

// Grid row and header height in design units; with the header and six rows the grid is 24 × 7 + 4
// = 172 tall.
constexpr int kRowHeight = 24;
// Rows the station grid shows in mode 1; every other mode shows one.
constexpr int kMaxStationsShown = 6;

// Turns an enum or an int index into a std::array subscript.
template <class E>
constexpr std::size_t At(E e) {
  return static_cast<std::size_t>(e);
}

}  // namespace

// Builds and places the controls only. Items exist only after Init, so FInitialized stays false
// until then, and both the timer and the station hint check it.
TFrmExt::TFrmExt(TPageHost& host, THooks hooks, QWidget* parent)
    : TPageFrame(host, parent), FHooks(std::move(hooks)) {
  setObjectName(QStringLiteral("FrmExt"));

  LBMode = NewLabel(this, "LBMode", Q(FTexts.Mode));
  CoBMode = NewCombo(this, "CoBMode");
  for (const std::string& mode : FTexts.Modes) CoBMode->addItem(Q(mode));
  // No entry is shown until the device's mode item arrives through ShowMode.
  CoBMode->setCurrentIndex(-1);
  CBIgnoredReset = NewCheck(this, "CBIgnoredReset", Q(FTexts.ResetIgnored));
  // Enabled only once bIgnoredStationCount reports more than zero.
  CBIgnoredReset->setEnabled(false);

  LBStationTable = NewTitle(this, "LBStationTable", Q(FTexts.StationTable));
  // Parented to the page, so Qt deletes the model along with it.
  FStationModel = new TExtStationModel(FStations, FTexts, this);
  SGStations = new QTableView(this);
  SGStations->setObjectName(QStringLiteral("SGStations"));
  SGStations->setModel(FStationModel);
  // The delegate's callback routes a clear on a row to ClearStation.
  FStationDelegate = new TExtGridDelegate(
      TExtStationModel::kLabelColumn, TExtStationModel::kClearColumn,
      [this](int row) { ClearStation(row); }, SGStations);
  SGStations->setItemDelegate(FStationDelegate);
  SGStations->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGStations->setSelectionMode(QAbstractItemView::SingleSelection);
  SGStations->setEditTriggers(QAbstractItemView::DoubleClicked |
                              QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed);
  SGStations->verticalHeader()->hide();
  SGStations->verticalHeader()->setDefaultSectionSize(Scaled(this, kRowHeight));
  SGStations->horizontalHeader()->setFixedHeight(Scaled(this, kRowHeight));
  SGStations->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Sums the design widths plus 4, in unscaled units, for the grid's placement below.
  int tableWidth = 4;
  for (int column = 0; column < TExtStationModel::kColumns; ++column) {
    SGStations->setColumnWidth(column, Scaled(this, kStationWidths[At(column)]));
    tableWidth += kStationWidths[At(column)];
  }
  // No scroll bars: the grid's height already fits the header and six rows, and FitStationColumns
  // fits its width.
  SGStations->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SGStations->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  LBStationIncompatible = NewLabel(this, "LBStationIncompatible", QString());
  LBStationIncompatible->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  // Hidden until ShowIncompatible sees a station number of 1 or more.
  LBStationIncompatible->hide();
  FMapping = new TExtMapping(*this, this);
  // The mapping part owns its title and "Add entry" button; the page keeps aliases so it can place
  // and relabel them.
  LBMappingTable = FMapping->LBMappingTable;
  BUAddEntry = FMapping->BUAddEntry;

  // 24 × (6 + 1) + 4 = 172.
  const int tableHeight = kRowHeight * (kMaxStationsShown + 1) + 4;
  // Rows below the grid are offset by tableHeight: the incompatibility label at 242, the mapping
  // title at 268 and the mapping grid at 288.
  Place(LBMode, 8, 12, 150, 18);
  Place(CoBMode, 160, 8, 190, 24);
  Place(CBIgnoredReset, 380, 10, 260, 20);
  Place(LBStationTable, 8, 44, 300, 18);
  Place(SGStations, 8, 64, tableWidth, tableHeight);
  Place(LBStationIncompatible, 8, 70 + tableHeight, tableWidth, 18);
  Place(LBMappingTable, 8, 96 + tableHeight, 300, 18);
  // The mapping table sits below its title, "Add entry" below the table.
  const int mappingTop = 116 + tableHeight;
  // The mapping grid keeps its own size (rows tall enough for the arrows).
  QTableView* mappings = FMapping->SGMappings;
  // Only moved, not resized, so the mapping grid keeps its own size.
  mappings->move(Scaled(this, 8), Scaled(this, mappingTop));
  // Placed 9 scaled units below the mapping grid's actual bottom, so it follows that grid's real
  // height.
  BUAddEntry->setGeometry(Scaled(this, 8), mappings->geometry().bottom() + Scaled(this, 9),
                          Scaled(this, 110), Scaled(this, 26));
  // The design size is what the page asks for; it makes do with the width
  // its grids' headers and values need.
  FDesignSize = QSize(std::max(Scaled(this, tableWidth + 16), mappings->width() + Scaled(this, 16)),
                      BUAddEntry->geometry().bottom() + Scaled(this, 9));
  // Starts equal to the design size; FitStationColumns later moves the minimum width to what the
  // grids need.
  setMinimumSize(FDesignSize);

  FHint = new TExtCellHint(this);
  FHint->Watch(SGStations, [this](int row, int column) {
    return FInitialized ? FStationModel->Hint(row, column) : QString();
  });
  FHint->Watch(FMapping->SGMappings,
               [this](int row, int column) { return FMapping->HintText(row, column); });

  // Made once and reused for every announcement; Relabel sets its texts.
  FDialog = new TExtAddStationForm(this);

  TIExt = new QTimer(this);
  TIExt->setObjectName(QStringLiteral("TIExt"));
  // Ticks once a second, but only after Init starts it.
  TIExt->setInterval(1000);
  connect(TIExt, &QTimer::timeout, this, &TFrmExt::TIExtTimer);
  // Pushes the current FTexts into every control and into the dialog.
  Relabel();
}

TFrmExt::~TFrmExt() = default;

// The item Init stored for that enum value.
TPageItem* TFrmExt::Item(TExtGlobalItem item) const { return FGlobal[At(item)]; }

TPageItem* TFrmExt::Item(TExtNewItem item) const { return FNew[At(item)]; }

// ---- Registration ---------------------------------------------------------------------

void TFrmExt::Init(std::int32_t /*index*/) {
  // AddItems returns the items in table order, so FGlobal's indices follow TExtGlobalItem.
  const std::vector<TPageItem*> global = AddItems(ExtGlobalItems(), 0);
  std::copy(global.begin(), global.end(), FGlobal.begin());

  const TPageItemTable& stations = ExtStationItems();
  // Each station gets one item per row of the station table. The title takes the station's 1-based
  // number and the symbol its 0-based index, so station 0 is titled with 1.
  for (int s = 0; s < kExtStations; ++s) {
    TExtStations::TItems& items = FStations.Items[At(s)];
    for (std::size_t i = 0; i < stations.Items.size(); ++i) {
      const TPageItemDef& def = stations.Items[i];
      items[i] = AddItem(PageItemTitle(def, s + 1), PageItemSymbol(stations, def, s), def.Usage,
                         def.Digits, def.Format, def.Multiplier, def.Count, def.DataType);
    }
    // A fresh registration starts with no station marked as cleared.
    FStations.SetCleared(s, false);
  }

  // The device mapping table's items follow the stations.
  FMapping->Init([this](const std::string& title, const std::string& symbol, std::int32_t usage,
                        std::int32_t digits, std::int32_t format, double multiplier,
                        std::int32_t count, std::int32_t dataType) {
    // Uses the page's AddItem, so the mapping items join this page after the stations.
    return AddItem(title, symbol, usage, digits, format, multiplier, count, dataType);
  });

  const std::vector<TPageItem*> announced = AddItems(ExtNewStationItems(), 0);
  std::copy(announced.begin(), announced.end(), FNew.begin());
  // The first item of the store table; RequestEEPROMWrite writes 1 to it.
  FStoreRequest = AddItems(ExtStoreItems(), 0).front();
  // Set only once every item exists; the timer, the hints and CheckNewStation wait for it.
  FInitialized = true;
  TIExt->start();
}

// ---- Showing ------------------------------------------------------------------------

void TFrmExt::ShowMode(std::int64_t mode) {
  // An out-of-range mode (negative, or 5 with three entries) shows no entry instead of a wrong
  // one.
  CoBMode->setCurrentIndex(mode >= 0 && mode < CoBMode->count() ? static_cast<int>(mode) : -1);
  // Pages are made or freed at the window's next idle step, never inside
  // the update that is being shown.
  FWantRemote = mode == 1 || mode == 2;
}

// Returns true when the handle is one of this page's items. The first match wins, checked in
// order: mode, ignored-station flags, station cells, params-change timers and then the mapping
// part. A null handle matches nothing.
bool TFrmExt::ItemUpdated(const void* handle) {
  if (handle == nullptr) return false;
  if (IsItem(Item(TExtGlobalItem::eMode), handle)) {
    ShowMode(Item(TExtGlobalItem::eMode)->GetValueAsInt());
    return true;
  }
  if (TPageItem* reset = Item(TExtNewItem::bIgnoredStationReset); IsItem(reset, handle)) {
    CBIgnoredReset->setChecked(reset->GetValueAsInt() > 0);
    return true;
  }
  if (TPageItem* count = Item(TExtNewItem::bIgnoredStationCount); IsItem(count, handle)) {
    CBIgnoredReset->setEnabled(count->GetValueAsInt() > 0);
    return true;
  }
  // A station item whose index is at most kPingColumn is also that grid column, so item 2 of
  // station 3 refreshes cell (3, 2).
  for (int s = 0; s < kExtStations; ++s) {
    for (int column = 0; column <= TExtStationModel::kPingColumn; ++column) {
      if (IsItem(FStations.Items[At(s)][At(column)], handle)) {
        FStationModel->CellChanged(s, column);
        return true;
      }
    }
  }
  // Does not return on a match, so the handle still goes on to the mapping part below.
  for (int s = 0; s < kExtStations; ++s) {
    TPageItem* timer = FStations.Item(s, TExtStationItem::lParamsChangeTimer);
    // Only a timer update with a positive value counts as a settings change.
    if (!IsItem(timer, handle) || timer->GetValueAsInt() <= 0) continue;
    // The station changed its settings: what the user cleared comes back.
    FStations.SetCleared(s, false);
    for (TExtStationItem which :
         {TExtStationItem::eType, TExtStationItem::abMAC, TExtStationItem::acLabel}) {
      // Asks the device again for the type, MAC and label, which the user may have cleared.
      if (TPageItem* item = FStations.Item(s, which)) item->TriggerRead();
    }
    FStationModel->RowChanged(s);
  }
  // The device mapping table's entries.
  return FMapping->ItemUpdated(handle);
}

void TFrmExt::ShowIncompatible() {
  // k is a 1-based station number; 0, below 0 or a missing item means none.
  const std::int64_t k = Item(TExtGlobalItem::bIncompatibleStation) != nullptr
                             ? Item(TExtGlobalItem::bIncompatibleStation)->GetValueAsInt()
                             : 0;
  if (k < 1) {
    LBStationIncompatible->hide();
    FLoggedIncompatible = 0;
    return;
  }
  std::string mac = "?";
  std::string label = "?";
  // A number within the station range names station k − 1: k = 2 shows the MAC and label of index
  // 1.
  if (k <= kExtStations) {
    mac = FStations.MacText(static_cast<int>(k - 1));
    label = FStations.Label(static_cast<int>(k - 1));
  } else if (k != FLoggedIncompatible) {
    FLoggedIncompatible = k;
    if (FHooks.Log) {
      FHooks.Log(TKLog::kWarning,
                 shared::PascalFormat("The device reports station %d as incompatible; there is "
                                      "no such station.",
                                      k));
    }
  }
  LBStationIncompatible->setText(Q(shared::PascalFormat(FTexts.Incompatible, mac, label)));
  LBStationIncompatible->show();
}

void TFrmExt::TIExtTimer() {
  if (!FInitialized) return;
  // Mode 1 shows six rows; any other mode, or a missing mode item, shows one.
  FStationModel->SetShownStations(FGlobal[At(TExtGlobalItem::eMode)] != nullptr &&
                                          FGlobal[At(TExtGlobalItem::eMode)]->GetValueAsInt() == 1
                                      ? kMaxStationsShown
                                      : 1);
  ShowIncompatible();
  FitStationColumns();
  // The device mapping table's rows and live columns.
  FMapping->TimerStep();
  // The alive state moves the ping lights.
  for (int s = 0; s < kExtStations; ++s) {
    // Each tick redraws every station's ping cell, since the alive state is not tied to one item
    // update.
    FStationModel->CellChanged(s, TExtStationModel::kPingColumn);
  }
  // CheckNewStation opens the dialog only once this reaches 0, so a countdown of 2 holds it back
  // for about two ticks.
  if (FDialogCountdown > 0) --FDialogCountdown;
  // Set by ClearStation, so editing ends on the next tick rather than inside the delegate's
  // callback.
  if (FEndEditing) {
    FEndEditing = false;
    EndEditing();
  }
}

void TFrmExt::FitStationColumns() {
  // The design widths where the page has room; else each column what its
  // header or a bold value needs and a share of the rest, so nothing is cut
  // off and the page does not scroll sideways.
  const int room = width() - Scaled(this, 16);
  // FitGridColumns gives the grid's new total width; the grid is resized only when that width
  // changes.
  const int total = FitGridColumns(SGStations, kStationWidths, room);
  if (total != SGStations->width()) SGStations->resize(total, SGStations->height());
  // The wider of the two grids' least widths, plus a margin of 16 scaled units.
  const int least =
      std::max(LeastGridWidth(SGStations), LeastGridWidth(FMapping->SGMappings)) + Scaled(this, 16);
  if (minimumWidth() != least) setMinimumWidth(least);
}

// The design height, and a width no smaller than either grid needs.
QSize TFrmExt::sizeHint() const {
  const int least =
      std::max(LeastGridWidth(SGStations), LeastGridWidth(FMapping->SGMappings)) + Scaled(this, 16);
  return QSize(std::max(FDesignSize.width(), least), FDesignSize.height());
}

// Both grids are refitted on every resize.
void TFrmExt::resizeEvent(QResizeEvent* event) {
  TPageFrame::resizeEvent(event);
  FitStationColumns();
  FMapping->FitColumns();
}

void TFrmExt::EndEditing() {
  // An open label editor gives its text to the station first.
  FStationDelegate->FinishEditing();
  // The device mapping table leaves editing too.
  FMapping->EndEditing();
}

// An index outside the stations is ignored.
void TFrmExt::ClearStation(int s) {
  if (!IsStation(s)) return;
  FStations.Clear(s);
  FStationModel->RowChanged(s);
  FEndEditing = true;
}

std::string TFrmExt::StationLabel(int index) const { return FStations.Label(index); }

bool TFrmExt::StationAlive(int index) const { return FStations.Alive(index); }

// For s = 2 this gives the MapStation text, then "3", then station 2's label in parentheses.
std::string TFrmExt::StationCaption(int s) const {
  return shared::PascalFormat("%s %d (%s)", FTexts.MapStation, s + 1, FStations.Label(s));
}

// ---- The window's moments -------------------------------------------------------------

void TFrmExt::StoreToItems() {
  // With no selection (index −1), eNewMode keeps its value.
  if (TPageItem* mode = Item(TExtGlobalItem::eNewMode); mode != nullptr) {
    if (CoBMode->currentIndex() >= 0) mode->SetValueAsInt(CoBMode->currentIndex());
  }
  if (TPageItem* reset = Item(TExtNewItem::bIgnoredStationReset)) {
    // The check box is stored as 1 or 0.
    reset->SetValueAsInt(CBIgnoredReset->isChecked() ? 1 : 0);
  }
  // The device mapping table stores its source names.
  FMapping->StoreToItems();
  EndEditing();
  // A write sends the dialog's answer; from now on the device keeps it.
  if (Host().StoringForWrite()) FAnswer.reset();
}

// Mode 0, every station emptied with no cleared flag left, ignored-reset and the response set to
// 0, mapping defaults, and no kept answer. The whole grid is then redrawn.
void TFrmExt::SetDefaults() {
  if (TPageItem* mode = Item(TExtGlobalItem::eNewMode)) mode->SetValueAsInt(0);
  for (int s = 0; s < kExtStations; ++s) {
    FStations.Clear(s);
    FStations.SetCleared(s, false);
  }
  if (TPageItem* reset = Item(TExtNewItem::bIgnoredStationReset)) reset->SetValueAsInt(0);
  // The device mapping table's entries and station maps are cleared.
  FMapping->SetDefaults();
  if (TPageItem* response = Item(TExtNewItem::eNewStationResponse)) response->SetValueAsInt(0);
  FAnswer.reset();
  FStationModel->AllChanged();
}

// After a read, the device's values stand: the cleared flags drop, editing ends and the grid is
// redrawn.
void TFrmExt::ResetOnRead() {
  // The device mapping table's added rows and cleared flags go.
  FMapping->ResetOnRead();
  for (int s = 0; s < kExtStations; ++s) FStations.SetCleared(s, false);
  EndEditing();
  FStationModel->AllChanged();
}

bool TFrmExt::NetStoreAvailable() const {
  // False before Init sets the store item, or without a Resolved hook; otherwise the hook's
  // verdict on that item.
  return FStoreRequest != nullptr && FHooks.Resolved && FHooks.Resolved(*FStoreRequest);
}

bool TFrmExt::RequestEEPROMWrite(TCommandGateway& /*gateway*/, TCommandOwner& owner) {
  // The window's gateway, through the host: the item is one of this page's.
  if (FStoreRequest == nullptr) return false;
  // Writes the value 1 to the store item right away through the host.
  return Host().WriteNow(*FStoreRequest, 1, owner);
}

// ---- New stations ---------------------------------------------------------------------

std::array<std::int64_t, 8> TFrmExt::NewStationMac() const {
  // Zero-filled, so without the item all eight bytes are 0. Each element keeps its low 8 bits:
  // 0x1AB gives 0xAB.
  std::array<std::int64_t, 8> mac{};
  if (TPageItem* item = Item(TExtNewItem::abNewStationMAC)) {
    for (int i = 0; i < 8; ++i) mac[At(i)] = item->GetValuesAsInt(i) & 0xFF;
  }
  return mac;
}

// Goes idle, then pending with a countdown of 2, then runs the dialog. Nothing happens before Init
// or while the dialog is open.
void TFrmExt::CheckNewStation() {
  if (!FInitialized || FDialogOpen) return;
  if (FNewStationPending) {
    if (FDialogCountdown > 0) return;
    FNewStationPending = false;
    // The read progress is ended before the modal dialog appears.
    if (FHooks.EndReadProgress) FHooks.EndReadProgress();
    RunAddStation();
    return;
  }
  TPageItem* type = Item(TExtNewItem::eNewStationType);
  TPageItem* response = Item(TExtNewItem::eNewStationResponse);
  if (type == nullptr || response == nullptr) return;
  // An announcement is a nonzero type whose response is still 0; any nonzero response means it has
  // been answered.
  if (type->GetValueAsInt() == 0 || response->GetValueAsInt() != 0) return;
  if (FAnswer && FAnswer->Mac == NewStationMac()) {
    // A read brought back what the device has until the answer is written.
    ApplyAnswer(*FAnswer);
    return;
  }
  // A different MAC means a new station, so the old answer no longer applies.
  FAnswer.reset();
  FNewStationPending = true;
  FDialogCountdown = 2;
}

void TFrmExt::ApplyAnswer(const TAnswer& answer) {
  // Only "add" (response 1) with a valid row fills that row's type, eight MAC bytes and label.
  // "Ignore" (response 2) touches only the response item, which is written in both cases.
  if (answer.Response == 1 && IsStation(answer.Station)) {
    const int s = answer.Station;
    if (TPageItem* type = FStations.Item(s, TExtStationItem::eType))
      type->SetValueAsInt(answer.Type);
    if (TPageItem* mac = FStations.Item(s, TExtStationItem::abMAC)) {
      for (int i = 0; i < 8; ++i) mac->SetValuesAsInt(i, answer.Mac[At(i)]);
    }
    if (TPageItem* label = FStations.Item(s, TExtStationItem::acLabel)) {
      SetItemText(*label, answer.Label);
    }
    FStations.SetCleared(s, false);
    FStationModel->RowChanged(s);
  }
  if (TPageItem* response = Item(TExtNewItem::eNewStationResponse)) {
    response->SetValueAsInt(answer.Response);
  }
}

void TFrmExt::RunAddStation() {
  if (FDialogOpen) return;
  FDialogOpen = true;
  // Resets FDialogOpen on every exit, including the early return after the error message.
  struct TGuard {
    bool& Open;
    ~TGuard() { Open = false; }
  } guard{FDialogOpen};

  // Brings the page forward before the modal dialog appears.
  if (FHooks.ShowTab) FHooks.ShowTab();
  const auto text = [](TPageItem* item) {
    return item != nullptr ? Q(GetItemText(*item)) : QString();
  };
  const auto value = [](TPageItem* item) -> std::int64_t {
    return item != nullptr ? item->GetValueAsInt() : 0;
  };
  const std::int64_t type = value(Item(TExtNewItem::eNewStationType));
  FDialog->EDType->setText(Q(StationTypeName(FTexts, type)));
  FDialog->EDMac->setText(Q(ByteListText(Item(TExtNewItem::abNewStationMAC), 8)));
  FDialog->EDName->setText(text(Item(TExtNewItem::acNewStationName)));
  FDialog->EDConfigName->setText(text(Item(TExtNewItem::acNewStationConfigName)));
  FDialog->EDSN->setText(Q(SerialText(value(Item(TExtNewItem::lNewStationSN)))));
  FDialog->EDVersion->setText(text(Item(TExtNewItem::acNewStationVersion)));
  FDialog->EDIP->setText(Q(ByteListText(Item(TExtNewItem::uNewStationIP), 4)));

  FDialog->CoBRS->clear();
  // Preselects the first row whose type is 0: with types {3, 0, 0, …} that is row 1; with no empty
  // row it is row 0, to be replaced.
  int free = -1;
  for (int s = 0; s < kExtStations; ++s) {
    FDialog->CoBRS->addItem(Q(StationCaption(s)));
    if (free < 0 && FStations.Value(s, TExtStationItem::eType) == 0) free = s;
  }
  FDialog->CoBRS->setCurrentIndex(free >= 0 ? free : 0);

  // When set, the RunDialog hook takes the place of exec.
  const bool added =
      FHooks.RunDialog ? FHooks.RunDialog(*FDialog) : FDialog->exec() == QDialog::Accepted;
  TAnswer answer;
  // The announced MAC is always recorded, so CheckNewStation can recognise this station after a
  // read.
  answer.Mac = NewStationMac();
  if (added) {
    const int row = FDialog->CoBRS->currentIndex();
    // With no row chosen, no answer is stored and the response stays 0, so a later check offers
    // the station again.
    if (row < 0) {
      ShowMessageBox(this, Message(TMsg::ErrMacTable), TMsgButtons::Ok, TMsgIcon::Stop);
      return;
    }
    answer.Response = 1;
    answer.Station = row;
    answer.Type = type;
    answer.Label = FDialog->EDName->text().toStdString();
  } else {
    // 2 means the station is ignored.
    answer.Response = 2;
  }
  ApplyAnswer(answer);
  // Kept until StoreToItems for a write, or SetDefaults, drops it.
  FAnswer = answer;
}

// ---- Language -------------------------------------------------------------------------

void TFrmExt::LoadLanguage(TXmlLoc& document) {
  ReadPageTexts(document, kWeavioTexts);
  // FTexts is rebuilt only after ReadPageTexts, and Relabel then pushes it to the controls.
  FTexts = TExtTexts{};
  Relabel();
  FMapping->LoadLanguage(document);
}

void TFrmExt::Relabel() {
  LBMode->setText(Q(FTexts.Mode));
  // Bounded by both counts, so a shorter Modes list leaves the later combo entries unchanged.
  for (int i = 0; i < CoBMode->count() && i < static_cast<int>(FTexts.Modes.size()); ++i) {
    CoBMode->setItemText(i, Q(FTexts.Modes[At(i)]));
  }
  CBIgnoredReset->setText(Q(FTexts.ResetIgnored));
  LBStationTable->setText(Q(FTexts.StationTable));
  LBMappingTable->setText(Q(FTexts.MappingTable));
  BUAddEntry->setText(Q(FTexts.AddEntry));
  // Makes the grid ask its model for the header texts again.
  emit FStationModel->headerDataChanged(Qt::Horizontal, 0, TExtStationModel::kColumns - 1);
  FitStationColumns();
  FStationModel->AllChanged();

  FDialog->setWindowTitle(Q(Message(TMsg::Weavio) + " - " + FTexts.NewStation));
  FDialog->LBType->setText(Q(FTexts.StationType + ":"));
  // The dialog's captions reuse station column texts 0 to 4, each followed by ":".
  FDialog->LBMac->setText(Q(FTexts.StationColumns[0] + ":"));
  FDialog->LBName->setText(Q(FTexts.StationColumns[1] + ":"));
  FDialog->LBConfigName->setText(Q(FTexts.StationColumns[2] + ":"));
  FDialog->LBSN->setText(Q(FTexts.StationColumns[3] + ":"));
  // Without the hook, the firmware caption keeps its previous text.
  if (FHooks.FirmwareCaption) FDialog->LBVersion->setText(Q(FHooks.FirmwareCaption()));
  FDialog->LBIP->setText(Q(FTexts.StationColumns[4] + ":"));
  FDialog->LBRS->setText(Q(FTexts.RowSelect));
  FDialog->BUOK->setText(Q(FTexts.StationAdd));
  FDialog->BUCancel->setText(Q(FTexts.StationIgnore));
}

}  // namespace surpio::desk
