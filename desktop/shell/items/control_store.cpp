/*
 * Copies the form's editors into the data items. Store walks the pages and then this form's own
 * controls in a fixed order, each writing through FItems by title. The update handler is parked
 * meanwhile, and an item not found by title is skipped.
 */
#include "desktop/shell/items/control_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <utility>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/value_forms.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/items/page_seam.h"
#include "shared/base/error.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

std::string TextOf(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// An empty clock falls back to the current local date and time.
TControlStore::TControlStore(QWidget* form, const TMainItems& items, TClock clock)
    : FItems(items),
      FClock(clock ? std::move(clock) : TClock([] { return QDateTime::currentDateTime(); })),
      EDDesc(Control<QLineEdit>(form, "EDDesc")),
      EDPowerOffset(Control<QLineEdit>(form, "EDPowerOffset")),
      CoBRegMode(Control<QComboBox>(form, "CoBRegMode")),
      CoBPWMFreq(Control<QComboBox>(form, "CoBPWMFreq")),
      CBTestBlocking(Control<QCheckBox>(form, "CBTestBlocking")),
      EDTestTimeLimit(Control<QLineEdit>(form, "EDTestTimeLimit")),
      EDDelayTimeDX(Control<QLineEdit>(form, "EDDelayTimeDX")),
      EDDXProductionLimit(Control<QLineEdit>(form, "EDDXProductionLimit")),
      CoBDXResetType(Control<QComboBox>(form, "CoBDXResetType")),
      EDDXResetTime(Control<QLineEdit>(form, "EDDXResetTime")),
      EDLatitude(Control<QLineEdit>(form, "EDLatitude")),
      EDLongitude(Control<QLineEdit>(form, "EDLongitude")),
      CBUseDST(Control<QCheckBox>(form, "CBUseDST")),
      CoBTimeZone(Control<QComboBox>(form, "CoBTimeZone")),
      CBTimeSync(Control<QCheckBox>(form, "CBTimeSync")),
      CBReset(Control<QCheckBox>(form, "CBReset")),
      PNStatSettings(Control<QWidget>(form, "PNStatSettings")) {}

void TControlStore::Store(TItemUpdateHandler& slot, const TPageSlots& pages) const {
  // The handler is moved out and the slot left empty for the whole store, so item changes made
  // here reach no handler; the destructor puts it back on every exit, a throw included.
  struct TGiveBack {
    TItemUpdateHandler& Slot;
    TItemUpdateHandler Kept;
    ~TGiveBack() { Slot = std::move(Kept); }
  } giveBack{slot, std::move(slot)};
  slot = nullptr;

  for (TPageSeam* page : pages.Inputs)
    if (page != nullptr) page->StoreToItems();
  // Output and schedule group pages are stored index by index, each skipped when null.
  for (int i = 0; i < TPageSlots::kOutputs; ++i) {
    if (TPageSeam* page = pages.Outputs[i]) page->StoreToItems();
    if (TPageSeam* page = pages.ScheduleGroups[i]) page->StoreToItems();
  }
  StoreOwnControls();
  if (pages.Stations != nullptr) pages.Stations->StoreToItems();
  StoreStatAssignment();
  if (pages.Statistics != nullptr) pages.Statistics->StoreToItems();
  // The clock and reset items are written only when their boxes are checked.
  if (CBTimeSync->isChecked()) StoreClock();
  if (CBReset->isChecked()) Set("Reset", 2);
}

void TControlStore::StoreOwnControls() const {
  using L = TEditLimits;
  // The description is set as text through Helpers rather than as an integer.
  if (TQVDataItem* item = FItems.Find("Description")) Helpers::SetItemText(*item, TextOf(EDDesc));
  Set("PowerOffset", TextToHundredths(TextOf(EDPowerOffset)));
  Set("RegMode", CoBRegMode->currentIndex());
  Set("PWMFreq", CoBPWMFreq->currentIndex());
  // The box says the test blocks; the item says it does not.
  Set("TestNonBlocking", CBTestBlocking->isChecked() ? 0 : 1);
  // Each conversion's second argument is a default from TEditLimits, or 0 for the test time limit.
  Set("TestTimeLimit", TextToInt(TextOf(EDTestTimeLimit), 0));
  Set("DelayTimeDX", TextToInt(TextOf(EDDelayTimeDX), L::FDelayTimeDXDefault));
  Set("DXProductionLimit", TextToHundredths(TextOf(EDDXProductionLimit)));
  Set("DXResetType", CoBDXResetType->currentIndex());
  const std::int32_t resetTime =
      TimeTextToMinutes(TextOf(EDDXResetTime), L::FDXResetHourDefault * 60 + L::FDXResetMinDefault);
  Set("DXResetHour", resetTime / 60);
  Set("DXResetMin", resetTime % 60);
  Set("Latitude", TextToInt(TextOf(EDLatitude), L::FLatitudeDefault));
  Set("Longitude", TextToInt(TextOf(EDLongitude), L::FLongitudeDefault));
  Set("UseDST", CBUseDST->isChecked() ? 1 : 0);
  Set("TimeZone", CoBTimeZone->currentIndex());
  Set("TimeSync", CBTimeSync->isChecked() ? 1 : 0);
}

void TControlStore::StoreStatAssignment() const {
  constexpr const char* kCombos[kStatKinds] = {"CoBStatCons0L%d", "CoBStatSurplus0L%d",
                                               "CoBStatProd0L%d"};
  for (int phase = 0; phase < kStatPhases; ++phase) {
    for (int kind = 0; kind < kStatKinds; ++kind) {
      // The combo name takes phase + 1, so the first phase uses the pattern with 1.
      const QString name = QString::fromStdString(shared::PascalFormat(kCombos[kind], phase + 1));
      const auto* combo = PNStatSettings->findChild<QComboBox*>(name);
      // Items run phase by phase, so phase 1, kind 2 reads index kStatKinds + 2. A missing combo
      // stores 0 and a missing item is skipped.
      TQVDataItem* item = FItems.StatConfig[phase * kStatKinds + kind];
      if (item != nullptr) item->SetValueAsInt(combo != nullptr ? combo->currentIndex() : 0);
    }
  }
}

void TControlStore::StoreClock() const {
  // The clock is read once, so all six fields come from the same instant and cannot straddle a
  // minute or day change.
  const QDateTime now = FClock();
  const QDate date = now.date();
  const QTime time = now.time();
  Set("SetDay", date.day());
  Set("SetMonth", date.month());
  Set("SetYear", date.year());
  Set("SetHour", time.hour());
  Set("SetMin", time.minute());
  Set("SetSec", time.second());
}

void TControlStore::Set(const char* title, std::int64_t value) const {
  // An unknown title writes nothing.
  if (TQVDataItem* item = FItems.Find(title)) item->SetValueAsInt(value);
}

}  // namespace surpio::desk
