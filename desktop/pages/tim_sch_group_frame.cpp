/*
 * Holds one output's schedule page: a name label, add and remove buttons, and two TFrmTimSch rows
 * created by Init. A count item decides how many rows show. The buttons step it between 0 and 2,
 * and its update reshows the rows and resizes the page. Every other call fans out to the rows, and
 * ItemUpdated routes an update to whichever row owns the handle.
 */
#include "desktop/pages/tim_sch_group_frame.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "desktop/pages/tim_sch_frame.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

constexpr int kButtonSize = 24;
constexpr int kRowGap = 5;

}  // namespace

TFrmTimSchGroup::TFrmTimSchGroup(TPageHost& host, QWidget* parent) : TPageFrame(host, parent) {
  LBOutputName = new QLabel(this);
  LBOutputName->setObjectName("LBOutputName");
  LBOutputName->setGeometry(2, 4, 64, 20);
  QFont bold = LBOutputName->font();
  bold.setBold(true);
  LBOutputName->setFont(bold);
  // Square buttons in the top line, showing only a picture from the shared image module.
  const auto button = [this](const char* name, const char* picture, int x) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setIcon(QIcon(TDataModuleImages::Instance().Picture(picture)));
    b->setGeometry(x, 2, kButtonSize, kButtonSize);
    return b;
  };
  BUAdd = button("BUAdd", "ADD", 68);
  // Remove sits right of add with a 2 px gap, at x 94.
  BURemove = button("BURemove", "REMOVE", 68 + kButtonSize + 2);
  connect(BUAdd, &QPushButton::clicked, this, [this] { BUAddClick(); });
  connect(BURemove, &QPushButton::clicked, this, [this] { BURemoveClick(); });
}

TFrmTimSchGroup::~TFrmTimSchGroup() {
  // The rows give their items back while the host is known to be alive.
  for (TFrmTimSch*& row : FRows) {
    // Deleting here also detaches each row from this frame, so Qt does not delete it again.
    delete row;
    row = nullptr;
  }
}

void TFrmTimSchGroup::Init(std::int32_t index) {
  FIndex = index;
  // The starting width is the remove button's right edge: 94 + 24 = 118.
  int width = BURemove->geometry().right() + 1;
  for (int i = 0; i < 2; ++i) {
    auto* row = new TFrmTimSch(Host(), *this, this);
    // Rows start hidden; ShowRows makes them visible according to the count.
    row->hide();
    row->Init(index, i);
    row->setObjectName(QString::fromStdString(shared::PascalFormat("FrmTimSch%dn%d", index, i)));
    row->SetFunction(FFunction);
    // The buttons' bottom edge 26 plus a 5 px gap puts row 0 at y 31, and row 1 one row height and
    // one gap further down.
    row->move(0, BUAdd->geometry().bottom() + 1 + kRowGap + i * (row->height() + kRowGap));
    width = std::max(width, row->width());
    FRows[i] = row;
  }
  // The initial height fits row 0 plus a 20 px margin.
  resize(width, FRows[0]->geometry().bottom() + 1 + 20);
}

void TFrmTimSchGroup::UpdateCaptions() {
  LBOutputName->setText(QString::fromStdString(TLegacy::OutputName(FIndex + 1)));
  // The buttons show only a picture: their hints name them to screen readers.
  for (auto [button, text] : {std::pair{BUAdd, TMsg::TimeAdd}, std::pair{BURemove, TMsg::TimeDel}}) {
    button->setToolTip(QString::fromStdString(Message(text)));
    button->setAccessibleName(button->toolTip());
  }
  for (TFrmTimSch* row : FRows)
    if (row != nullptr) row->UpdateCaptions();
}

void TFrmTimSchGroup::SetDefaults() {
  if (FCountItem != nullptr) FCountItem->SetValueAsInt(0);
  for (TFrmTimSch* row : FRows)
    if (row != nullptr) row->SetDefaults();
}

void TFrmTimSchGroup::ForceUpdate() {
  for (TFrmTimSch* row : FRows)
    if (row != nullptr) row->ForceUpdate();
}

void TFrmTimSchGroup::PrepareRead() {
  // Opens a window for one output function. The first OutputFunctionChanged after this call is
  // applied, and later ones are ignored until the next PrepareRead.
  FAcceptFunction = true;
  for (TFrmTimSch* row : FRows)
    if (row != nullptr) row->TriggerRead();
}

std::int64_t TFrmTimSchGroup::Count() const {
  return FCountItem != nullptr ? FCountItem->GetValueAsInt() : 0;
}

void TFrmTimSchGroup::ShowRows() {
  if (FRows[0] == nullptr) return;
  const std::int64_t count = Count();
  // Count 0 hides both rows, 1 shows row 0, and 2 or more shows both.
  for (int i = 0; i < 2; ++i) FRows[i]->setVisible(i < count);
  // A page with no schedule keeps one row's height.
  const int last = static_cast<int>(std::clamp<std::int64_t>(count, 1, 2)) - 1;
  const int height = FRows[last]->geometry().bottom() + 1 + 20;
  if (height != this->height()) resize(width(), height);
  // Called after every ShowRows, even when the height stayed the same.
  if (FOnHeightChanged) FOnHeightChanged();
}

bool TFrmTimSchGroup::ItemUpdated(const void* handle) {
  if (handle == nullptr) return false;
  // The count item belongs to the group itself, so it is checked before the rows.
  if (FCountItem != nullptr && FCountItem->Handle() == handle) {
    ShowRows();
    return true;
  }
  for (TFrmTimSch* row : FRows)
    if (row != nullptr && row->ItemUpdated(handle)) return true;
  return false;
}

void TFrmTimSchGroup::Refresh() {
  const std::int64_t count = Count();
  // Add is offered below two schedules, remove above none.
  BUAdd->setEnabled(count < 2);
  BURemove->setEnabled(count > 0);
  for (TFrmTimSch* row : FRows)
    if (row != nullptr) row->Refresh();
}

void TFrmTimSchGroup::StoreToItems() {
  for (TFrmTimSch* row : FRows)
    if (row != nullptr) row->StoreToItems();
}

TTimSch* TFrmTimSchGroup::GetTimSch(std::int32_t i) { return i >= 0 && i < 2 ? FRows[i] : nullptr; }

void TFrmTimSchGroup::OutputFunctionChanged(std::int32_t function) {
  if (!FAcceptFunction) return;
  FFunction = function;
  for (TFrmTimSch* row : FRows)
    if (row != nullptr) row->SetFunction(function);
  FAcceptFunction = false;
}

void TFrmTimSchGroup::BUAddClick() {
  if (FCountItem == nullptr) return;
  const std::int64_t count = Count();
  // These buttons never take the count above 2 or below 0.
  if (count >= 2) return;
  FCountItem->SetValueAsInt(count + 1);
  ShowRows();
}

void TFrmTimSchGroup::BURemoveClick() {
  if (FCountItem == nullptr) return;
  const std::int64_t count = Count();
  if (count <= 0) return;
  FCountItem->SetValueAsInt(count - 1);
  ShowRows();
}

}  // namespace surpio::desk
