/*
 * Builds the new-station dialog at a fixed scaled size: eight label-and-edit rows stacked 28 units
 * apart from the top, then two buttons at the bottom right. Each button closes the dialog through
 * accept or reject, so exec tells the page which one was pressed. The captions set here are
 * replaced by the page's Relabel when it loads a language.
 */
#include "desktop/pages/ext_add_station_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/shell/controls/ascii_input.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/widgets/control_helpers.h"

namespace surpio::desk {

namespace {

// Layout in design units, passed through Scaled before use: edits start at 130 and are 218 wide,
// so each ends at 348, 12 short of the 360-wide dialog.
constexpr int kLabelLeft = 12;
constexpr int kEditLeft = 130;
constexpr int kEditWidth = 218;
constexpr int kRowHeight = 28;

}  // namespace

TExtAddStationForm::TExtAddStationForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExtAddStationForm"));
  setWindowTitle(QStringLiteral("Weavio - New station detected"));
  setModal(true);
  // Fixed size, so the layout below never has to adapt to a resize.
  setFixedSize(Scaled(this, 360), Scaled(this, 286));

  int top = 10;
  // Places one row: the label sits 3 units lower than its 22-tall edit, the label becomes the
  // edit's buddy, and top moves down one row, so the eight rows start at 10, 38, … 206 and the
  // last ends at 228.
  const auto row = [&](QLabel*& label, const char* labelName, const char* caption, auto*& field,
                       auto* made) {
    label = NewLabel(this, labelName, QString::fromLatin1(caption));
    label->setGeometry(Scaled(this, kLabelLeft), Scaled(this, top + 3), Scaled(this, 116),
                       Scaled(this, 18));
    field = made;
    field->setGeometry(Scaled(this, kEditLeft), Scaled(this, top), Scaled(this, kEditWidth),
                       Scaled(this, 22));
    label->setBuddy(field);
    top += kRowHeight;
  };
  row(LBType, "LBType", "Type:", EDType, NewEdit(this, "EDType", true));
  row(LBMac, "LBMac", "MAC address:", EDMac, NewEdit(this, "EDMac", true));
  row(LBName, "LBName", "Name:", EDName, NewEdit(this, "EDName"));
  row(LBConfigName, "LBConfigName", "Config. name:", EDConfigName,
      NewEdit(this, "EDConfigName", true));
  row(LBSN, "LBSN", "Serial number:", EDSN, NewEdit(this, "EDSN", true));
  row(LBVersion, "LBVersion", "Firmware version:", EDVersion, NewEdit(this, "EDVersion", true));
  row(LBIP, "LBIP", "IP address:", EDIP, NewEdit(this, "EDIP", true));
  row(LBRS, "LBRS", "Select row:", CoBRS, NewCombo(this, "CoBRS"));
  // The name edit's text becomes the station's label when the page applies the answer, so its
  // length is capped at 16 here.
  EDName->setMaxLength(16);
  KeepAsciiInput(*EDName);

  BUOK = NewButton(this, "BUOK", QStringLiteral("Add / Replace"));
  BUCancel = NewButton(this, "BUCancel", QStringLiteral("Ignore"));
  // 286 − 10 − 28 = 248: the buttons end 10 units above the dialog's bottom edge and 20 below the
  // last row.
  const int buttonTop = 286 - 10 - 28;
  // OK starts at 360 − 12 − 220 − 8 = 120 and Cancel at 238, leaving an 8-unit gap between them
  // and a 12-unit right margin.
  BUOK->setGeometry(Scaled(this, 360 - 12 - 2 * 110 - 8), Scaled(this, buttonTop),
                    Scaled(this, 110), Scaled(this, 28));
  BUCancel->setGeometry(Scaled(this, 360 - 12 - 110), Scaled(this, buttonTop), Scaled(this, 110),
                        Scaled(this, 28));
  // Default button, so Enter accepts the dialog.
  BUOK->setDefault(true);
  connect(BUOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BUCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Runs last so it sees every control made above.
  Helpers::FixControlHeights(this);
}

}  // namespace surpio::desk
