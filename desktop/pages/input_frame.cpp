/*
 * Builds one measuring input's controls at design positions and binds its eight items in Init. The
 * current group (direction, phase, ratio) and the pulse group (offset, reset, impulses) sit on the
 * same rows. Init moves both groups up to the row of the name label, which stays hidden, and
 * ShowFunction then shows only the group that fits the index. ItemUpdated copies arriving item
 * values into the controls, and StoreToItems writes the controls back. SetDefaults and
 * StoreToItems dereference the item pointers set by Init, so they need Init to have run first. A
 * checked reset is stored only for a write and stays pending until the first update that arrives
 * outside a write.
 */
#include "desktop/pages/input_frame.h"

#include <algorithm>
#include <string>

#include "desktop/binding/value_forms.h"
#include "desktop/pages/input_items.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/message_table.h"

namespace surpio::desk {
namespace {

// Design rows; both groups start below the hidden rows and move up to the
// row of the name label.
constexpr int kWidth = 110;
constexpr int kNameTop = 20;
constexpr int kGroupTop = 146;

// With colon set, a ":" is appended to the message text.
QString Caption(TMsg id, bool colon = false) {
  return QString::fromStdString(Message(id) + (colon ? ":" : ""));
}

// Word wrap combined with bottom alignment lets a long caption take two or three lines in its
// taller slot and still sit right above its control.
QLabel* NewWrappedLabel(QWidget* parent, const char* name) {
  QLabel* label = NewLabel(parent, name, QString());
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return label;
}

}  // namespace

TFrmInput::TFrmInput(TPageHost& host, QWidget* parent) : TPageFrame(host, parent) {
  LBInputName = NewLabel(this, "LBInputName", QString());
  SetBold(LBInputName);
  LBName = NewWrappedLabel(this, "LBName");
  EDName = NewTextEdit(this, "EDName", 16);
  LBFunc = NewWrappedLabel(this, "LBFunc");
  CoBFunc = NewCombo(this, "CoBFunc");
  LBVoltageSrc = NewWrappedLabel(this, "LBVoltageSrc");
  CoBVoltageSrc = NewCombo(this, "CoBVoltageSrc");
  LBIDir = NewWrappedLabel(this, "LBIDir");
  CoBIDir = NewCombo(this, "CoBIDir");
  LBPhase = NewWrappedLabel(this, "LBPhase");
  CoBPhase = NewCombo(this, "CoBPhase");
  LBIRatio = NewWrappedLabel(this, "LBIRatio");
  EDIMul = NewTextEdit(this, "EDIMul", 6);
  LBIRatioColon = NewLabel(this, "LBIRatioColon", QStringLiteral(":"));
  LBIRatioColon->setAlignment(Qt::AlignCenter);
  EDIDiv = NewTextEdit(this, "EDIDiv", 6);
  LBOrigin = NewWrappedLabel(this, "LBOrigin");
  EDOrigin = NewTextEdit(this, "EDOrigin", 16);
  CBReset = NewCheck(this, "CBReset", QString());
  LBImpulses = NewWrappedLabel(this, "LBImpulses");
  EDImpulses = NewTextEdit(this, "EDImpulses", 8);

  Place(LBInputName, 0, 0, kWidth, 18);
  Place(LBName, 0, kNameTop, kWidth, 16);
  Place(EDName, 0, 36, kWidth, 22);
  Place(LBFunc, 0, 62, kWidth, 16);
  Place(CoBFunc, 0, 78, kWidth, 22);
  Place(LBVoltageSrc, 0, 104, kWidth, 16);
  Place(CoBVoltageSrc, 0, 120, kWidth, 22);
  // The direction label and the origin label both start at design row 130, and both groups end
  // with an edit at row 262. Only one of the two groups is ever visible.
  Place(LBIDir, 0, kGroupTop - 16, kWidth, 32);
  Place(CoBIDir, 0, 162, kWidth, 22);
  Place(LBPhase, 0, 188, kWidth, 16);
  Place(CoBPhase, 0, 204, kWidth, 22);
  Place(LBIRatio, 0, 230, kWidth, 32);
  Place(EDIMul, 0, 262, 46, 22);
  Place(LBIRatioColon, 46, 262, 18, 22);
  Place(EDIDiv, 64, 262, 46, 22);
  Place(LBOrigin, 0, kGroupTop - 16, kWidth, 32);
  Place(EDOrigin, 0, 162, kWidth, 22);
  Place(CBReset, 0, 190, kWidth, 20);
  Place(LBImpulses, 0, 212, kWidth, 48);
  Place(EDImpulses, 0, 262, kWidth, 22);

  const std::string phase = Message(TMsg::PhaseS);
  // Three entries, made of the phase text followed by 1, 2 and 3. A phase value of 0 selects the
  // first.
  for (const char* n : {"1", "2", "3"}) CoBPhase->addItem(QString::fromStdString(phase + n));
  CoBPhase->setCurrentIndex(0);
  // These three rows are never shown. The function combo still gets its items and selection
  // through ShowFunction.
  for (QWidget* hidden : std::initializer_list<QWidget*>{EDName, LBName, CoBFunc, LBFunc,
                                                         CoBVoltageSrc, LBVoltageSrc})
    hidden->hide();

  // On leaving either edit, its text is replaced with the clamped, reformatted value.
  OnUserExit(EDImpulses, [this] { EDImpulsesExit(); });
  OnUserExit(EDOrigin, [this] { EDOriginExit(); });
  // The activated signal follows only the user's choice, so filling the combo from the item does
  // not call back here.
  connect(CoBFunc, &QComboBox::activated, this, [this] { CoBFuncChange(); });
}

void TFrmInput::Init(std::int32_t index) {
  FIndex = index;
  // AddItems returns the items in table order, which CurrentGroup's indexes rely on matching
  // TInputItem. The at() call throws if fewer items come back.
  const std::vector<TPageItem*> items = AddItems(InputItems(), index);
  const auto item = [&](TInputItem which) { return items.at(static_cast<std::size_t>(which)); };
  yPhase = item(TInputItem::yPhase);
  yCurrentDir = item(TInputItem::yCurrentDir);
  yFunc = item(TInputItem::yFunc);
  lPulsesPerKWH = item(TInputItem::lPulsesPerKWH);
  lEnergyOffset = item(TInputItem::lEnergyOffset);
  llPulses = item(TInputItem::llPulses);
  wIMul = item(TInputItem::wIMul);
  wIDiv = item(TInputItem::wIDiv);

  // Both groups up to the row of the hidden name.
  const auto moveUp = [](const std::vector<QWidget*>& group, int by) {
    for (QWidget* control : group) control->move(control->x(), control->y() - by);
  };
  // At scale 1 the direction label moves from 130 to 20, 110 up, and both groups' edits end up at
  // row 152.
  moveUp(CurrentGroup(), LBIDir->y() - LBName->y());
  moveUp(PulseGroup(), LBOrigin->y() - LBName->y());
  // geometry().bottom() is the last pixel row, so 1 is added. At scale 1 this gives 152+22=174,
  // and the height is 174 plus 5 scaled.
  const int bottom = std::max(EDImpulses->geometry().bottom(), EDIMul->geometry().bottom()) + 1;
  setFixedHeight(bottom + Scaled(this, 5));
  ShowFunction();
}

std::vector<QWidget*> TFrmInput::CurrentGroup() const {
  return {LBIDir, CoBIDir, LBPhase, CoBPhase, LBIRatio, LBIRatioColon, EDIMul, EDIDiv};
}

std::vector<QWidget*> TFrmInput::PulseGroup() const {
  return {LBOrigin, EDOrigin, CBReset, LBImpulses, EDImpulses};
}

void TFrmInput::UpdateCaptions() {
  LBFunc->setText(Caption(TMsg::LabelFunc, true));
  LBPhase->setText(Caption(TMsg::LabelPhase, true));
  CoBFunc->clear();
  for (TMsg id : {TMsg::IFunc1, TMsg::IFunc2, TMsg::IFunc3, TMsg::IFunc4, TMsg::IFunc5})
    CoBFunc->addItem(Caption(id));
  LBIDir->setText(Caption(TMsg::IDir, true));
  CoBIDir->clear();
  CoBIDir->addItem(Caption(TMsg::IDirNormal));
  CoBIDir->addItem(Caption(TMsg::IDirReversed));
  LBIRatio->setText(Caption(TMsg::IRatio, true));
  CBReset->setText(Caption(TMsg::IReset));
  LBImpulses->setText(Caption(TMsg::IImpulses, true));
  LBOrigin->setText(Caption(TMsg::IOffset, true));
}

void TFrmInput::SetDefaults() {
  // Inputs 3 and up default to function 1 and phase 0. Inputs 0 to 2 take their own index as the
  // phase, so input 2 gets the third phase.
  if (FIndex >= 3) {
    yFunc->SetValueAsInt(1);
    yPhase->SetValueAsInt(0);
  } else {
    yFunc->SetValueAsInt(0);
    yPhase->SetValueAsInt(FIndex);
  }
  yCurrentDir->SetValueAsInt(0);
  lEnergyOffset->SetValueAsInt(0);
  lPulsesPerKWH->SetValueAsInt(TEditLimits::FPulsesDefault);
  wIMul->SetValueAsInt(1);
  wIDiv->SetValueAsInt(1);
}

// Returns true when handle is one of this page's eight items and its control was refreshed, and
// false for any other handle.
bool TFrmInput::ItemUpdated(const void* handle) {
  if (IsItem(yFunc, handle)) {
    ShowFunction();
  } else if (IsItem(yCurrentDir, handle)) {
    SelectClamped(CoBIDir, yCurrentDir->GetValueAsInt());
  } else if (IsItem(yPhase, handle)) {
    SelectClamped(CoBPhase, yPhase->GetValueAsInt());
  } else if (IsItem(lPulsesPerKWH, handle)) {
    EDImpulses->setText(QString::fromStdString(lPulsesPerKWH->GetValueAsText()));
  } else if (IsItem(lEnergyOffset, handle)) {
    EDOrigin->setText(
        QString::fromStdString(lEnergyOffset->GetValueAsText() + " " + Message(TMsg::Kwh)));
  } else if (IsItem(llPulses, handle)) {
    // A written reset ends with the first reading after its write.
    if (!FResetWritten || !Host().Writing()) {
      llPulses->SetUsage(0);
      FResetWritten = false;
    }
  } else if (IsItem(wIMul, handle)) {
    EDIMul->setText(QString::fromStdString(wIMul->GetValueAsText()));
  } else if (IsItem(wIDiv, handle)) {
    EDIDiv->setText(QString::fromStdString(wIDiv->GetValueAsText()));
  } else {
    return false;
  }
  return true;
}

void TFrmInput::ShowFunction() {
  // Before Init, yFunc is null and function 0 is shown.
  const std::int64_t function = yFunc != nullptr ? yFunc->GetValueAsInt() : 0;
  SelectClamped(CoBFunc, function);
  // Index below 3 shows the current group and index above 2 shows the pulse group, so exactly one
  // group is visible.
  for (QWidget* control : CurrentGroup()) control->setVisible(FIndex < 3);
  for (QWidget* control : PulseGroup()) control->setVisible(FIndex > 2);
  // Listeners are notified on every arrival of the function item, even when its value has not
  // changed.
  FunctionEvent.Notify(static_cast<std::int32_t>(function));
}

void TFrmInput::CoBFuncChange() {
  // While the host is filling controls from items, the combo's index is not written back into the
  // item.
  if (Host().InItemUpdate() || yFunc == nullptr) return;
  yFunc->SetValueAsInt(CoBFunc->currentIndex());
}

void TFrmInput::StoreToItems() {
  const auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
  yCurrentDir->SetValueAsInt(CoBIDir->currentIndex());
  yPhase->SetValueAsInt(CoBPhase->currentIndex());
  lPulsesPerKWH->SetValueAsInt(TextToInt(StripUnit(text(EDImpulses)), 1000));
  lEnergyOffset->SetValueAsInt(TextToHundredths(text(EDOrigin)));
  wIMul->SetValueAsInt(TextToInt(text(EDIMul), 1));
  wIDiv->SetValueAsInt(TextToInt(text(EDIDiv), 1));
  // A file save keeps the reset request for the next write.
  if (CBReset->isChecked() && Host().StoringForWrite()) {
    llPulses->SetUsage(1);
    llPulses->SetValueAsInt(0);
    CBReset->setChecked(false);
    FResetWritten = true;
  }
}

void TFrmInput::EDImpulsesExit() {
  // The impulses text is clamped to the pulse limits and has no unit suffix.
  EDImpulses->setText(QString::fromStdString(ClampIntText(
      EDImpulses->text().toStdString(), "", TEditLimits::FPulsesMin, TEditLimits::FPulsesMax)));
}

void TFrmInput::EDOriginExit() {
  // The origin is clamped in hundredths to the energy origin limits and shown with the kWh unit.
  EDOrigin->setText(QString::fromStdString(
      ClampHundredthsText(EDOrigin->text().toStdString(), Message(TMsg::Kwh),
                          TEditLimits::FEnergyOriginMin, TEditLimits::FEnergyOriginMax)));
}

// Keeps the name ASCII by rejecting any other key.
void TFrmInput::EDNameKeyPress(char& key) { Helpers::RejectNonAscii(key); }

}  // namespace surpio::desk
