#pragma once
// PNErrors: the device's error and state lights with their captions. The
// error captions also name the codes of the device's error list.

#include <cstdint>
#include <string>

#include "desktop/shell/controls/s_panel.h"

namespace surpio::desk {

class TsLabel;

class TErrorsPanel : public TsPanel {
  Q_OBJECT

 public:
  explicit TErrorsPanel(QWidget* parent);

  // The error list's text of a code: the caption (as translated) of its
  // light, "No error" for a code without one.
  [[nodiscard]] std::string CodeText(std::int64_t code) const;

  TsLabel* LBErrL1;
  TsLabel* LBErrTemp;
  TsLabel* LBErrVoltageMeas;
  TsLabel* LBErrDC_Overload;
  TsLabel* LBErrOvertemperature;
  TsLabel* LBErrExt;
};

}  // namespace surpio::desk
