#pragma once
// TFrmOutStat: the live state of one output: the power it draws, the energy
// it has supplied, the input that measures it and five indicators of why it
// is on or held off. Everything here is read from the device; the page edits
// nothing. GUI thread only.

#include <QLabel>
#include <QLineEdit>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/pages/page_frame.h"
#include "desktop/shell/controls/toolkit_colors.h"

namespace surpio::desk {

class TFrmOutStat final : public TPageFrame {
  Q_OBJECT

 public:
  TFrmOutStat(TPageHost& host, QWidget* parent);

  void Init(std::int32_t index) override;
  void UpdateCaptions() override;
  void ClearValues() override;
  void ForceUpdate() override;
  void TriggerRead() override;
  bool ItemUpdated(const void* handle) override;
  void Refresh() override;
  // Listener of the output page's name event.
  void OutputNameChanged(const std::string& label);

  [[nodiscard]] std::int32_t Index() const noexcept { return FIndex; }
  // Where the device's values show: the power, the energy and the lights.
  [[nodiscard]] std::vector<QWidget*> DeviceValues() const;

  QLabel* LBOutputName;
  QLabel* LBActPower;
  QLineEdit* EDActPower;
  QLabel* LBActEnergy;
  QLineEdit* EDActEnergy;
  QLabel* IMNormal;
  QLabel* IMDX;
  QLabel* IMEnforced;
  QLabel* IMRestricted;
  QLabel* IMExt;

 private:
  struct TIndicator {
    QLabel* Light;
    TPageItem* Item;
    bool AboveZero;  // on for a value above 0, else for any value but 0
    const char* Picture;
    std::uint16_t HintOn;
    std::uint16_t HintOff;
    bool Shown;
    std::int64_t Value;  // as last reported
  };
  void ShowPower();
  void ShowEnergy();
  void ShowIndicator(TIndicator& indicator, bool force);
  void SetColor(QLineEdit* edit, TColor color, TColor& shown);

  std::int32_t FIndex = 0;
  TPageItem* lActPower = nullptr;
  TPageItem* lActEnergy = nullptr;
  TPageItem* yMeasured = nullptr;
  TPageItem* yActive = nullptr;
  TPageItem* yDX = nullptr;
  TPageItem* yEnforced = nullptr;
  TPageItem* yRestricted = nullptr;
  TPageItem* yExternal = nullptr;
  std::array<TIndicator, 5> FIndicators{};
  // The idle refresh works from what the updates brought, without asking
  // the runtime again.
  std::int64_t FPower = 0;
  TColor FPowerColor = clDefault;
  TColor FEnergyColor = clDefault;
};

}  // namespace surpio::desk
