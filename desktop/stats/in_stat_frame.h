#pragma once
// TFrmInStat: the live value and energy of one measuring input (the FB
// input) on the window's measurement panel. What the value is (power,
// temperature or state) follows the input's function as the input page
// reports it at the first notification after each configuration read; the
// caption and display change at the next idle refresh. GUI thread only.

#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/pages/page_frame.h"
#include "desktop/shell/controls/toolkit_colors.h"

namespace surpio::desk {

class TFrmInStat final : public TPageFrame {
  Q_OBJECT

 public:
  TFrmInStat(TPageHost& host, QWidget* parent);

  void Init(std::int32_t index) override;
  void UpdateCaptions() override;
  bool ItemUpdated(const void* handle) override;
  void Refresh() override;
  void PrepareRead() override;
  void ClearValues() override;
  // Listeners of the input page's name and function events.
  void InputNameChanged(const std::string& name);
  void InputFunctionChanged(std::int32_t function);

  [[nodiscard]] std::int32_t InputIndex() const noexcept { return FInputIndex; }
  [[nodiscard]] std::int32_t Function() const noexcept { return FFunction; }
  // Where the device's values show: the value and the energy.
  [[nodiscard]] std::vector<QWidget*> DeviceValues() const { return {EDPower, EDEnergy}; }

  QLabel* LBPower;
  QLabel* LBEnergy;
  QLabel* LBInputName;
  QLineEdit* EDPower;
  QLineEdit* EDEnergy;

 private:
  void ShowPower();
  void ShowEnergy();

  std::int32_t FInputIndex = 0;
  TPageItem* FPowerItem = nullptr;
  TPageItem* FEnergyItem = nullptr;
  std::int32_t FFunction = 0;
  std::int32_t FShownFunction = 0;
  bool FAcceptFunction = true;
};

}  // namespace surpio::desk
