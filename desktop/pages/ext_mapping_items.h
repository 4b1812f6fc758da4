#pragma once
// The device mapping table's items: the six mapping entries, the 48 station
// maps in which the device reports each station's devices, and the remote
// outputs 7 to 12 (external output slots 6 to 11) the entries drive. Plain
// data, no Qt.

#include <cstdint>

#include "desktop/pages/page_item_table.h"

namespace surpio::desk {

inline constexpr std::int32_t kMapEntries = 6;
inline constexpr std::int32_t kStationMaps = 48;
// External output slots 6 to 11 are the remote outputs 7 to 12.
inline constexpr std::int32_t kExtOutFirst = 6;
inline constexpr std::int32_t kExtOutputs = 6;

// Entry e: title with e + 1, symbol with e, in registration order.
enum class TMapEntryItem { bStation, eDeviceType, bSrc, bDest, acSrcName };
// Station map m: title with m + 1, symbol with m.
enum class TStationMapItem { bStation, eDeviceType, acName };
// External output slot k: title and symbol with k.
enum class TExtOutItem { acDesc, lValueToSend, yFail, lPing };

[[nodiscard]] const TPageItemTable& MapEntryItems();
[[nodiscard]] const TPageItemTable& StationMapItems();
[[nodiscard]] const TPageItemTable& ExtOutItems();

}  // namespace surpio::desk
