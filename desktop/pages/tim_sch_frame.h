#pragma once
// TFrmTimSch: one time schedule of an output (row 0 or 1 of its schedule
// page): mode, on and off time, weekdays, low tariff, energy limit and the
// power for proportional and PWM outputs. Its page calls it; it registers
// its five items for that page. GUI thread only.

#include <QFrame>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "desktop/pages/tim_sch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace surpio::desk {

class TPageHost;
class TPageItem;
class TPageSeam;

class TFrmTimSch : public QFrame, public TTimSch {
 public:
  // The items in the order of TimSchItems().
  enum TItem : int { wOnTime, wOffTime, wFlags, wPower, lEnergyLimit, kItemCount };

  // host outlives the row; page is the schedule page whose updates carry
  // the row's items (and the row's parent).
  TFrmTimSch(TPageHost& host, TPageSeam& page, QWidget* parent);
  ~TFrmTimSch() override;

  void Init(std::int32_t output, std::int32_t row);
  void UpdateCaptions();
  void SetDefaults();
  void ForceUpdate();
  void TriggerRead();
  bool ItemUpdated(const void* handle);
  void Refresh();
  void StoreToItems();
  // The output function the row follows (power shown above relay).
  void SetFunction(std::int32_t function) { FFunction = function; }
  [[nodiscard]] std::int32_t Function() const noexcept { return FFunction; }

  [[nodiscard]] TPageItem* FlagsItem() const override { return FItems[wFlags]; }
  [[nodiscard]] TPageItem* Item(TItem which) const noexcept { return FItems[which]; }

  // ---- Exit handlers ----
  void EDTSOnExit();
  void EDTSOffExit();
  void EDTSPowerExit();
  void EDTSEnergyExit();
  void EDTSTempLimitExit();

  QComboBox* CoBTSMode;
  QLabel* LBTSOn;
  QLineEdit* EDTSOn;
  QLabel* LBTSOff;
  QLineEdit* EDTSOff;
  QLabel* LBTSPower;
  QLineEdit* EDTSPower;
  QCheckBox* CBTSLT;
  QCheckBox* CBTSEnergy;
  QLabel* LBTSEnergy;
  QLineEdit* EDTSEnergy;
  std::array<QLabel*, 7> LBDays;     // LBMonday .. LBSunday
  std::array<QCheckBox*, 7> CBDays;  // CBMonday .. CBSunday
  // The temperature condition: not bound to any item, hidden.
  QCheckBox* CBTSTempCond;
  QLabel* LBTSInput;
  QComboBox* CoBTSTempInput;
  QComboBox* CoBTSTempCond;
  QLineEdit* EDTSTempLimit;

 private:
  void BuildControls();
  void ShowTime(QLineEdit* edit, TPageItem& item);
  void StoreTime(QLineEdit* edit, TItem which);
  void ExitTime(QLineEdit* edit, std::int32_t defaultMinutes);

  TPageHost& FHost;
  TPageSeam& FPage;
  std::array<TPageItem*, kItemCount> FItems{};
  std::int32_t FFunction = 0;
  int FHighlighted = -1;  // -1 until the first refresh colours the inputs
  int FMode = -1;         // mode last coloured
  int FControlState = -1; // mode, power and energy the controls last followed
  // The flags word last shown: what the controls do not show is kept.
  std::uint32_t FFlagsShown = 0;
};

}  // namespace surpio::desk
