#pragma once
// The device settings' default values: set on the items (the runtime reports
// them back, so the controls show them through the item routing) and asked
// of every device page that exists. The window runs it at its first idle
// moment and for the reset-to-defaults action. GUI thread only.

namespace surpio::desk {

class TMainItems;
class TPageSlots;

// The time zone a device starts with: UTC+01:00, the position of that zone in
// the list from UTC-12:00 one an hour.
inline constexpr int kDefaultTimeZone = 13;

// Items that the firmware does not define are skipped, and so are empty
// page slots.
void SetDefaultValues(const TMainItems& items, const TPageSlots& pages);

}  // namespace surpio::desk
