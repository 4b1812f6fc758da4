/*
 * Builds the device-status panel as a framed grid: a title spanning both columns in row 0, then
 * one labelled display field per row for the device and PC clocks, sunrise, day of week, firmware,
 * serial number and fan power. A spacer panel and a stretching row follow at the bottom. Only the
 * PC date and time edits are kept as members, because ShowClientClock rewrites them; it writes at
 * most once per second, using FClockSecond.
 */
#include "desktop/shell/panels/other_status_panel.h"

#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/items/value_display.h"

namespace surpio::desk {

TOtherStatusPanel::TOtherStatusPanel(QWidget* parent) : TsPanel(parent) {
  setObjectName(QStringLiteral("PNOtherStatus"));
  QGridLayout* grid = FramedGrid(this);

  TsLabel* title = NewTitle(this, "LBOtherStatus", QStringLiteral("Device status"));
  grid->addWidget(title, 0, 0, 1, 2);

  // Every field takes no focus, so the tab key skips them all. Each gets a minimum width of 110
  // scaled pixels and goes on a new label and field row.
  const auto field = [&](const char* label, const QString& caption, const char* edit) {
    QLineEdit* shown = NewEdit(this, edit, true);
    shown->setFocusPolicy(Qt::NoFocus);
    shown->setMinimumWidth(Scaled(this, 110));
    AddRow(grid, NewLabel(this, label, caption), shown);
    return shown;
  };
  field("LBDateReg", QStringLiteral("Device date:"), "EDDateReg");
  field("LBTimeReg", QStringLiteral("Device time:"), "EDTimeReg");
  EDDateClient = field("LBDateClient", QStringLiteral("PC date:"), "EDDateClient");
  EDTimeClient = field("LBTimeClient", QStringLiteral("PC time:"), "EDTimeClient");
  field("LBSunrise", QStringLiteral("Sunrise:"), "EDSunrise");
  field("LBDOW", QStringLiteral("Day of week:"), "EDDOW");

  auto* firmware = new QHBoxLayout();
  firmware->setSpacing(Scaled(this, 4));
  QLineEdit* type = NewEdit(this, "EDFWType", true);
  type->setFocusPolicy(Qt::NoFocus);
  type->setMaximumWidth(Scaled(this, 52));
  QLineEdit* version = NewEdit(this, "EDFWVersion", true);
  version->setFocusPolicy(Qt::NoFocus);
  firmware->addWidget(type);
  firmware->addWidget(version);
  // The row is read once, so the "Firmware:" label and the type and version edits share one row.
  const int row = grid->rowCount();
  grid->addWidget(NewLabel(this, "LBFWVersion", QStringLiteral("Firmware:")), row, 0);
  grid->addLayout(firmware, row, 1);

  field("LBSN", QStringLiteral("Serial number:"), "EDSN");
  field("LBFanPower", QStringLiteral("Fan power:"), "EDFanPower");
  grid->addWidget(NewPanel(this, "PNInfSpacer"), grid->rowCount(), 0, 1, 2);
  // After the spacer is added, rowCount() points to a row below everything; giving that row
  // stretch 1 keeps the rows above it together at the top.
  grid->setRowStretch(grid->rowCount(), 1);
}

void TOtherStatusPanel::ShowClientClock() {
  // The fields show whole seconds: work out local time only when the second
  // changes (it looks at the zone file each time), not a hundred times a second.
  const qint64 second = QDateTime::currentSecsSinceEpoch();
  // FClockSecond starts at -1, so the first call always writes both fields.
  if (second == FClockSecond) return;
  FClockSecond = second;
  const QDateTime now = QDateTime::currentDateTime();
  // The date uses the locale's short format; the time always uses the 24-hour HH:mm:ss pattern.
  SetTextIfChanged(EDDateClient, QLocale().toString(now.date(), QLocale::ShortFormat));
  SetTextIfChanged(EDTimeClient, QLocale().toString(now.time(), QStringLiteral("HH:mm:ss")));
}

}  // namespace surpio::desk
