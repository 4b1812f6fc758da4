/*
 * Builds the PNErrors grid of indicator and caption rows under a title, and maps error-list codes
 * to the captions of the six error lights. The state lights' widgets are not kept as members; only
 * the error captions are stored, for CodeText.
 */
#include "desktop/shell/panels/errors_panel.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/language/message_table.h"

namespace surpio::desk {

TErrorsPanel::TErrorsPanel(QWidget* parent) : TsPanel(parent) {
  setObjectName(QStringLiteral("PNErrors"));
  QGridLayout* grid = FramedGrid(this);
  grid->setColumnStretch(1, 1);

  TsLabel* title = NewTitle(this, "LBErrors", QStringLiteral("Errors and states"));
  grid->addWidget(title, 0, 0, 1, 2);

  // Adds one row to the grid and returns its indicator and caption; the callers keep at most the
  // caption.
  const auto light = [&](const char* image, const char* label, const QString& caption) {
    QLabel* indicator = NewIndicator(this, image);
    TsLabel* text = NewLabel(this, label, caption);
    AddRow(grid, indicator, text);
    return std::pair{indicator, text};
  };
  LBErrL1 = light("IMErrL1", "LBErrL1", QStringLiteral("Measurement error on L1")).second;
  LBErrVoltageMeas =
      light("IMErrVoltageMeas", "LBErrVoltageMeas", QStringLiteral("Voltage measurement error"))
          .second;
  LBErrTemp = light("IMErrTemp", "LBErrTemp", QStringLiteral("Temperature sensor error")).second;
  LBErrDC_Overload =
      light("IMErrDC_Overload", "LBErrDC_Overload", QStringLiteral("DC source overload")).second;
  LBErrOvertemperature =
      light("IMErrOvertemperature", "LBErrOvertemperature", QStringLiteral("Overtemperature"))
          .second;
  LBErrExt = light("IMErrExt", "LBErrExt", QStringLiteral("Weavio network error")).second;
  light("IMInfLowTarif", "LBInfLowTarif", QStringLiteral("Low tariff"));
  light("IMInfDuomix", "LBInfDuomix", QStringLiteral("Duomix active"));
  light("IMInfTestOutputs", "LBInfTestOutputs", QStringLiteral("Output test running"));
  light("IMInfIsDST", "LBInfIsDST", QStringLiteral("Daylight saving time"));
  light("IMInfJennicPresent", "LBInfJennicPresent", QStringLiteral("KQ-Gateway present"));
  // Stretching an empty row past the last one keeps the lights packed at the top.
  grid->setRowStretch(grid->rowCount(), 1);
}

// The codes follow the device, not the row order: code 2 is the temperature light although it is
// the third row, and code 3 the voltage light in the second.
std::string TErrorsPanel::CodeText(std::int64_t code) const {
  const TsLabel* label = nullptr;
  switch (code) {
    case 1:
      label = LBErrL1;
      break;
    case 2:
      label = LBErrTemp;
      break;
    case 3:
      label = LBErrVoltageMeas;
      break;
    case 4:
      label = LBErrDC_Overload;
      break;
    case 6:
      label = LBErrOvertemperature;
      break;
    case 8:
      label = LBErrExt;
      break;
    // Codes 5 and 7, and any other code without a light, give the LogNoCode message, "No error"
    // until translated.
    default:
      return Message(TMsg::LogNoCode);
  }
  return label->text().toStdString();
}

}  // namespace surpio::desk
