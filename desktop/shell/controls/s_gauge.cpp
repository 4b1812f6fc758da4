/*
 * Sets the bar up as a gauge from 0 to 100, starting at 0, whose text shows the percentage.
 */
#include "desktop/shell/controls/s_gauge.h"

namespace surpio::desk {

TsGauge::TsGauge(QWidget* parent) : QProgressBar(parent) {
  setFormat(QStringLiteral("%p%"));
  setTextVisible(true);
  setRange(0, 100);
  setValue(0);
}

}  // namespace surpio::desk
