/*
 * Resets the device settings to their defaults in one pass. Output-status and input-statistics
 * pages are cleared, measurement and error-log items are zeroed, and each existing input, output,
 * schedule, statistics and station page sets its own defaults. The main window's setting items
 * then get fixed values by title. Titles with no item and empty page slots are passed over without
 * error.
 */
#include "desktop/shell/items/default_values.h"

#include <cstdint>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/value_forms.h"
#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/items/page_seam.h"

namespace surpio::desk {

void SetDefaultValues(const TMainItems& items, const TPageSlots& pages) {
  // Both helpers look the title up at each call, so a title with no item does nothing.
  const auto set = [&items](const char* title, std::int64_t value) {
    if (TQVDataItem* item = items.Find(title)) item->SetValueAsInt(value);
  };
  const auto setText = [&items](const char* title) {
    if (TQVDataItem* item = items.Find(title)) Helpers::SetItemText(*item, "");
  };

  for (TPageSeam* page : pages.OutputStatus)
    if (page != nullptr) page->ClearValues();

  for (const char* title :
       {"PowerL1", "PowerL2", "PowerL3", "PowerSum", "TimeDX", "SunriseHour", "SunriseMin"}) {
    set(title, 0);
  }
  // A date of 0 is what ErrorLogDateText shows as no date, so every entry reads as empty.
  for (int i = 0; i < kErrorLogEntries; ++i) {
    if (TQVDataItem* date = items.ErrorLogDates[i]) date->SetValueAsInt(0);
    if (TQVDataItem* code = items.ErrorLogCodes[i]) code->SetValueAsInt(0);
  }

  // The input statistics page has no settings: its defaults are its values
  // cleared.
  for (TPageSeam* page : pages.Inputs)
    if (page != nullptr) page->SetDefaults();
  if (pages.InputStat != nullptr) pages.InputStat->ClearValues();
  // An output's page first: its function reaches its schedule page.
  for (int i = 0; i < TPageSlots::kOutputs; ++i) {
    if (TPageSeam* page = pages.Outputs[i]) page->SetDefaults();
    if (TPageSeam* page = pages.ScheduleGroups[i]) page->SetDefaults();
  }

  using L = TEditLimits;
  // Texts are cleared through the text helper rather than set as numbers; the clock items further
  // down start at 1 Jan 2000 00:00:00.
  setText("Description");
  set("PowerOffset", L::FPowerOffsetDefault);
  set("PWMFreq", 0);
  set("TestNonBlocking", 0);
  set("TestTimeLimit", 0);
  setText("FWVersionString");
  set("DXProductionLimit", L::FDXProductionDefault);
  set("RegMode", 0);
  set("Day", 1);
  set("Month", 1);
  set("Year", 2000);
  set("Hour", 0);
  set("Min", 0);
  set("Sec", 0);
  set("UseDST", 0);
  set("TimeSync", 0);
  set("TimeZone", kDefaultTimeZone);
  set("DXResetType", 0);
  set("DXResetHour", L::FDXResetHourDefault);
  set("DXResetMin", L::FDXResetMinDefault);
  set("DelayTimeDX", L::FDelayTimeDXDefault);
  set("Latitude", L::FLatitudeDefault);
  set("Longitude", L::FLongitudeDefault);
  set("UseDST", 1);

  if (pages.Statistics != nullptr) pages.Statistics->SetDefaults();
  if (pages.Stations != nullptr) pages.Stations->SetDefaults();

  // Each phase's consumption and surplus from the measuring input of that
  // phase; no production input.
  for (int phase = 0; phase < kStatPhases; ++phase) {
    // StatConfig holds kStatKinds entries per phase, an input number being phase + 1: for phase 1
    // the entries at kStatKinds, kStatKinds + 1 and kStatKinds + 2 get 2, 2 and 0.
    if (TQVDataItem* item = items.StatConfig[phase * kStatKinds + 0])
      item->SetValueAsInt(phase + 1);
    if (TQVDataItem* item = items.StatConfig[phase * kStatKinds + 1])
      item->SetValueAsInt(phase + 1);
    if (TQVDataItem* item = items.StatConfig[phase * kStatKinds + 2]) item->SetValueAsInt(0);
  }
}

}  // namespace surpio::desk
