/*
 * Builds and runs the settings page of one output as a single column of labelled controls. Init
 * registers the page's items in TItem order, and ItemUpdated shows each arriving value in its
 * control. StoreToItems copies the controls back into the items, and the exit handlers bound each
 * edit the user changed. The shown function decides which panels are visible: ShowPanels picks
 * them and StackPanels packs them below the power row, which sets the page height that sizeHint
 * reports. Refresh runs on every idle pass but touches the controls only when the highlight,
 * regulation or TEST permission changes.
 */
#include "desktop/pages/output_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "desktop/pages/output_items.h"
#include "desktop/pages/output_rules.h"
#include "desktop/shell/controls/ascii_input.h"
#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/widgets/combo_item_delegate.h"
#include "desktop/widgets/control_helpers.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// Design pixels (96 dpi), taken as logical pixels. The page is one column
// of the output settings tab: each setting's label above its control.
constexpr int kX = 2;
constexpr int kPageWidth = 120;
// 116 pixels: the page width less a margin of kX on each side.
constexpr int kWidth = kPageWidth - 2 * kX;
constexpr int kLabelHeight = 16;
constexpr int kLineHeight = 22;
// 42 pixels per field, so the rows below start 42 pixels apart.
constexpr int kField = kLabelHeight + kLineHeight + 4;  // label, control and a gap

QString Text(TMsg id) { return QString::fromStdString(Message(id)); }
// Labels get the trailing colon; the check boxes use Text and carry none.
QString Caption(TMsg id) { return Text(id) + ":"; }
const std::string& Unit(TMsg id) { return Message(id); }

template <class T>
T* Make(QWidget* parent, const char* name, int x, int y, int width, int height) {
  // Each control gets the page or a panel as its Qt parent, which deletes it.
  auto* control = new T(parent);
  control->setObjectName(name);
  control->setGeometry(x, y, width, height);
  return control;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int width = kWidth) {
  // Every edit gets KeepAsciiInput and a 16-character limit; the constructor later narrows EDName
  // to 8.
  auto* edit = Make<QLineEdit>(parent, name, x, y, width, kLineHeight);
  KeepAsciiInput(*edit);
  edit->setMaxLength(16);
  return edit;
}

// A label at y and, below it, a control of the full width.
QLabel* MakeLabel(QWidget* parent, const char* name, int y) {
  return Make<QLabel>(parent, name, kX, y, kWidth, kLabelHeight);
}
QLineEdit* MakeFieldEdit(QWidget* parent, const char* name, int y) {
  return MakeEdit(parent, name, kX, y + kLabelHeight);
}
QComboBox* MakeCombo(QWidget* parent, const char* name, int y) {
  // Combos are 2 pixels taller than the edits (24 against 22).
  return Make<QComboBox>(parent, name, kX, y + kLabelHeight, kWidth, kLineHeight + 2);
}

QFrame* MakePanel(QWidget* parent, const char* name, int height) {
  // Panels are placed at the origin; StackPanels moves each one to its row.
  auto* panel = Make<QFrame>(parent, name, 0, 0, kPageWidth, height);
  return panel;
}

// The edit's text now, as the checks read it.
std::string TextOf(const QLineEdit* edit) { return edit->text().toStdString(); }

// Shows text; the edit then holds no change of the user's.
void SetText(QLineEdit* edit, const std::string& text) {
  SetTextIfChanged(edit, QString::fromStdString(text));
  // SetTextIfChanged may leave the text untouched, so the flag is cleared here. Otherwise the exit
  // handlers, which act only on isModified, would re-check text the page itself showed.
  edit->setModified(false);
}

// UpdateCaptions passes FIndex + 1.
std::string OutputName(std::int32_t number) { return TLegacy::OutputName(number); }

}  // namespace

TFrmOutput::TFrmOutput(TPageHost& host, TQueries queries, QWidget* parent)
    : TPageFrame(host, parent), FQueries(std::move(queries)) {
  // The controls must exist before the combos can be filled. The page starts with 6 priorities and
  // the relay layout until an item update shows the real function.
  BuildControls();
  resize(kPageWidth, height());
  FillFunctionCombo();
  FillPrioCombo(6);
  FillPhaseCombo();
  Fill3fModeCombo();
  ShowPanels(kFuncRelay);
  Helpers::ShowTestState(BUTest, false, 0);
  // This overrides the 16-character limit that MakeEdit set.
  EDName->setMaxLength(8);
}

// Unhooks the page as the owner passed to WriteNow in BUTestClick, so no write result reaches a
// destroyed page.
TFrmOutput::~TFrmOutput() { Host().ForgetOwner(*this); }

void TFrmOutput::BuildControls() {
  // Width 88 ends at x 90, leaving room for the 24-pixel glyph at x 94.
  LBOutputName = Make<QLabel>(this, "LBOutputName", kX, 4, kWidth - 28, 18);
  QFont bold = LBOutputName->font();
  bold.setBold(true);
  LBOutputName->setFont(bold);
  IMGlyph = Make<QLabel>(this, "IMGlyph", kPageWidth - 26, 2, 24, 24);
  IMGlyph->setScaledContents(true);

  // With kField 42 the rows fall at 30, 72, 114, 156, 198 and 240, and the hidden measuring row at
  // 282.
  int y = 30;
  LBFunc = MakeLabel(this, "LBFunc", y);
  CoBFunc = MakeCombo(this, "CoBFunc", y);
  // The delegate asks FunctionEnabled for each entry, so its grey entries follow the output type
  // read at paint time.
  CoBFunc->setItemDelegate(
      new TComboItemDelegate(CoBFunc, [this](int entry) { return FunctionEnabled(entry); }));
  y += kField;
  LBName = MakeLabel(this, "LBName", y);
  EDName = MakeFieldEdit(this, "EDName", y);
  y += kField;
  LBPrio = MakeLabel(this, "LBPrio", y);
  CoBPrio = MakeCombo(this, "CoBPrio", y);
  y += kField;
  LBPhase = MakeLabel(this, "LBPhase", y);
  CoBPhase = MakeCombo(this, "CoBPhase", y);
  y += kField;
  LB3fMode = MakeLabel(this, "LB3fMode", y);
  CoB3fMode = MakeCombo(this, "CoB3fMode", y);
  y += kField;
  LBPower = MakeLabel(this, "LBPower", y);
  EDPower = MakeFieldEdit(this, "EDPower", y);
  y += kField;
  // The measuring input has no place on this page; its combo stays hidden.
  LBPMeas = MakeLabel(this, "LBPMeas", y);
  CoBPMeas = MakeCombo(this, "CoBPMeas", y);
  LBPMeas->hide();
  CoBPMeas->hide();
  // The panels start on the hidden measuring row, so the first shown panel takes its place.
  FPanelsTop = y;

  PNMaxPower = MakePanel(this, "PNMaxPower", kField);
  LBMaxPower = MakeLabel(PNMaxPower, "LBMaxPower", 0);
  EDMaxPower = MakeFieldEdit(PNMaxPower, "EDMaxPower", 0);

  // Three fields high: 3 × 42 = 126 pixels.
  PNPWM = MakePanel(this, "PNPWM", 3 * kField);
  LBMinPower = MakeLabel(PNPWM, "LBMinPower", 0);
  EDMinPower = MakeFieldEdit(PNPWM, "EDMinPower", 0);
  LBPWM_IComp = MakeLabel(PNPWM, "LBPWM_IComp", kField);
  EDPWM_IComp = MakeFieldEdit(PNPWM, "EDPWM_IComp", kField);
  LBPWMRange = MakeLabel(PNPWM, "LBPWMRange", 2 * kField);
  constexpr int kDash = 12;
  constexpr int kHalf = (kWidth - kDash) / 2;
  // rangeY = 2 × 42 + 16 = 100. kHalf = (116 − 12) / 2 = 52, so min spans x 2–54, the dash 54–66
  // and max 66–118.
  const int rangeY = 2 * kField + kLabelHeight;
  EDPWMRangeMin = MakeEdit(PNPWM, "EDPWMRangeMin", kX, rangeY, kHalf);
  LBPWMRangeDash = Make<QLabel>(PNPWM, "LBPWMRangeDash", kX + kHalf, rangeY, kDash, kLineHeight);
  LBPWMRangeDash->setAlignment(Qt::AlignCenter);
  LBPWMRangeDash->setText("-");
  EDPWMRangeMax = MakeEdit(PNPWM, "EDPWMRangeMax", kX + kHalf + kDash, rangeY, kHalf);

  // Each relay time beside its running count-down.
  constexpr int kTimeWidth = (kWidth - 4) / 2;
  // kTimeWidth = (116 − 4) / 2 = 56 and kTimerX = 2 + 56 + 4 = 62.
  constexpr int kTimerX = kX + kTimeWidth + 4;
  PNRelay1 = MakePanel(this, "PNRelay1", kField);
  LBTimeOn = MakeLabel(PNRelay1, "LBTimeOn", 0);
  EDTimeOn = MakeEdit(PNRelay1, "EDTimeOn", kX, kLabelHeight, kTimeWidth);
  EDTimerOn = MakeEdit(PNRelay1, "EDTimerOn", kTimerX, kLabelHeight, kTimeWidth);
  // The count-downs are shown only; they get no exit handler.
  EDTimerOn->setReadOnly(true);
  PNRelay2 = MakePanel(this, "PNRelay2", kField);
  LBTimeOff = MakeLabel(PNRelay2, "LBTimeOff", 0);
  EDTimeOff = MakeEdit(PNRelay2, "EDTimeOff", kX, kLabelHeight, kTimeWidth);
  EDTimerOff = MakeEdit(PNRelay2, "EDTimerOff", kTimerX, kLabelHeight, kTimeWidth);
  EDTimerOff->setReadOnly(true);
  PNRelay3 = MakePanel(this, "PNRelay3", kField);
  LBPrioCount = MakeLabel(PNRelay3, "LBPrioCount", 0);
  EDPrioCount = MakeFieldEdit(PNRelay3, "EDPrioCount", 0);
  PNRelay4 = MakePanel(this, "PNRelay4", kField);
  LBDuplicateTo = MakeLabel(PNRelay4, "LBDuplicateTo", 0);
  CoBDuplicateTo = MakeCombo(PNRelay4, "CoBDuplicateTo", 0);

  // 128 is the height with both boxes shown; ShowPanels resizes it for each function.
  PNTest = MakePanel(this, "PNTest", 128);
  CBDX = Make<QCheckBox>(PNTest, "CBDX", kX, 2, kWidth, 20);
  EDEnergyLimit = MakeEdit(PNTest, "EDEnergyLimit", kX, 24);
  CBFullPower = Make<QCheckBox>(PNTest, "CBFullPower", kX, 50, kWidth, 20);
  CBInverted = Make<QCheckBox>(PNTest, "CBInverted", kX, 72, kWidth, 20);
  BUTest = Make<QPushButton>(PNTest, "BUTest", kX, 96, kWidth, 28);

  // User handlers only: programmatic changes emit neither signal.
  connect(CoBFunc, &QComboBox::activated, this, [this] { CoBFuncChange(); });
  connect(CBDX, &QCheckBox::clicked, this, [this] { CBDXClick(); });
  connect(BUTest, &QPushButton::clicked, this, [this] { BUTestClick(); });
  // Binds an edit's editingFinished to one of the page's exit handlers through a member pointer.
  const auto onExit = [this](QLineEdit* edit, void (TFrmOutput::*handler)()) {
    connect(edit, &QLineEdit::editingFinished, this, [this, handler] { (this->*handler)(); });
  };
  onExit(EDPower, &TFrmOutput::EDPowerExit);
  onExit(EDMaxPower, &TFrmOutput::EDMaxPowerExit);
  onExit(EDMinPower, &TFrmOutput::EDMinPowerExit);
  onExit(EDPWM_IComp, &TFrmOutput::EDPWM_ICompExit);
  onExit(EDPWMRangeMin, &TFrmOutput::EDPWMRangeMinExit);
  onExit(EDPWMRangeMax, &TFrmOutput::EDPWMRangeMaxExit);
  onExit(EDTimeOn, &TFrmOutput::EDTimeOnExit);
  onExit(EDTimeOff, &TFrmOutput::EDTimeOffExit);
  onExit(EDPrioCount, &TFrmOutput::EDPrioCountExit);
  onExit(EDEnergyLimit, &TFrmOutput::EDEnergyLimitExit);
}

// ---- Combo lists ----

void TFrmOutput::FillFunctionCombo() {
  // Entries 0–2 stand for function values 0–2; ShowFunction may append a fourth entry for the sine
  // driver.
  CoBFunc->clear();
  CoBFunc->addItem(Text(TMsg::OFunc1));
  CoBFunc->addItem(Text(TMsg::OFunc2));
  CoBFunc->addItem(Text(TMsg::OFunc3));
}

void TFrmOutput::FillPrioCombo(int outputs) {
  // The selection survives the refill only if it is still in range. For example, entry 9 after a
  // refill with 6 outputs (7 entries) falls back to 0, the unused entry.
  const int selected = CoBPrio->currentIndex();
  CoBPrio->clear();
  CoBPrio->addItem(Text(TMsg::OPrioUnused));
  for (int i = 1; i <= outputs; ++i) {
    // Entry i takes message OPrio1 + i − 1, which relies on those message ids being consecutive.
    CoBPrio->addItem(Text(static_cast<TMsg>(static_cast<int>(TMsg::OPrio1) + i - 1)));
  }
  CoBPrio->setCurrentIndex(selected >= 0 && selected < CoBPrio->count() ? selected : 0);
}

void TFrmOutput::FillPhaseCombo() {
  const QString letter = Text(TMsg::PhaseS);
  CoBPhase->clear();
  // Entries 0–2 are the phase letter followed by 1, 2 and 3.
  for (const char* n : {"1", "2", "3"}) CoBPhase->addItem(letter + n);
  CoBPhase->setCurrentIndex(0);
}

void TFrmOutput::Fill3fModeCombo() {
  const std::string& letter = Message(TMsg::PhaseS);
  CoB3fMode->clear();
  CoB3fMode->addItem(Text(TMsg::NoneDashes));
  for (const TMsg mode : {TMsg::O3fMin, TMsg::O3fAvg, TMsg::O3fMax}) {
    // Each mode reads as its name followed by the phase letter with 1, 2 and 3 in parentheses;
    // entry 0 means none.
    CoB3fMode->addItem(QString::fromStdString(
        shared::PascalFormat("%s(%s1,%s2,%s3)", Message(mode), letter, letter, letter)));
  }
  CoB3fMode->setCurrentIndex(0);
}

void TFrmOutput::FillDuplicateCombo() {
  Helpers::FillOutputCombo(CoBDuplicateTo, FRemoteOutputs,
                           [](std::int32_t n) { return QString::fromStdString(OutputName(n)); });
  // If the fill leaves nothing selected, the first entry is chosen.
  if (CoBDuplicateTo->currentIndex() < 0) CoBDuplicateTo->setCurrentIndex(0);
}

void TFrmOutput::FillMeasCombo() {
  Helpers::FillMeasInputCombo(CoBPMeas, false, [](std::int32_t n) {
    return QString::fromStdString(TLegacy::InputName(n));
  });
  if (CoBPMeas->currentIndex() < 0) CoBPMeas->setCurrentIndex(0);
}

// ---- Page protocol ----

void TFrmOutput::Init(std::int32_t index) {
  FIndex = index;
  const TPageItemTable& table = OutputItems();
  // FItems[i] is the item of TItem i, so the table must list the items in enum order. Until this
  // runs every entry is null, which is why most methods check for null.
  for (int i = 0; i < kItemCount; ++i) {
    const TPageItemDef& def = table.Items[i];
    FItems[i] = AddItem(PageItemTitle(def, index), PageItemSymbol(table, def, index), def.Usage,
                        def.Digits, def.Format, def.Multiplier, def.Count, def.DataType);
  }
  // The remote outputs' PWM range is fixed by their stations.
  EDPWMRangeMin->setEnabled(index < 6);
  // Only slots 0 to 5 get editable PWM range edits.
  EDPWMRangeMax->setEnabled(index < 6);
}

void TFrmOutput::UpdateCaptions() {
  // Rebuilds every caption and list in the current language.
  LBOutputName->setText(QString::fromStdString(OutputName(FIndex + 1)));
  LBFunc->setText(Caption(TMsg::LabelFunc));
  LBName->setText(Caption(TMsg::LabelLabel));
  LBPrio->setText(Caption(TMsg::OPriority));
  LBPhase->setText(Caption(TMsg::LabelPhase));
  LBPower->setText(Caption(TMsg::OPower));
  LBMaxPower->setText(Caption(TMsg::OMaxpower));
  LBMinPower->setText(Caption(TMsg::OMinpower));
  LBTimeOn->setText(Caption(TMsg::OOndelay));
  LBTimeOff->setText(Caption(TMsg::OOffdelay));
  LBDuplicateTo->setText(Caption(TMsg::ODuplicateTo));
  LBPMeas->setText(Caption(TMsg::OPMeas));
  CBDX->setText(Caption(TMsg::ODuomix));
  CBFullPower->setText(Text(TMsg::OFullpower));
  CBInverted->setText(Text(TMsg::OInverted));
  LBPrioCount->setText(Caption(TMsg::OPrepend));
  LBPWM_IComp->setText(Caption(TMsg::OPwmi));
  LBPWMRange->setText(Caption(TMsg::OPwmrange));
  LB3fMode->setText(Caption(TMsg::O3fMode));
  // A shown SINEDRIVER entry goes with the refill; the next function
  // display brings it back.
  const int function = CoBFunc->currentIndex();
  FillFunctionCombo();
  // After a refill only entries 0–2 exist, so a shown index 3 turns into −1 (nothing selected)
  // until ShowFunction runs again.
  CoBFunc->setCurrentIndex(function < CoBFunc->count() ? function : -1);
  // Shows 12 priorities when remote outputs are on, else 6.
  FillPrioCombo(FRemoteOutputs ? 12 : 6);
  FillPhaseCombo();
  Fill3fModeCombo();
  FillDuplicateCombo();
  FillMeasCombo();
  ShowTest();
}

void TFrmOutput::SetDefaults() {
  const auto set = [this](TItem which, std::int64_t value) {
    if (FItems[which] != nullptr) FItems[which]->SetValueAsInt(value);
  };
  // Writes each item's default value only; the controls follow when the updates arrive.
  if (FItems[aDesc] != nullptr) SetItemText(*FItems[aDesc], "");
  set(yType, TLegacy::DefaultOutputType(FIndex + 1));
  set(yFunc, TLegacy::DefaultOutputFunction(FIndex + 1));
  for (TItem which : {yFuncReceived, yPrio, yPhase, y3fMode}) set(which, 0);
  set(lPower, TEditLimits::FOutputItemDefault);
  set(lSSRMaxPower, TEditLimits::FOutputItemDefault);
  set(lSSRMinPower, 0);
  set(yPWMMinLevel, 0);
  set(yPWMMaxLevel, 100);
  set(lSSRRegI, 100);
  set(lRelayTimeOn, 15);
  set(lRelay_TO, 0);
  set(lRelayTimeOff, 15);
  set(lRelay_TF, 0);
  for (TItem which : {yPrioCount, yDuplicateTo, yMeasInput, lEnergyLimit}) set(which, 0);
  set(yDXFullPower, 1);
  set(yInverted, 0);
  // Forcing yFunc redisplays the function and its panels.
  if (FItems[yFunc] != nullptr) FItems[yFunc]->ForceUpdate();
}

void TFrmOutput::ForceUpdate() {
  // Every item except yType and lTest_TO is forced.
  for (TItem which :
       {aDesc,        yFunc,        yFuncReceived, yPrio,     yPhase,       y3fMode,
        lPower,       lSSRMaxPower, lSSRMinPower,  lSSRRegI,  yPWMMinLevel, yPWMMaxLevel,
        lRelayTimeOn, lRelay_TO,    lRelayTimeOff, lRelay_TF, yPrioCount,   yDuplicateTo,
        yMeasInput,   lEnergyLimit, yDXFullPower,  yInverted, yTest,        yTimSchCount}) {
    if (FItems[which] != nullptr) FItems[which]->ForceUpdate();
  }
}

void TFrmOutput::TriggerRead() {
  // Only these 19 items are asked for a read.
  for (TItem which : {yFunc, aDesc, yPrio, yPhase, lPower, lSSRMinPower, lSSRMaxPower, lSSRRegI,
                      yMeasInput, lEnergyLimit, lRelayTimeOn, lRelayTimeOff, yDXFullPower,
                      yInverted, yPrioCount, yDuplicateTo, yTest, y3fMode, yTimSchCount}) {
    if (FItems[which] != nullptr) FItems[which]->TriggerRead();
  }
}

bool TFrmOutput::ItemUpdated(const void* handle) {
  // Returns false for a handle that is not one of this page's items; every handle that is gets
  // true, including the forwarded one.
  const int which = IndexOfHandle(FItems, handle);
  if (which < 0) return false;
  TPageItem& item = *FItems[which];
  const auto withUnit = [&item](QLineEdit* edit, TMsg unit) {
    SetText(edit, item.GetValueAsText() + " " + Unit(unit));
  };
  const auto countDown = [&item](QLineEdit* edit) {
    // Shows CountDownSeconds of the remaining value, with the seconds unit.
    SetText(edit, shared::PascalFormat("%d %s", CountDownSeconds(item.GetValueAsInt()),
                                       Unit(TMsg::Second)));
  };
  switch (which) {
    case aDesc: {
      const std::string label = GetItemText(item);
      SetTextIfChanged(EDName, QString::fromStdString(label));
      // The label is sent even when it has not changed.
      FNameEvent.Notify(label);
      break;
    }
    case yType:
      // The function can be chosen only for a non-zero type while no function was received, the
      // same rule that ShowFunction applies.
      CoBFunc->setEnabled(item.GetValueAsInt() != 0 && Value(yFuncReceived) == 0);
      break;
    case yFunc:
    case yFuncReceived:
      ShowFunction();
      break;
    case yPrio:
      SelectClamped(CoBPrio, item.GetValueAsInt());
      break;
    case yPhase:
      SelectClamped(CoBPhase, item.GetValueAsInt());
      break;
    case y3fMode:
      SelectClamped(CoB3fMode, item.GetValueAsInt());
      break;
    case yDuplicateTo:
      SelectClamped(CoBDuplicateTo, item.GetValueAsInt());
      break;
    case yMeasInput:
      SelectClamped(CoBPMeas, item.GetValueAsInt());
      break;
    case lPower:
      withUnit(EDPower, TMsg::Kw);
      break;
    case lSSRMaxPower:
      withUnit(EDMaxPower, TMsg::Kw);
      break;
    case lSSRMinPower:
      withUnit(EDMinPower, TMsg::Kw);
      break;
    case lSSRRegI:
      SetText(EDPWM_IComp, item.GetValueAsText());
      break;
    case yPrioCount:
      SetText(EDPrioCount, item.GetValueAsText());
      break;
    case yPWMMinLevel:
      SetText(EDPWMRangeMin, item.GetValueAsText() + " %");
      break;
    case yPWMMaxLevel:
      SetText(EDPWMRangeMax, item.GetValueAsText() + " %");
      break;
    case lRelayTimeOn:
      withUnit(EDTimeOn, TMsg::Second);
      break;
    case lRelayTimeOff:
      withUnit(EDTimeOff, TMsg::Second);
      break;
    case lRelay_TO:
      countDown(EDTimerOn);
      break;
    case lRelay_TF:
      countDown(EDTimerOff);
      break;
    case yDXFullPower:
      CBFullPower->setChecked(item.GetValueAsInt() != 0);
      break;
    case yInverted:
      CBInverted->setChecked(item.GetValueAsInt() != 0);
      break;
    case lEnergyLimit:
      ShowEnergyLimit();
      break;
    case yTest:
    case lTest_TO:
      ShowTest();
      break;
    default:  // yTimSchCount
      // The schedule count has no control here; the schedule page gets the same handle.
      if (FSchedulePage != nullptr) FSchedulePage->ItemUpdated(handle);
      break;
  }
  return true;
}

// An empty SumRegulation counts as false.
void TFrmOutput::Refresh() { Refresh(FQueries.SumRegulation && FQueries.SumRegulation()); }

void TFrmOutput::Refresh(bool sum) {
  const bool used = CoBPrio->currentIndex() > 0;
  // FHighlighted starts at −1, so the first refresh always colours the inputs.
  if (FHighlighted != static_cast<int>(used)) {
    Helpers::HighlightInputs(this, used);
    FHighlighted = used;
  }
  // Every idle run comes here: the controls are touched only on a change.
  const bool test = FQueries.TestAllowed && FQueries.TestAllowed();
  // The state packs both flags: sum adds 2 and test adds 1, so summed regulation with TEST barred
  // gives 2. FControlState starts at −1, so the first pass always applies.
  const int state = (sum ? 2 : 0) + (test ? 1 : 0);
  if (state == FControlState) return;
  CoBPhase->setEnabled(!sum);
  CoB3fMode->setEnabled(!sum);
  BUTest->setEnabled(test);
  FControlState = state;
}

void TFrmOutput::StoreToItems() {
  // Combo indices are stored as the item values. Text that cannot be read falls back to the same
  // values SetDefaults writes (100, 0, 100, 15, 15, 0).
  const auto set = [this](TItem which, std::int64_t value) {
    if (FItems[which] != nullptr) FItems[which]->SetValueAsInt(value);
  };
  if (FItems[aDesc] != nullptr) SetItemText(*FItems[aDesc], EDName->text().toStdString());
  set(yPrio, CoBPrio->currentIndex());
  set(yPhase, CoBPhase->currentIndex());
  set(y3fMode, CoB3fMode->currentIndex());
  // OrderedPowers decides how the three edited powers are stored as power, max and min.
  const TOutputPowers powers =
      OrderedPowers({TextToHundredths(TextOf(EDPower)), TextToHundredths(TextOf(EDMaxPower)),
                     TextToHundredths(TextOf(EDMinPower))});
  set(lPower, powers.Power);
  set(lSSRMaxPower, powers.Max);
  set(lSSRMinPower, powers.Min);
  set(lSSRRegI, TextToInt(TextOf(EDPWM_IComp), 100));
  set(yPWMMinLevel, TextToInt(TextOf(EDPWMRangeMin), 0));
  set(yPWMMaxLevel, TextToInt(TextOf(EDPWMRangeMax), 100));
  set(lRelayTimeOn, TextToInt(TextOf(EDTimeOn), 15));
  set(lRelayTimeOff, TextToInt(TextOf(EDTimeOff), 15));
  set(yPrioCount, TextToInt(TextOf(EDPrioCount), 0));
  set(yDuplicateTo, CoBDuplicateTo->currentIndex());
  set(yMeasInput, CoBPMeas->currentIndex());
  set(lEnergyLimit, TextToHundredths(TextOf(EDEnergyLimit)));
  set(yDXFullPower, CBFullPower->isChecked() ? 1 : 0);
  set(yInverted, CBInverted->isChecked() ? 1 : 0);
  set(yTest, 0);
}

void TFrmOutput::SetRemoteOutputsVisible(bool on) {
  FRemoteOutputs = on;
  // Remote outputs raise the priority count from 6 to 12, and the input and output lists are
  // refilled to match.
  FillPrioCombo(on ? 12 : 6);
  FillMeasCombo();
  FillDuplicateCombo();
}

// FContentHeight comes from the last StackPanels.
QSize TFrmOutput::sizeHint() const { return {kPageWidth, FContentHeight}; }

std::int32_t TFrmOutput::PriorityIndex() const { return CoBPrio->currentIndex(); }
std::int32_t TFrmOutput::PhaseIndex() const { return CoBPhase->currentIndex(); }

// ---- Displays ----

std::int64_t TFrmOutput::Value(TItem which) const {
  return FItems[which] != nullptr ? FItems[which]->GetValueAsInt() : 0;
}

std::int32_t TFrmOutput::OutputType() const {
  // Clamped so that an out-of-range item value cannot overflow the 32-bit type.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value(yType), INT32_MIN, INT32_MAX));
}

bool TFrmOutput::FunctionEnabled(int entry) const { return FunctionAllowed(OutputType(), entry); }

void TFrmOutput::ShowFunction() {
  const std::int64_t received = Value(yFuncReceived);
  const std::int32_t shown = ShownFunction(Value(yFunc), received);
  // The sine-driver entry is appended only while the base three entries are the whole list, so it
  // is never added twice. A shown value outside the list selects nothing.
  if (CoBFunc->count() == 3 && shown == kFuncSineDriver) CoBFunc->addItem(Text(TMsg::SineDriver));
  CoBFunc->setCurrentIndex(shown >= 0 && shown < CoBFunc->count() ? shown : -1);
  CoBFunc->setEnabled(OutputType() != 0 && received == 0);
  // Both flags are false for any other function.
  FRelayFunction = shown == kFuncRelay;
  FPWMFunction = shown == kFuncPWM;
  ShowPanels(shown);
  FFunctionEvent.Notify(shown);
}

void TFrmOutput::ShowPanels(std::int32_t shown) {
  const TOutputPanels panels = PanelsOf(shown);
  PNMaxPower->setVisible(panels.MaxPower);
  PNRelay1->setVisible(panels.Relay1);
  PNRelay2->setVisible(panels.Relay2);
  PNRelay3->setVisible(panels.Relay3);
  PNRelay4->setVisible(panels.Relay4);
  PNPWM->setVisible(panels.PWM);
  CBInverted->setVisible(panels.Inverted);
  CBFullPower->setVisible(panels.FullPower);
  // The test panel closes up over the box a function does not use.
  int y = CBFullPower->y();
  if (panels.FullPower) y += 22;
  CBInverted->move(kX, y);
  if (panels.Inverted) y += 22;
  BUTest->move(kX, y + 2);
  // geometry().bottom() is the last pixel row, so +1 gives the edge and +4 the bottom margin.
  PNTest->resize(PNTest->width(), BUTest->geometry().bottom() + 1 + 4);
  StackPanels();
}

// The shown panels one below the other from the power row on, so that no
// function leaves a gap or an overlap; the page ends below the test panel.
void TFrmOutput::StackPanels() {
  int y = FPanelsTop;
  // isHidden reads each panel's own flag, so this works before the page itself is shown.
  for (QFrame* panel : {PNMaxPower, PNRelay1, PNPWM, PNRelay2, PNRelay3, PNRelay4, PNTest}) {
    if (panel->isHidden()) continue;
    panel->move(0, y);
    y += panel->height();
  }
  FContentHeight = y + 4;
  // Tells the layout the size hint changed before the page takes its new height.
  updateGeometry();
  resize(width(), FContentHeight);
}

void TFrmOutput::ShowEnergyLimit() {
  TPageItem* item = FItems[lEnergyLimit];
  if (item == nullptr) return;
  SetText(EDEnergyLimit, item->GetValueAsText() + " " + Unit(TMsg::Kwh));
  // The energy limit counts as on from FEnergyLimitMin upward; the edit is enabled and the Duomix
  // box ticked only then.
  const bool active = item->GetValueAsInt() >= TEditLimits::FEnergyLimitMin;
  EDEnergyLimit->setEnabled(active);
  CBDX->setChecked(active);
}

void TFrmOutput::ShowTest() {
  FTestOn = Value(yTest) != 0;
  // The countdown is clamped to 32 bits for ShowTestState.
  const std::int64_t countDown = Value(lTest_TO);
  Helpers::ShowTestState(
      BUTest, FTestOn,
      static_cast<std::int32_t>(std::clamp<std::int64_t>(countDown, INT32_MIN, INT32_MAX)));
}

// ---- Handlers ----

void TFrmOutput::CoBFuncChange() {
  // Ignores changes made while an item update is being shown.
  if (Host().InItemUpdate()) return;
  std::int32_t entry = CoBFunc->currentIndex();
  if (entry < 0) return;
  // CoerceFunction turns the chosen entry into one the output type accepts, and the combo shows
  // that result.
  entry = CoerceFunction(OutputType(), entry);
  CoBFunc->setCurrentIndex(entry);
  if (FItems[yFunc] != nullptr) FItems[yFunc]->SetValueAsInt(entry);
}

void TFrmOutput::CBDXClick() {
  if (Host().InItemUpdate() || FItems[lEnergyLimit] == nullptr) return;
  // Ticking writes the minimum limit and unticking writes 0; the edit follows through
  // ShowEnergyLimit.
  FItems[lEnergyLimit]->SetValueAsInt(CBDX->isChecked() ? TEditLimits::FEnergyLimitMin : 0);
}

void TFrmOutput::BUTestClick() {
  // FBusy stops a second click from starting another write while this one runs.
  if (Host().LoadingFile() || Host().InItemUpdate() || FBusy || FItems[yTest] == nullptr) return;
  FBusy = true;
  // Writes the opposite of the state shown, then forces the item so the button follows.
  Host().WriteNow(*FItems[yTest], FTestOn ? 0 : 1, *this);
  FItems[yTest]->ForceUpdate();
  FBusy = false;
}

void TFrmOutput::CommandDone(TCommandKind /*kind*/, std::int32_t /*result*/) {
  // The test state is shown from the item's updates only.
}

void TFrmOutput::CheckPower() {
  // Bounded from FOutputPowerMin up to the type's maximum. The max() keeps the upper bound from
  // falling below the lower one when a type allows less.
  SetText(EDPower, ClampHundredthsText(
                       TextOf(EDPower), Unit(TMsg::Kw), TEditLimits::FOutputPowerMin,
                       std::max(TEditLimits::FOutputPowerMin, MaxPowerOfType(Value(yType)))));
}

void TFrmOutput::CheckMaxPower() {
  // The upper bound is the power text as it stands after CheckPower.
  const std::int32_t power = TextToHundredths(TextOf(EDPower));
  SetText(EDMaxPower,
          ClampHundredthsText(TextOf(EDMaxPower), Unit(TMsg::Kw), TEditLimits::FMaxPowerMin,
                              std::max(TEditLimits::FMaxPowerMin, power)));
}

void TFrmOutput::CheckMinPower() {
  const std::int32_t max = TextToHundredths(TextOf(EDMaxPower));
  // The upper bound is the max text after CheckMaxPower, floored at 0.
  SetText(EDMinPower, ClampHundredthsText(TextOf(EDMinPower), Unit(TMsg::Kw), 0, std::max(0, max)));
}

void TFrmOutput::EDPowerExit() {
  if (!EDPower->isModified()) return;
  // The order matters: each check bounds its edit by the one before it. For example, power 5.00
  // turns a max of 8.00 into 5.00, and that in turn turns a min of 6.00 into 5.00.
  CheckPower();
  CheckMaxPower();
  CheckMinPower();
}

void TFrmOutput::EDMaxPowerExit() {
  if (!EDMaxPower->isModified()) return;
  CheckMaxPower();
  CheckMinPower();
}

// Exit checks run only on the user's changes: focus passing through never
// rewrites a value the device sent.
void TFrmOutput::EDMinPowerExit() {
  if (EDMinPower->isModified()) CheckMinPower();
}

void TFrmOutput::EDPWM_ICompExit() {
  if (EDPWM_IComp->isModified())
    SetText(EDPWM_IComp, ClampIntText(TextOf(EDPWM_IComp), "", 1, 1000));
}

void TFrmOutput::EDPWMRangeMinExit() {
  // The range ends may be 0 to 100 percent.
  if (EDPWMRangeMin->isModified())
    SetText(EDPWMRangeMin, ClampIntText(TextOf(EDPWMRangeMin), "%", 0, 100));
}

void TFrmOutput::EDPWMRangeMaxExit() {
  if (EDPWMRangeMax->isModified())
    SetText(EDPWMRangeMax, ClampIntText(TextOf(EDPWMRangeMax), "%", 0, 100));
}

void TFrmOutput::EDTimeOnExit() {
  // The on delay may be 2 to 7200 seconds; the off delay below allows up to 28800.
  if (EDTimeOn->isModified())
    SetText(EDTimeOn, ClampIntText(TextOf(EDTimeOn), Unit(TMsg::Second), 2, 7200));
}

void TFrmOutput::EDTimeOffExit() {
  if (EDTimeOff->isModified())
    SetText(EDTimeOff, ClampIntText(TextOf(EDTimeOff), Unit(TMsg::Second), 2, 28800));
}

void TFrmOutput::EDPrioCountExit() {
  // The priority count may be 0 to 11.
  if (EDPrioCount->isModified()) SetText(EDPrioCount, ClampIntText(TextOf(EDPrioCount), "", 0, 11));
}

void TFrmOutput::EDEnergyLimitExit() {
  if (!EDEnergyLimit->isModified()) return;
  // Works in hundredths; for example, text 12.34 gives 1234, which is then kept within 0 and
  // FEnergyLimitMax.
  const std::int32_t limit =
      std::clamp(TextToHundredths(TextOf(EDEnergyLimit)), 0, TEditLimits::FEnergyLimitMax);
  // A value below the minimum switches the limit off: the edit shows 0.00, is disabled, and the
  // Duomix box is unticked.
  if (limit < TEditLimits::FEnergyLimitMin) {
    SetText(EDEnergyLimit, shared::PascalFormat("%.2f %s", 0.0, Unit(TMsg::Kwh)));
    EDEnergyLimit->setEnabled(false);
    CBDX->setChecked(false);
    return;
  }
  // Only the text changes here; StoreToItems writes the item.
  SetText(EDEnergyLimit, shared::PascalFormat("%.2f %s", limit / 100.0, Unit(TMsg::Kwh)));
}

}  // namespace surpio::desk
