#pragma once
// The external stations page's items (TFrmExt), in registration order: the
// network's own items, six stations, the new-station announcement and the
// store request. Plain data, no Qt.

#include <cstdint>
#include <span>

#include "desktop/pages/page_item_table.h"

namespace surpio::desk {

enum class TExtGlobalItem { eMode, eNewMode, bIncompatibleStation, kCount };

// A station's items; the first nine are the station table's columns 0 to 8.
enum class TExtStationItem {
  eType,
  abMAC,
  acLabel,
  acConfigName,
  lSN,
  uIp,
  bLQIPercent,
  lStatSentCount,
  lPing,
  lAliveTimer,
  lParamsChangeTimer,
  kCount
};

enum class TExtNewItem {
  eNewStationType,
  abNewStationMAC,
  acNewStationName,
  acNewStationConfigName,
  lNewStationSN,
  acNewStationVersion,
  uNewStationIP,
  eNewStationResponse,
  bIgnoredStationCount,
  bIgnoredStationReset,
  kCount
};

inline constexpr int kExtStations = 6;

// Titles have no %d ("WeavioMode").
[[nodiscard]] const TPageItemTable& ExtGlobalItems();
// Symbol %d: station 0 to 5; title %d: station 1 to 6.
[[nodiscard]] const TPageItemTable& ExtStationItems();
[[nodiscard]] const TPageItemTable& ExtNewStationItems();
// The store request (one item, a one-bit field).
[[nodiscard]] const TPageItemTable& ExtStoreItems();

}  // namespace surpio::desk
