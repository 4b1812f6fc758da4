/*
 * Shows one input's statistics: a name label and power and energy fields. The power field shows a
 * temperature, a state or a power, depending on the input's function. Init registers the input's
 * items, and ItemUpdated routes each updated item handle to its field. A function value is
 * accepted only once after each PrepareRead. Refresh applies it to the power caption, the power
 * display and whether the energy row is visible.
 */
#include "desktop/stats/in_stat_frame.h"

#include <string>
#include <vector>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/stats/in_stat_items.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {
namespace {

// Input functions: 2 and 3 measure a temperature, 4 a state; everything
// else (negative and unknown values too) a power.
bool IsTemperature(std::int32_t function) { return function == 2 || function == 3; }
constexpr std::int32_t kState = 4;

QString Text(const std::string& text) { return QString::fromStdString(text); }

void SetCaption(QLabel* label, const std::string& caption) {
  const QString text = Text(caption);
  if (label->text() != text) label->setText(text);
}

// Value fields are right-aligned, bold and blue, and never take focus.
QLineEdit* NewValueEdit(QWidget* parent, const char* name) {
  QLineEdit* edit = NewEdit(parent, name, true);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit->setFocusPolicy(Qt::NoFocus);
  SetBold(edit);
  SetFontColor(edit, clBlue);
  return edit;
}

}  // namespace

TFrmInStat::TFrmInStat(TPageHost& host, QWidget* parent) : TPageFrame(host, parent) {
  LBPower = NewLabel(this, "LBPower", QStringLiteral("Power:"));
  LBEnergy = NewLabel(this, "LBEnergy", QStringLiteral("Energy:"));
  LBInputName = NewLabel(this, "LBInputName", QStringLiteral("Name"));
  LBInputName->setWordWrap(true);
  EDPower = NewValueEdit(this, "EDPower");
  EDEnergy = NewValueEdit(this, "EDEnergy");
  Place(LBInputName, 0, 0, 231, 24);
  Place(LBPower, 0, 2, 110, 18);
  Place(EDPower, 131, 0, 100, 22);
  Place(LBEnergy, 0, 28, 110, 18);
  Place(EDEnergy, 131, 26, 100, 22);
  setFixedSize(Scaled(this, 231), Scaled(this, 50));
}

void TFrmInStat::Init(std::int32_t index) {
  FInputIndex = index;
  // The items come back in TInStatItem order, so the power and energy items are picked by that
  // enum; at throws if fewer are returned.
  const std::vector<TPageItem*> items = AddItems(InStatItems(), index);
  FPowerItem = items.at(static_cast<std::size_t>(TInStatItem::lPower));
  FEnergyItem = items.at(static_cast<std::size_t>(TInStatItem::lEnergy));
}

void TFrmInStat::UpdateCaptions() { SetCaption(LBEnergy, Message(TMsg::MsgFbEnergy) + ":"); }

// Returns false for handles that are neither of this frame's two items.
bool TFrmInStat::ItemUpdated(const void* handle) {
  if (IsItem(FPowerItem, handle)) {
    ShowPower();
    return true;
  }
  if (IsItem(FEnergyItem, handle)) {
    ShowEnergy();
    return true;
  }
  return false;
}

void TFrmInStat::ShowPower() {
  if (FPowerItem == nullptr) return;
  if (IsTemperature(FFunction)) {
    ShowSignedTemperatureItem(EDPower, *FPowerItem);
  } else if (FFunction == kState) {
    // A state input shows its raw integer value.
    SetTextIfChanged(EDPower, QString::number(FPowerItem->GetValueAsInt()));
  } else {
    ShowPowerItem(EDPower, *FPowerItem, clRed);
  }
}

void TFrmInStat::ShowEnergy() {
  if (FEnergyItem == nullptr) return;
  ShowEnergyItem(EDEnergy, *FEnergyItem, clRed);
}

void TFrmInStat::Refresh() {
  // A changed function redraws the power value at once, because its format depends on the
  // function; otherwise item updates keep it current.
  if (FShownFunction != FFunction) {
    FShownFunction = FFunction;
    ShowPower();
  }
  const bool energy = !IsTemperature(FFunction) && FFunction != kState;
  const TMsg caption = IsTemperature(FFunction) ? TMsg::MsgFbTemp
                       : FFunction == kState    ? TMsg::MsgFbState
                                                : TMsg::MsgFbPower;
  SetCaption(LBPower, Message(caption) + ":");
  // Energy applies only to power inputs, and the row is toggled only when its visibility within
  // this frame differs.
  if (LBEnergy->isVisibleTo(this) != energy) {
    LBEnergy->setVisible(energy);
    EDEnergy->setVisible(energy);
  }
}

void TFrmInStat::InputNameChanged(const std::string& name) {
  // Shown input numbers are 1-based: index 0 with name "Boiler" gives input 1's name, a line
  // break, then "Boiler".
  const std::string input = TLegacy::InputName(FInputIndex + 1);
  SetCaption(LBInputName, name.empty() ? input : shared::PascalFormat("%s%s%s", input, "\n", name));
}

void TFrmInStat::InputFunctionChanged(std::int32_t function) {
  // Once a value is accepted, further changes are ignored until the next PrepareRead.
  if (!FAcceptFunction) return;
  FFunction = function;
  FAcceptFunction = false;
}

void TFrmInStat::PrepareRead() { FAcceptFunction = true; }

void TFrmInStat::ClearValues() {
  // Clearing writes zero into the items themselves, not into the fields.
  for (TPageItem* item : {FPowerItem, FEnergyItem})
    if (item != nullptr) item->SetValueAsInt(0);
}

}  // namespace surpio::desk
