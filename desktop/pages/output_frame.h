#pragma once
// TFrmOutput: the settings page of one output (slot 0 to 11): type and
// function, label, priority, phase, powers, PWM settings, relay times,
// duplication, Duomix limit and the TEST button. It shows its 26 items when
// their updates arrive, copies its controls back into them before a write
// or a file save, and checks each edit the user leaves. Two events tell the
// output's other pages its label and the function it shows. GUI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/binding/multi_cast_event.h"
#include "desktop/pages/page_frame.h"
#include "desktop/shell/device/command_gateway.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace surpio::desk {

class TFrmOutput final : public TPageFrame, private TCommandOwner {
 public:
  // The items in the order of OutputItems().
  enum TItem : int {
    yType,
    yFunc,
    yFuncReceived,
    aDesc,
    yPrio,
    yPhase,
    lPower,
    lSSRMinPower,
    lSSRMaxPower,
    lSSRRegI,
    yPWMMinLevel,
    yPWMMaxLevel,
    yMeasInput,
    lEnergyLimit,
    lRelayTimeOn,
    lRelay_TO,
    lRelayTimeOff,
    lRelay_TF,
    yDXFullPower,
    yTest,
    lTest_TO,
    yPrioCount,
    yDuplicateTo,
    yInverted,
    y3fMode,
    yTimSchCount,
    kItemCount
  };

  // What the page's refresh asks of the window; an empty function counts
  // as false.
  struct TQueries {
    std::function<bool()> SumRegulation;  // regulated by the sum of all phases
    // Connected, no firmware download, the main list's data received, and
    // both the read and the write permission given.
    std::function<bool()> TestAllowed;
  };

  // host outlives the page (it owns the items the page registers).
  TFrmOutput(TPageHost& host, TQueries queries, QWidget* parent = nullptr);
  // A TEST write still outstanding reports to nobody.
  ~TFrmOutput() override;

  // ---- Page protocol ----
  void Init(std::int32_t index) override;
  void UpdateCaptions() override;
  void SetDefaults() override;
  void ForceUpdate() override;
  void TriggerRead() override;
  bool ItemUpdated(const void* handle) override;
  // Asks the window whether it regulates by the sum of all phases.
  void Refresh() override;
  void Refresh(bool sumRegulation);
  void StoreToItems() override;
  void SetRemoteOutputsVisible(bool on) override;
  [[nodiscard]] std::int32_t PriorityIndex() const override;
  // The height its shown panels take.
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] std::int32_t PhaseIndex() const override;

  [[nodiscard]] std::int32_t Index() const noexcept { return FIndex; }
  // The output's schedule page, which shows the schedule count item that
  // this page registers: its updates are passed on there. Null: none.
  void SetSchedulePage(TPageSeam* page) noexcept { FSchedulePage = page; }
  // Null before Init.
  [[nodiscard]] TPageItem* Item(TItem which) const noexcept { return FItems[which]; }
  // Notified with the label on every label display.
  TMultiStringNotifyEvent& NameEvent() noexcept { return FNameEvent; }
  // Notified with the shown function on every function display.
  TMultiIntegerNotifyEvent& FunctionEvent() noexcept { return FFunctionEvent; }

  // ---- Control handlers (the controls call them; tests may too) ----
  void CoBFuncChange();
  void CBDXClick();
  void BUTestClick();
  void EDPowerExit();
  void EDMaxPowerExit();
  void EDMinPowerExit();
  void EDPWM_ICompExit();
  void EDPWMRangeMinExit();
  void EDPWMRangeMaxExit();
  void EDTimeOnExit();
  void EDTimeOffExit();
  void EDPrioCountExit();
  void EDEnergyLimitExit();
  // Whether the function entry is drawn normally (else grey).
  [[nodiscard]] bool FunctionEnabled(int entry) const;

  // Controls, named as their objectNames.
  QLabel* LBOutputName;
  QLabel* IMGlyph;
  QLabel* LBName;
  QLineEdit* EDName;
  QLabel* LBFunc;
  QComboBox* CoBFunc;
  QLabel* LBPrio;
  QComboBox* CoBPrio;
  QLabel* LBPhase;
  QComboBox* CoBPhase;
  QLabel* LB3fMode;
  QComboBox* CoB3fMode;
  QLabel* LBPower;
  QLineEdit* EDPower;
  QFrame* PNMaxPower;
  QLabel* LBMaxPower;
  QLineEdit* EDMaxPower;
  QFrame* PNPWM;
  QLabel* LBMinPower;
  QLineEdit* EDMinPower;
  QLabel* LBPWM_IComp;
  QLineEdit* EDPWM_IComp;
  QLabel* LBPWMRange;
  QLineEdit* EDPWMRangeMin;
  QLabel* LBPWMRangeDash;
  QLineEdit* EDPWMRangeMax;
  QFrame* PNRelay1;
  QLabel* LBTimeOn;
  QLineEdit* EDTimeOn;
  QLineEdit* EDTimerOn;
  QFrame* PNRelay2;
  QLabel* LBTimeOff;
  QLineEdit* EDTimeOff;
  QLineEdit* EDTimerOff;
  QFrame* PNRelay3;
  QLabel* LBPrioCount;
  QLineEdit* EDPrioCount;
  QFrame* PNRelay4;
  QLabel* LBDuplicateTo;
  QComboBox* CoBDuplicateTo;
  QFrame* PNTest;
  QCheckBox* CBDX;
  QLineEdit* EDEnergyLimit;
  QCheckBox* CBFullPower;
  QCheckBox* CBInverted;
  QPushButton* BUTest;
  QLabel* LBPMeas;
  QComboBox* CoBPMeas;

 private:
  void CommandDone(TCommandKind kind, std::int32_t result) override;
  void BuildControls();
  void FillFunctionCombo();
  void FillPrioCombo(int outputs);
  void FillPhaseCombo();
  void Fill3fModeCombo();
  void FillDuplicateCombo();
  void FillMeasCombo();
  void ShowFunction();
  void ShowEnergyLimit();
  void ShowTest();
  void ShowPanels(std::int32_t shownFunction);
  void StackPanels();
  [[nodiscard]] std::int64_t Value(TItem which) const;
  [[nodiscard]] std::int32_t OutputType() const;
  void CheckPower();
  void CheckMaxPower();
  void CheckMinPower();

  TQueries FQueries;
  TPageSeam* FSchedulePage = nullptr;
  int FPanelsTop = 0;
  int FContentHeight = 0;
  std::int32_t FIndex = 0;
  std::array<TPageItem*, kItemCount> FItems{};
  bool FBusy = false;
  bool FTestOn = false;
  bool FRelayFunction = false;
  bool FPWMFunction = false;
  int FHighlighted = -1;  // -1 until the first refresh colours the inputs
  int FControlState = -1;  // regulation and TEST permission the controls last followed
  bool FRemoteOutputs = false;
  TMultiStringNotifyEvent FNameEvent;
  TMultiIntegerNotifyEvent FFunctionEvent;
};

}  // namespace surpio::desk
