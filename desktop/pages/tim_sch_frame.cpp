/*
 * Builds and runs one schedule row as a Qt frame of fixed-position controls. Init registers the
 * row's items with the host, and ItemUpdated copies an item's value into its control. Refresh
 * enables and colours the controls from the current mode, function and energy box, and
 * StoreToItems writes the controls back. The exit handlers normalise text the user typed, and the
 * flags word last received is kept so that bits no control shows survive a store. The destructor
 * hands every item back to the host.
 */
#include "desktop/pages/tim_sch_frame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>

#include "desktop/pages/page_host.h"
#include "desktop/pages/page_item.h"
#include "desktop/pages/schedule_rules.h"
#include "desktop/pages/tim_sch_items.h"
#include "desktop/shell/controls/ascii_input.h"
#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/widgets/control_helpers.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// Defaults in minutes, also used when a typed on or off time is normalised.
constexpr std::int32_t kOnDefault = 480;   // 8:00
constexpr std::int32_t kOffDefault = 960;  // 16:00
// Design pixels (96 dpi), taken as logical pixels: a row is as wide as its
// output's column on the time-schedules tab.
constexpr int kX = 2;
constexpr int kRowWidth = 120;
// 116 px of controls between 2 px margins.
constexpr int kWidth = kRowWidth - 2 * kX;
constexpr int kLineHeight = 22;
constexpr int kLine = kLineHeight + 2;
constexpr int kCaptionWidth = 40;
// Integer step: 116 / 7 gives 16, so the day columns span 112 px.
constexpr int kDayStep = kWidth / 7;

constexpr std::array<TMsg, 7> kDayLetters = {TMsg::WdsMon, TMsg::WdsTue, TMsg::WdsWed, TMsg::WdsThu,
                                             TMsg::WdsFri, TMsg::WdsSat, TMsg::WdsSun};
constexpr std::array<TMsg, 7> kDayNames = {TMsg::WdMon, TMsg::WdTue, TMsg::WdWed, TMsg::WdThu,
                                           TMsg::WdFri, TMsg::WdSat, TMsg::WdSun};

QString Text(TMsg id) { return QString::fromStdString(Message(id)); }

template <class T>
T* Make(QWidget* parent, const char* name, int x, int y, int width, int height = kLineHeight) {
  auto* control = new T(parent);
  control->setObjectName(name);
  control->setGeometry(x, y, width, height);
  return control;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int width) {
  auto* edit = Make<QLineEdit>(parent, name, x, y, width);
  KeepAsciiInput(*edit);
  // Edits hold at most 16 characters.
  edit->setMaxLength(16);
  return edit;
}

std::string TextOf(const QLineEdit* edit) { return edit->text().toStdString(); }

// Shows text; the edit then holds no change of the user's.
void SetText(QLineEdit* edit, const std::string& text) {
  SetTextIfChanged(edit, QString::fromStdString(text));
  // Clearing the modified flag keeps the exit handlers from rewriting text the program set.
  edit->setModified(false);
}

// A drop-down list draws its text in the button text colour.
void SetComboTextColor(QComboBox* combo, TColor color) {
  SetFontColor(combo, color);
  QPalette colors = combo->palette();
  // clDefault takes the application's default button text colour, not the combo's current palette,
  // so an earlier colour does not stick.
  const QColor wanted =
      color == clDefault ? QPalette().color(QPalette::ButtonText) : ToQColor(color, colors);
  // Only the Active and Inactive groups change; the Disabled group keeps its colour.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    colors.setColor(group, QPalette::ButtonText, wanted);
  combo->setPalette(colors);
}

// Set by ShowTime and cleared by ExitTime; an edit never given the property reads false.
bool IsStoredNonTime(const QLineEdit* edit) { return edit->property("notTimeOfDay").toBool(); }

}  // namespace

TFrmTimSch::TFrmTimSch(TPageHost& host, TPageSeam& page, QWidget* parent)
    : QFrame(parent), FHost(host), FPage(page) {
  BuildControls();
}

TFrmTimSch::~TFrmTimSch() {
  // Each item goes back to the host and its slot is nulled, so nothing later reaches a removed
  // item.
  for (TPageItem*& item : FItems) {
    FHost.RemoveDataItem(item);
    item = nullptr;
  }
}

void TFrmTimSch::BuildControls() {
  constexpr int kEditX = kX + kCaptionWidth;
  constexpr int kEditWidth = kWidth - kCaptionWidth;
  int y = 2;
  // The mode combo is two pixels taller than the other lines, hence the extra 2 in the step below.
  CoBTSMode = Make<QComboBox>(this, "CoBTSMode", kX, y, kWidth, kLineHeight + 2);
  y += kLine + 2;
  LBTSOn = Make<QLabel>(this, "LBTSOn", kX, y, kCaptionWidth, kLineHeight);
  EDTSOn = MakeEdit(this, "EDTSOn", kEditX, y, kEditWidth);
  y += kLine;
  LBTSOff = Make<QLabel>(this, "LBTSOff", kX, y, kCaptionWidth, kLineHeight);
  EDTSOff = MakeEdit(this, "EDTSOff", kEditX, y, kEditWidth);
  y += kLine;
  LBTSPower = Make<QLabel>(this, "LBTSPower", kX, y, kCaptionWidth, kLineHeight);
  EDTSPower = MakeEdit(this, "EDTSPower", kEditX, y, kEditWidth);
  y += kLine;
  static constexpr std::array<const char*, 7> kLabelNames = {
      "LBMonday", "LBTuesday", "LBWednesday", "LBThursday", "LBFriday", "LBSaturday", "LBSunday"};
  static constexpr std::array<const char*, 7> kBoxNames = {
      "CBMonday", "CBTuesday", "CBWednesday", "CBThursday", "CBFriday", "CBSaturday", "CBSunday"};
  for (int day = 0; day < 7; ++day) {
    const int x = kX + day * kDayStep;
    // Each day is a 14 px letter above an 18 px box, inset by one pixel.
    LBDays[day] = Make<QLabel>(this, kLabelNames[day], x, y, kDayStep, 14);
    LBDays[day]->setAlignment(Qt::AlignCenter);
    CBDays[day] = Make<QCheckBox>(this, kBoxNames[day], x + 1, y + 14, kDayStep - 1, 18);
  }
  // Advances past the letter, the box and a 2 px gap.
  y += 14 + 18 + 2;
  CBTSLT = Make<QCheckBox>(this, "CBTSLT", kX, y, 44, 20);
  CBTSEnergy = Make<QCheckBox>(this, "CBTSEnergy", kX + 44, y, kWidth - 44, 20);
  y += 22;
  LBTSEnergy = Make<QLabel>(this, "LBTSEnergy", kX, y, kCaptionWidth, kLineHeight);
  EDTSEnergy = MakeEdit(this, "EDTSEnergy", kEditX, y, kEditWidth);

  // The temperature condition has no item yet: built, named, never shown.
  const int hiddenY = y + kLine;
  CBTSTempCond = Make<QCheckBox>(this, "CBTSTempCond", kX, hiddenY, kWidth, 20);
  LBTSInput = Make<QLabel>(this, "LBTSInput", kX, hiddenY, kCaptionWidth, kLineHeight);
  CoBTSTempInput = Make<QComboBox>(this, "CoBTSTempInput", kEditX, hiddenY, kEditWidth, 24);
  for (int i = 1; i <= 4; ++i) CoBTSTempInput->addItem(QString("D/Q%1").arg(i));
  for (int i = 1; i <= 4; ++i) CoBTSTempInput->addItem(QString("ANDI%1").arg(i));
  CoBTSTempCond = Make<QComboBox>(this, "CoBTSTempCond", kX, hiddenY, kCaptionWidth, 24);
  CoBTSTempCond->addItem("<");
  CoBTSTempCond->addItem(">");
  EDTSTempLimit = MakeEdit(this, "EDTSTempLimit", kEditX, hiddenY, kEditWidth);
  for (QWidget* hidden : std::initializer_list<QWidget*>{CBTSTempCond, LBTSInput, CoBTSTempInput,
                                                         CoBTSTempCond, EDTSTempLimit}) {
    hidden->hide();
  }

  // Height is the energy edit's bottom edge plus a 5 px margin, so the hidden controls below it
  // lie outside the row.
  resize(kRowWidth, EDTSEnergy->geometry().bottom() + 1 + 5);

  // editingFinished fires on Return or on focus loss; each handler acts only on user changes.
  connect(EDTSOn, &QLineEdit::editingFinished, this, [this] { EDTSOnExit(); });
  connect(EDTSOff, &QLineEdit::editingFinished, this, [this] { EDTSOffExit(); });
  connect(EDTSPower, &QLineEdit::editingFinished, this, [this] { EDTSPowerExit(); });
  connect(EDTSEnergy, &QLineEdit::editingFinished, this, [this] { EDTSEnergyExit(); });
  connect(EDTSTempLimit, &QLineEdit::editingFinished, this, [this] { EDTSTempLimitExit(); });
}

void TFrmTimSch::Init(std::int32_t output, std::int32_t row) {
  const TPageItemTable& table = TimSchItems();
  // Assumes the table lists at least kItemCount items in TItem order, since slot i takes the
  // table's item i.
  for (int i = 0; i < kItemCount; ++i) {
    const TPageItemDef& def = table.Items[i];
    // Output and row fill the %d places of the title and of the symbol prefix.
    FItems[i] = FHost.AddDataItem(FPage, PageItemTitle(def, output, row),
                                  PageItemSymbol(table, def, output, row), def.Usage, def.Digits,
                                  def.Format, def.Multiplier, def.Count, def.DataType);
  }
}

void TFrmTimSch::UpdateCaptions() {
  // Rebuilding the list resets the mode to unused until the next flags update sets it.
  CoBTSMode->clear();
  CoBTSMode->addItem(Text(TMsg::TimeModeUnused));
  CoBTSMode->addItem(Text(TMsg::TimeModeRestricted));
  CoBTSMode->addItem(Text(TMsg::TimeModeEnforced));
  CoBTSMode->setCurrentIndex(0);
  LBTSOn->setText(Text(TMsg::TimeStart) + ":");
  LBTSOff->setText(Text(TMsg::TimeStop) + ":");
  LBTSPower->setText(Text(TMsg::TimePower) + ":");
  CBTSLT->setText(Text(TMsg::TimeOptLt));
  CBTSLT->setToolTip(Text(TMsg::TimeLtHint));
  CBTSEnergy->setText(Text(TMsg::TimeOptEnergy));
  LBTSEnergy->setText(Text(TMsg::TimeEnergy) + ":");
  CBTSTempCond->setText(Text(TMsg::TimeTemp));
  LBTSInput->setText(Text(TMsg::TimeInput) + ":");
  for (int day = 0; day < 7; ++day) {
    LBDays[day]->setText(Text(kDayLetters[day]));
    // The box has no text of its own; the letter above it is its label.
    CBDays[day]->setToolTip(Text(kDayNames[day]));
    // Screen readers get the full day name from the hint.
    CBDays[day]->setAccessibleName(CBDays[day]->toolTip());
  }
}

void TFrmTimSch::SetDefaults() {
  const auto set = [this](TItem which, std::int64_t value) {
    // Slots that Init has not filled are skipped.
    if (FItems[which] != nullptr) FItems[which]->SetValueAsInt(value);
  };
  set(wOnTime, kOnDefault);
  set(wOffTime, kOffDefault);
  set(wFlags, 0);
  set(lEnergyLimit, 500);
  set(wPower, 100);
}

void TFrmTimSch::ForceUpdate() {
  // Each registered item reports again, so ItemUpdated refills the controls.
  for (TPageItem* item : FItems)
    if (item != nullptr) item->ForceUpdate();
}

void TFrmTimSch::TriggerRead() {
  for (TPageItem* item : FItems)
    if (item != nullptr) item->TriggerRead();
}

void TFrmTimSch::ShowTime(QLineEdit* edit, TPageItem& item) {
  // The raw value is in minutes: 480 shows as 8:00.
  const std::int64_t minutes = item.GetValueAsInt();
  // A stored value that is no time of day is shown as it is, marked, and
  // kept by the store unless the user types another.
  const bool notTime = !IsTimeOfDay(minutes);
  SetText(edit, ScheduleTimeText(minutes));
  edit->setProperty("notTimeOfDay", notTime);
  edit->setToolTip(notTime ? Text(TMsg::TimeNotOfDay) : QString());
  // Resetting FMode makes the next Refresh recolour, which picks up the red for a non-time.
  FMode = -1;  // colours again at the next refresh
}

bool TFrmTimSch::ItemUpdated(const void* handle) {
  // The index in FItems doubles as the TItem slot for the switch.
  const int which = IndexOfHandle(FItems, handle);
  if (which < 0) return false;
  TPageItem& item = *FItems[which];
  switch (which) {
    case wOnTime:
      ShowTime(EDTSOn, item);
      break;
    case wOffTime:
      ShowTime(EDTSOff, item);
      break;
    case wFlags: {
      // Saved so that StoreToItems can carry unshown bits and an unknown raw mode back.
      FFlagsShown = static_cast<std::uint32_t>(item.GetValueAsInt());
      const TScheduleFlags flags = DecodeScheduleFlags(FFlagsShown);
      // Capped by the entry count. Before UpdateCaptions fills the combo the count is 0, so the
      // index becomes -1 and nothing is selected.
      CoBTSMode->setCurrentIndex(std::min(flags.Mode, CoBTSMode->count() - 1));
      CBTSLT->setChecked(flags.LowTariff);
      CBTSEnergy->setChecked(flags.EnergyLimit);
      for (int day = 0; day < 7; ++day) CBDays[day]->setChecked(flags.Days[day]);
      break;
    }
    case lEnergyLimit:
      // The unit follows after a space; the exit handler and StoreToItems read this text back.
      SetText(EDTSEnergy, item.GetValueAsText() + " " + Message(TMsg::Kwh));
      break;
    default:  // wPower
      SetText(EDTSPower, item.GetValueAsText() + " %");
      break;
  }
  return true;
}

void TFrmTimSch::Refresh() {
  // An empty combo reports -1, which is treated as unused.
  const int mode = std::max(CoBTSMode->currentIndex(), 0);
  const bool active = mode > kModeUnused;
  // FHighlighted starts at -1, so the first call always sets the highlight.
  if (FHighlighted != static_cast<int>(active)) {
    Helpers::HighlightInputs(this, active);
    FHighlighted = active;
  }
  const bool power = FFunction > 0;
  const bool energy = CBTSEnergy->isChecked();
  // Every idle run comes here: the controls are touched only when what they
  // follow has changed.
  const int state = mode * 4 + (power ? 2 : 0) + (energy ? 1 : 0);
  if (state != FControlState) {
    // Power is shown only for a function above 0.
    LBTSPower->setVisible(power);
    EDTSPower->setVisible(power);
    for (QWidget* control : std::initializer_list<QWidget*>{EDTSOn, EDTSOff, CBTSLT, CBTSEnergy})
      control->setEnabled(active);
    for (QCheckBox* day : CBDays) day->setEnabled(active);
    // The energy edit needs both an active mode and its checkbox.
    EDTSEnergy->setEnabled(active && energy);
    // Power can be edited only in enforced mode.
    EDTSPower->setEnabled(mode == kModeEnforced);
    FControlState = state;
  }

  // Colouring waits while the drop-down list is open, and is skipped when the mode has not changed
  // since the last colouring.
  const bool listShown = CoBTSMode->view() != nullptr && CoBTSMode->view()->isVisible();
  if (FMode == mode || listShown) return;
  const TColor colour = mode == kModeRestricted ? clRed
                        : mode == kModeEnforced ? clGreen
                                                : clDefault;
  for (QLineEdit* edit : {EDTSOn, EDTSOff})
    SetFontColor(edit, IsStoredNonTime(edit) ? clRed : colour);
  SetFontColor(EDTSEnergy, colour);
  SetFontColor(EDTSPower, colour);
  SetComboTextColor(CoBTSMode, colour);
  FMode = mode;
}

void TFrmTimSch::StoreTime(QLineEdit* edit, TItem which) {
  TPageItem* item = FItems[which];
  if (item == nullptr) return;
  constexpr std::int32_t kNoTime = -1;
  const std::int32_t minutes = TimeTextToMinutes(TextOf(edit), kNoTime);
  // A result of kNoTime leaves the item's value unchanged.
  if (minutes != kNoTime) item->SetValueAsInt(minutes);
}

void TFrmTimSch::StoreToItems() {
  TScheduleFlags flags;
  // Mode -1 from an empty combo is stored as unused.
  flags.Mode = std::max(CoBTSMode->currentIndex(), 0);
  flags.LowTariff = CBTSLT->isChecked();
  flags.EnergyLimit = CBTSEnergy->isChecked();
  for (int day = 0; day < 7; ++day) flags.Days[day] = CBDays[day]->isChecked();
  if (FItems[wFlags] != nullptr)
    FItems[wFlags]->SetValueAsInt(EncodeScheduleFlags(flags, FFlagsShown));
  StoreTime(EDTSOn, wOnTime);
  StoreTime(EDTSOff, wOffTime);
  if (FItems[lEnergyLimit] != nullptr)
    FItems[lEnergyLimit]->SetValueAsInt(TextToHundredths(TextOf(EDTSEnergy)));
  if (FItems[wPower] != nullptr) FItems[wPower]->SetValueAsInt(TextToInt(TextOf(EDTSPower), 100));
}

void TFrmTimSch::ExitTime(QLineEdit* edit, std::int32_t defaultMinutes) {
  // Text set by the program is not marked modified, so only the user's typing is normalised.
  if (!edit->isModified()) return;
  SetText(edit, NormalizeTimeText(TextOf(edit), defaultMinutes));
  // A typed value clears the non-time mark and its hint, and FMode -1 forces a recolour.
  edit->setProperty("notTimeOfDay", false);
  edit->setToolTip(QString());
  FMode = -1;
}

void TFrmTimSch::EDTSOnExit() { ExitTime(EDTSOn, kOnDefault); }
void TFrmTimSch::EDTSOffExit() { ExitTime(EDTSOff, kOffDefault); }

void TFrmTimSch::EDTSPowerExit() {
  // The power text is clamped to 0 .. 100 and carries the % unit.
  if (EDTSPower->isModified()) SetText(EDTSPower, ClampIntText(TextOf(EDTSPower), "%", 0, 100));
}

void TFrmTimSch::EDTSEnergyExit() {
  if (EDTSEnergy->isModified()) {
    // The energy text is clamped to the TEditLimits energy range and carries the kWh unit.
    SetText(EDTSEnergy,
            ClampHundredthsText(TextOf(EDTSEnergy), Message(TMsg::Kwh),
                                TEditLimits::FEnergyLimitMin, TEditLimits::FEnergyLimitMax));
  }
}

void TFrmTimSch::EDTSTempLimitExit() {
  // The hidden temperature limit is clamped to -200 .. 1500.
  if (EDTSTempLimit->isModified())
    SetText(EDTSTempLimit, ClampTenthsText(TextOf(EDTSTempLimit), -200, 1500));
}

}  // namespace surpio::desk
