/*
 * Shows one output's status: power and energy in read-only edits, and five LED indicators on the
 * title row. Init binds eight items and gives five of them to the indicators. ItemUpdated formats
 * arriving values and relights an indicator only when its on state changes. Power is shown in red,
 * or in blue at zero draw; it blinks between the two on Host().BlinkPhase when some light other
 * than restricted is on. Blinking therefore depends on Refresh being called repeatedly.
 */
#include "desktop/pages/out_stat_frame.h"

#include <QPalette>
#include <string>

#include "desktop/binding/value_forms.h"
#include "desktop/pages/out_stat_items.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {
namespace {

constexpr int kWidth = 290;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// TIndicator stores message ids as 16-bit numbers, so Msg and Id convert between those numbers and
// TMsg.
TMsg Msg(std::uint16_t id) { return static_cast<TMsg>(id); }
constexpr std::uint16_t Id(TMsg msg) { return static_cast<std::uint16_t>(msg); }

}  // namespace

TFrmOutStat::TFrmOutStat(TPageHost& host, QWidget* parent) : TPageFrame(host, parent) {
  LBOutputName = NewLabel(this, "LBOutputName", QString());
  SetBold(LBOutputName);
  LBActPower = NewLabel(this, "LBActPower", QString());
  EDActPower = NewEdit(this, "EDActPower", true);
  LBActEnergy = NewLabel(this, "LBActEnergy", QString());
  EDActEnergy = NewEdit(this, "EDActEnergy", true);
  IMNormal = NewIndicator(this, "IMNormal");
  IMDX = NewIndicator(this, "IMDX");
  IMEnforced = NewIndicator(this, "IMEnforced");
  IMRestricted = NewIndicator(this, "IMRestricted");
  IMExt = NewIndicator(this, "IMExt");

  // The indicators share the title's row, at its right.
  constexpr int kLights = kWidth - 5 * 19;
  Place(LBOutputName, 0, 0, kLights - 4, 18);
  Place(LBActPower, 0, 22, 150, 18);
  Place(EDActPower, 0, 40, 100, 22);
  Place(LBActEnergy, 154, 22, kWidth - 154, 18);
  Place(EDActEnergy, 154, 40, 100, 22);
  int left = kLights;
  for (QLabel* light : {IMNormal, IMDX, IMEnforced, IMRestricted, IMExt}) {
    Place(light, left, 0, 18, 18);
    left += 19;
  }
  setFixedSize(Scaled(this, kWidth), Scaled(this, 66));

  // The enforced and restricted entries have the above-zero test set. The others light for any
  // nonzero value.
  FIndicators = {{
      {IMNormal, nullptr, false, "LED_BLUE", Id(TMsg::HintNa), Id(TMsg::HintNn), false, 0},
      {IMDX, nullptr, false, "LED_PINK", Id(TMsg::HintCa), Id(TMsg::HintCn), false, 0},
      {IMEnforced, nullptr, true, "LED_GREEN", Id(TMsg::HintEa), Id(TMsg::HintEn), false, 0},
      {IMRestricted, nullptr, true, "LED_RED", Id(TMsg::HintRa), Id(TMsg::HintRn), false, 0},
      {IMExt, nullptr, false, "LED_GREEN", Id(TMsg::HintXa), Id(TMsg::HintXn), false, 0},
  }};
  // Shown starts false and force skips the no-change check, so each light starts out drawn off
  // with its off hint.
  for (TIndicator& indicator : FIndicators) ShowIndicator(indicator, true);
}

void TFrmOutStat::Init(std::int32_t index) {
  FIndex = index;
  const std::vector<TPageItem*> items = AddItems(OutStatItems(), index);
  const auto item = [&](TOutStatItem which) { return items.at(static_cast<std::size_t>(which)); };
  lActPower = item(TOutStatItem::lActPower);
  lActEnergy = item(TOutStatItem::lActEnergy);
  yMeasured = item(TOutStatItem::yMeasured);
  yActive = item(TOutStatItem::yActive);
  yDX = item(TOutStatItem::yDX);
  yEnforced = item(TOutStatItem::yEnforced);
  yRestricted = item(TOutStatItem::yRestricted);
  yExternal = item(TOutStatItem::yExternal);
  // The slot order matches the light order. ShowPower's index 3 is restricted.
  FIndicators[0].Item = yActive;
  FIndicators[1].Item = yDX;
  FIndicators[2].Item = yEnforced;
  FIndicators[3].Item = yRestricted;
  FIndicators[4].Item = yExternal;
}

void TFrmOutStat::UpdateCaptions() {
  // The title numbers outputs from 1, so index 0 shows output 1.
  LBOutputName->setText(Text(TLegacy::OutputName(FIndex + 1)));
  LBActEnergy->setText(Text(Message(TMsg::LoadEnergy) + ":"));
  for (TIndicator& indicator : FIndicators)
    indicator.Light->setToolTip(
        Text(Message(Msg(indicator.Shown ? indicator.HintOn : indicator.HintOff))));
}

void TFrmOutStat::ClearValues() {
  // Zeroes the items themselves rather than the controls.
  for (TPageItem* item : PageItems()) item->SetValueAsInt(0);
}

void TFrmOutStat::ForceUpdate() {
  for (TPageItem* item : PageItems()) item->ForceUpdate();
}

void TFrmOutStat::TriggerRead() {
  for (TPageItem* item : PageItems()) item->TriggerRead();
}

bool TFrmOutStat::ItemUpdated(const void* handle) {
  if (IsItem(lActPower, handle)) {
    // The power is stored before ShowPower so that its colour follows the new value.
    FPower = lActPower->GetValueAsInt();
    SetTextIfChanged(EDActPower, Text(shared::PascalFormat("%s %s", lActPower->GetValueAsText(),
                                                           Message(TMsg::Kw))));
    ShowPower();
    return true;
  }
  if (IsItem(lActEnergy, handle)) {
    ShowEnergy();
    return true;
  }
  if (IsItem(yMeasured, handle)) {
    const std::int64_t input = yMeasured->GetValueAsInt();
    // A measuring input of 0 labels the power as assumed. Any other value names that input.
    const std::string source = input != 0
                                   ? TLegacy::PowerInputName(static_cast<std::int32_t>(input))
                                   : Message(TMsg::AssumedPower);
    LBActPower->setText(Text(shared::PascalFormat("%s (%s):", Message(TMsg::LoadPower), source)));
    return true;
  }
  for (TIndicator& indicator : FIndicators) {
    if (IsItem(indicator.Item, handle)) {
      indicator.Value = indicator.Item->GetValueAsInt();
      // With force false, the light is redrawn only when its on state changes.
      ShowIndicator(indicator, false);
      return true;
    }
  }
  return false;
}

void TFrmOutStat::Refresh() { ShowPower(); }

void TFrmOutStat::ShowIndicator(TIndicator& indicator, bool force) {
  // A value of -1 lights an entry that accepts any nonzero value but not an above-zero one.
  const bool on = indicator.AboveZero ? indicator.Value > 0 : indicator.Value != 0;
  if (!force && on == indicator.Shown) return;
  indicator.Shown = on;
  indicator.Light->setPixmap(
      TDataModuleImages::Instance().Picture(on ? indicator.Picture : "LED_OFF"));
  indicator.Light->setToolTip(Text(Message(Msg(on ? indicator.HintOn : indicator.HintOff))));
}

void TFrmOutStat::SetColor(QLineEdit* edit, TColor color, TColor& shown) {
  // The last colour set is cached, so the font is touched only when the colour changes.
  if (color == shown) return;
  shown = color;
  SetFontColor(edit, color);
}

void TFrmOutStat::ShowPower() {
  TColor color = clRed;
  // Example: at zero power with DX at 1, the colour alternates red and blue as BlinkPhase flips.
  // With only restricted nonzero it stays blue, and any nonzero power is red.
  if (FPower == 0) {
    // An output switched on that draws nothing blinks; restricted alone
    // (index 3) does not switch it on.
    bool switchedOn = false;
    for (std::size_t i = 0; i < FIndicators.size(); ++i)
      switchedOn = switchedOn || (i != 3 && FIndicators[i].Value != 0);
    color = switchedOn && !Host().BlinkPhase() ? clRed : clBlue;
  }
  SetColor(EDActPower, color, FPowerColor);
}

void TFrmOutStat::ShowEnergy() {
  // Integer division truncates, so energy below one divisor shows as zero in blue.
  const std::int64_t energy = lActEnergy->GetValueAsInt() / TEditLimits::FEnergyDivisor;
  SetColor(EDActEnergy, energy != 0 ? clRed : clBlue, FEnergyColor);
  SetTextIfChanged(EDActEnergy,
                   Text(Helpers::FormatEnergy(true, static_cast<double>(energy), 1.0)));
}

std::vector<QWidget*> TFrmOutStat::DeviceValues() const {
  return {EDActPower, EDActEnergy, IMNormal, IMDX, IMEnforced, IMRestricted, IMExt};
}

void TFrmOutStat::OutputNameChanged(const std::string& label) {
  const std::string name = TLegacy::OutputName(FIndex + 1);
  // An empty label shows the name alone. Otherwise the label is shown in parentheses after the
  // name.
  LBOutputName->setText(Text(label.empty() ? name : shared::PascalFormat("%s (%s)", name, label)));
}

}  // namespace surpio::desk
