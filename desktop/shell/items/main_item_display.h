#pragma once
// Shows a new value of the main window's items: its own items (compared in
// a fixed order, the first match shown by its display rule), the error-log
// and input-check items, and the statistics assignment, each group asked on
// its own since the device pages come between them. Date, time, reset-time
// and sunrise parts are kept here and their combined field is redrawn
// whenever one part arrives. The version items, the error log and the input
// check tell the window through events. GUI thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace surpio::desk {

class TMainItems;
class TQVDataItem;
struct TFirmwareVersion;

struct TMainItemEvents {
  std::function<void(std::uint32_t value)> InterfaceVersion;     // "DKVersion"
  std::function<void(const TFirmwareVersion&)> FirmwareVersion;  // after the fields show it
  std::function<void()> ErrorLogChanged;                         // a date or code item
  std::function<void(int input)> InputCheckChanged;              // samples of one input
};

class TMainItemDisplay {
 public:
  // form: the window whose named controls show the items (found once here;
  // a control that is missing throws shared::Error). items must be defined
  // and outlive this.
  TMainItemDisplay(QWidget* form, const TMainItems& items, TMainItemEvents events);
  // The routes point into this object.
  TMainItemDisplay(const TMainItemDisplay&) = delete;
  TMainItemDisplay& operator=(const TMainItemDisplay&) = delete;

  // Each shows the item whose runtime handle this is; false when it is none
  // of its group's. Show: the window's own items.
  bool Show(const void* handle);
  // The error-log date and code items and the input-check samples.
  bool ShowLogOrInputCheck(const void* handle);
  // The statistics assignment, in its combos.
  bool ShowStatAssignment(const void* handle);
  // The controls that show the items' values, each once.
  [[nodiscard]] const std::vector<QWidget*>& Controls() const noexcept { return FControls; }

 private:
  struct TRoute {
    TQVDataItem* Item;
    std::function<void(TQVDataItem&)> Display;
  };
  void Route(const TMainItems& items, const char* title, std::function<void(TQVDataItem&)> display);
  static bool ShowFrom(std::vector<TRoute>& routes, const void* handle);
  void ShowDate();
  void ShowTime();
  template <class W>
  W* Keep(W* control) {
    if (std::find(FControls.begin(), FControls.end(), control) == FControls.end()) {
      FControls.push_back(control);
    }
    return control;
  }

  // Before the controls that are found while it fills.
  std::vector<QWidget*> FControls;
  TMainItemEvents FEvents;
  QLineEdit* FDateReg;
  QLineEdit* FTimeReg;
  std::vector<TRoute> FRoutes;
  std::vector<TRoute> FLogAndInputCheck;
  std::vector<TRoute> FStatAssignment;
  int FDay = 0, FMonth = 0, FYear = 0;
  int FHour = -1, FMin = -1, FSec = -1;
  int FResetHour = -1, FResetMin = -1;
  int FSunriseHour = -1, FSunriseMin = -1;
};

}  // namespace surpio::desk
