#pragma once
// The window's one-off device commands: setting the device clock to the
// PC's and clearing the device's error list. Each item is written at once
// through the gateway; what completes goes to owner. GUI thread only.

#include <cstdint>

namespace surpio::desk {

class TCommandGateway;
class TCommandOwner;
class TMainItems;

struct TClockParts {
  std::int32_t Day = 1;
  std::int32_t Month = 1;
  std::int32_t Year = 2000;
  std::int32_t Hour = 0;
  std::int32_t Min = 0;
  std::int32_t Sec = 0;
};

// The PC's local date and time now.
[[nodiscard]] TClockParts LocalClockNow();

// "SetDay" .. "SetSec" get the parts, then "TimeSync" 1. These are
// parameters: each is made a shown value for its write and a parameter
// again afterwards, also when the write throws (the error passes on and
// the items after it are not written). An item not defined is skipped.
void SyncDeviceClock(const TMainItems& items, TCommandGateway& gateway, TCommandOwner& owner,
                     const TClockParts& now);

// "ClearErrorLog" 1; false when nothing was queued.
bool ClearDeviceErrorLog(const TMainItems& items, TCommandGateway& gateway, TCommandOwner& owner);

}  // namespace surpio::desk
