/*
 * Turns device values into control text and colour for the main window and its pages. Each display
 * routine builds its text, usually the value text, a blank and a unit message read at the moment
 * of the call, and sets it through SetTextIfChanged. It then picks a colour that SetFontColor
 * writes into the Active and Inactive groups only. Both steps leave the control alone when nothing
 * would change, so repeated calls with the same value cause no repaint.
 */
#include "desktop/shell/items/value_display.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <array>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/value_forms.h"
#include "desktop/pages/page_item.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/items/edit_rules.h"

namespace surpio::desk {

namespace {

QString Joined(std::string_view valueText, const std::string& unit) {
  return QString::fromUtf8(valueText.data(), static_cast<qsizetype>(valueText.size())) +
         QLatin1Char(' ') + QString::fromStdString(unit);
}

}  // namespace

void SetFontColor(QWidget* control, TColor color) {
  QPalette colors = control->palette();
  // clDefault takes the text colour of a default-constructed palette, not the control's current
  // one; any other colour is converted against the control's palette.
  const QColor wanted =
      color == clDefault ? QPalette().color(QPalette::Text) : ToQColor(color, colors);
  // The disabled look keeps its own grey: a value that is no longer true is
  // shown disabled, whatever its colour.
  bool same = true;
  // Only Active and Inactive are touched, so a control shown disabled keeps its Disabled grey;
  // same stays true only if all four colours already match.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
      same = same && colors.color(group, role) == wanted;
      colors.setColor(group, role, wanted);
    }
  }
  if (!same) control->setPalette(colors);
}

TColor FontColorOfValue(std::int64_t value, TColor positive, TColor negative) {
  // Zero is tested before the sign: FontColorOfValue(0, green, red) gives blue.
  if (value == 0) return clBlue;
  return value > 0 ? positive : negative;
}

std::string MinutesItemToText(TQVDataItem* item) {
  return item == nullptr ? "0:00" : MinutesToText(item->GetValueAsInt());
}

void SetTextIfChanged(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

void ShowSignedPower(QLineEdit* edit, std::string_view valueText, std::int64_t value) {
  SetTextIfChanged(edit, Joined(valueText, Message(TMsg::Kw)));
  SetFontColor(edit, FontColorOfValue(value, clGreen, clRed));
}

void ShowWithUnit(QLineEdit* edit, std::string_view valueText, TMsg unit) {
  SetTextIfChanged(edit, Joined(valueText, Message(unit)));
}

void ShowIndicator(QLabel* light, bool on) {
  const QPixmap& picture = TDataModuleImages::Instance().Picture(on ? "LED_RED" : "LED_OFF");
  // Comparing cache keys avoids setting the same picture again; the "lit" property is set on every
  // call.
  if (light->pixmap().cacheKey() != picture.cacheKey()) light->setPixmap(picture);
  light->setProperty("lit", on);
}

void SelectClamped(QComboBox* combo, std::int64_t value) {
  const int count = combo->count();
  // Example: with 5 items, 9 selects index 4 and -3 selects 0; with no items, -1 clears the
  // selection.
  combo->setCurrentIndex(
      count == 0 ? -1 : static_cast<int>(std::clamp<std::int64_t>(value, 0, count - 1)));
}

std::string SerialNumberText(std::string_view hexText) {
  // Example: "0x1A2B3C4D5E" drops the prefix and keeps "1A2B3C4D"; text without a prefix keeps its
  // first eight characters, or fewer if shorter.
  const std::size_t prefix = hexText.starts_with("0x") || hexText.starts_with("0X") ? 2 : 0;
  return std::string(hexText.substr(std::min(prefix, hexText.size()), 8));
}

std::string DayName(std::int64_t value) {
  constexpr std::array<TMsg, 7> kDays = {TMsg::WdMon, TMsg::WdTue, TMsg::WdWed, TMsg::WdThu,
                                         TMsg::WdFri, TMsg::WdSat, TMsg::WdSun};
  if (value < 0 || value >= static_cast<std::int64_t>(kDays.size())) return {};
  return Message(kDays[static_cast<std::size_t>(value)]);
}

std::string ExternalNetworkText(std::int64_t value) {
  return Message(value == 2 ? TMsg::InfRtr : TMsg::InfGtw);
}

void ShowEnergyItem(QLineEdit* edit, TPageItem& item, TColor colour) {
  if (edit == nullptr) return;
  SetTextIfChanged(edit, Joined(item.GetValueAsText(), Message(TMsg::Kwh)));
  SetFontColor(edit, item.GetValueAsInt() == 0 ? clBlue : colour);
}

void ShowScaledEnergyItem(QLineEdit* edit, TPageItem& item, std::int32_t divisor, TColor colour) {
  if (edit == nullptr) return;
  // Integer division truncates: 12345 with divisor 1000 shows 12, and -999 shows 0, which is then
  // coloured blue.
  const std::int64_t value = divisor != 0 ? item.GetValueAsInt() / divisor : 0;
  SetTextIfChanged(
      edit, QString::fromStdString(Helpers::FormatEnergy(true, static_cast<double>(value), 1.0)));
  SetFontColor(edit, value == 0 ? clBlue : colour);
}

void ShowPowerItem(QLineEdit* edit, TPageItem& item, TColor colour) {
  if (edit == nullptr) return;
  SetTextIfChanged(edit, Joined(item.GetValueAsText(), Message(TMsg::Kw)));
  SetFontColor(edit, item.GetValueAsInt() == 0 ? clBlue : colour);
}

void ShowSignedTemperatureItem(QLineEdit* edit, TPageItem& item) {
  if (edit == nullptr) return;
  const std::int64_t value = item.GetValueAsInt();
  SetTextIfChanged(
      edit, QString::fromStdString(Helpers::FormatTemperature(true, static_cast<double>(value))));
  SetFontColor(edit, FontColorOfValue(value, clRed, clNavy));
}

}  // namespace surpio::desk
