#pragma once
// PNOtherStatus: the device's clock, the PC's clock, sunrise, day of week,
// firmware type and version and the serial number.

#include <cstdint>

#include "desktop/shell/controls/s_panel.h"

class QLineEdit;

namespace surpio::desk {

class TOtherStatusPanel : public TsPanel {
  Q_OBJECT

 public:
  explicit TOtherStatusPanel(QWidget* parent);

  // The PC's date and time, written when the second has changed.
  void ShowClientClock();

  QLineEdit* EDDateClient;
  QLineEdit* EDTimeClient;

 private:
  std::int64_t FClockSecond = -1;  // the PC clock's second last shown
};

}  // namespace surpio::desk
