/*
 * Attaches one text rule to each of seven fields of the other-settings page. When editing
 * finishes, the field's text passes through its rule and the result replaces it.
 */
#include "desktop/shell/window/field_exit_rules.h"

#include <QLineEdit>
#include <functional>
#include <string>

#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/panels/other_settings_page.h"

namespace surpio::desk {

namespace {

using TRule = std::function<std::string(const std::string&)>;

// The edit is the connection's context, so the connection ends when the edit is destroyed; the
// rule is moved into the lambda and lives as long as the connection.
void OnExit(QLineEdit* edit, TRule rule) {
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, rule = std::move(rule)] {
    const QString text = QString::fromStdString(rule(edit->text().toStdString()));
    // Text already in the rule's form is left alone, so setText does not reset the edit's undo
    // history or cursor.
    if (edit->text() != text) edit->setText(text);
  });
}

}  // namespace

void ConnectFieldExitRules(TOtherSettingsPage& page) {
  using L = TEditLimits;
  // The two power fields use the hundredths rule with the kW unit; the delay, test limit and
  // coordinates use the integer rule with their own unit.
  OnExit(page.EDDXProductionLimit, [](const std::string& text) {
    return ClampHundredthsText(text, Message(TMsg::Kw), L::FDXProductionMin, L::FDXProductionMax);
  });
  OnExit(page.EDDelayTimeDX, [](const std::string& text) {
    return ClampIntText(text, Message(TMsg::Second), L::FDelayTimeDXMin, L::FDelayTimeDXMax);
  });
  OnExit(page.EDDXResetTime, [](const std::string& text) {
    // The second argument is the default reset time in minutes of the day, hour × 60 + minute; for
    // example, 3 h and 30 min give 210.
    return NormalizeTimeText(text, L::FDXResetHourDefault * 60 + L::FDXResetMinDefault);
  });
  OnExit(page.EDPowerOffset, [](const std::string& text) {
    return ClampHundredthsText(text, Message(TMsg::Kw), L::FPowerOffsetMin, L::FPowerOffsetMax);
  });
  OnExit(page.EDTestTimeLimit, [](const std::string& text) {
    return ClampIntText(text, Message(TMsg::Minute), L::FTestTimeLimitMin, L::FTestTimeLimitMax);
  });
  OnExit(page.EDLatitude, [](const std::string& text) {
    return ClampIntText(text, Message(TMsg::Deg), L::FLatitudeMin, L::FLatitudeMax);
  });
  OnExit(page.EDLongitude, [](const std::string& text) {
    return ClampIntText(text, Message(TMsg::Deg), L::FLongitudeMin, L::FLongitudeMax);
  });
}

}  // namespace surpio::desk
