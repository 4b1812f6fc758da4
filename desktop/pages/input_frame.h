#pragma once
// TFrmInput: the page of one measuring input. Inputs 0 to 2 measure current
// (orientation, phase, transformer ratio); input 3 counts pulses (energy
// offset, reset, pulses per kWh). Eight items per input; the function item
// decides which group shows and is announced to listeners. GUI thread only.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <vector>

#include "desktop/binding/multi_cast_event.h"
#include "desktop/pages/page_frame.h"

namespace surpio::desk {

class TFrmInput final : public TPageFrame {
  Q_OBJECT

 public:
  TFrmInput(TPageHost& host, QWidget* parent);

  void Init(std::int32_t index) override;
  void UpdateCaptions() override;
  void SetDefaults() override;
  bool ItemUpdated(const void* handle) override;
  void StoreToItems() override;

  // Control handlers.
  void EDImpulsesExit();
  void EDOriginExit();
  void EDNameKeyPress(char& key);
  void CoBFuncChange();

  [[nodiscard]] std::int32_t Index() const noexcept { return FIndex; }
  // Notified with the function whenever the function item arrives.
  TMultiIntegerNotifyEvent FunctionEvent;
  // The input's name for listeners (the window notifies it).
  TMultiStringNotifyEvent NameEvent;

  QLabel* LBInputName;
  QLabel* LBName;
  QLineEdit* EDName;
  QLabel* LBFunc;
  QComboBox* CoBFunc;
  QLabel* LBVoltageSrc;
  QComboBox* CoBVoltageSrc;
  QLabel* LBIDir;
  QComboBox* CoBIDir;
  QLabel* LBPhase;
  QComboBox* CoBPhase;
  QLabel* LBIRatio;
  QLineEdit* EDIMul;
  QLabel* LBIRatioColon;
  QLineEdit* EDIDiv;
  QLabel* LBOrigin;
  QLineEdit* EDOrigin;
  QCheckBox* CBReset;
  QLabel* LBImpulses;
  QLineEdit* EDImpulses;

 private:
  void ShowFunction();
  [[nodiscard]] std::vector<QWidget*> CurrentGroup() const;
  [[nodiscard]] std::vector<QWidget*> PulseGroup() const;

  std::int32_t FIndex = 0;
  TPageItem* yPhase = nullptr;
  TPageItem* yCurrentDir = nullptr;
  TPageItem* yFunc = nullptr;
  TPageItem* lPulsesPerKWH = nullptr;
  TPageItem* lEnergyOffset = nullptr;
  TPageItem* llPulses = nullptr;
  TPageItem* wIMul = nullptr;
  TPageItem* wIDiv = nullptr;
  // A reset of the pulse counter: stored by a write, the counter item is a
  // parameter until the write has ended and the counter is read again.
  bool FResetWritten = false;
};

}  // namespace surpio::desk
