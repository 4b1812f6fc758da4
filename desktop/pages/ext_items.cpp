/*
 * Defines the four item tables of the external stations page. Each pairs a symbol prefix with a
 * fixed list of item definitions. Each function builds its table on the first call and returns
 * that same instance afterwards.
 */
#include "desktop/pages/ext_items.h"

#include <array>

namespace surpio::desk {

namespace {
// kParam and kValue fill each definition's usage field. kText appears only in the definitions of
// the string members, those whose symbols start with "ac".
constexpr std::int32_t kParam = 1;
constexpr std::int32_t kValue = 0;
constexpr std::int32_t kText = 4;
}  // namespace

// Shares the sExt prefix with the new-station table. The three definitions follow TExtGlobalItem's
// order.
const TPageItemTable& ExtGlobalItems() {
  static constexpr std::array<TPageItemDef, 3> kItems = {{
      {"eMode", "WeavioMode", kValue},
      {"eNewMode", "WeavioNewMode", kParam},
      {"bIncompatibleStation", "WeavioIncompatible", kValue},
  }};
  // A function-local static, so the table is built once, on first use, and every caller gets the
  // same object.
  static const TPageItemTable kTable{"../src/weavio.c@sExt.", kItems};
  return kTable;
}

const TPageItemTable& ExtStationItems() {
  // The eleven definitions follow TExtStationItem's order. Each of the six stations registers this
  // one table, filling the prefix's %d with its index.
  static constexpr std::array<TPageItemDef, 11> kItems = {{
      {"eType", "WeavioSta%dType", kParam},
      {"abMAC", "WeavioSta%dMAC", kParam, 1, 0, 1, 8, 1},
      {"acLabel", "WeavioSta%dName", kParam, 1, kText, 1, 16},
      {"acConfigName", "WeavioSta%dConfigName", kValue, 1, kText, 1, 16},
      {"lSN", "WeavioSta%dSN", kValue, 1, 0, 1, 1, 5},
      {"uIp.abByte", "WeavioSta%dIP", kValue, 1, 0, 1, 4, 1},
      {"bLQIPercent", "WeavioSta%dLQI", kValue},
      {"lStatSentCount", "WeavioSta%dMsg", kValue},
      {"lPing", "WeavioSta%dPing", kValue},
      {"lAliveTimer", "WeavioSta%dAlive", kValue},
      {"lParamsChangeTimer", "WeavioSta%dTimeout", kValue},
  }};
  static const TPageItemTable kTable{"../src/weavio.c@asStation[%d].", kItems};
  return kTable;
}

const TPageItemTable& ExtNewStationItems() {
  // The ten definitions follow TExtNewItem's order.
  static constexpr std::array<TPageItemDef, 10> kItems = {{
      {"eNewStationType", "WeavioNewType", kValue},
      {"abNewStationMAC", "WeavioNewMAC", kValue, 1, 0, 1, 8, 1},
      {"acNewStationName", "WeavioNewName", kValue, 1, kText, 1, 16},
      {"acNewStationConfigName", "WeavioNewConfigName", kValue, 1, kText, 1, 16},
      {"lNewStationSN", "WeavioNewSN", kValue, 1, 0, 1, 1, 5},
      {"acNewStationVersion", "WeavioNewVersion", kValue, 1, kText, 1, 16},
      {"uNewStationIP.abByte", "WeavioNewIP", kValue, 1, 0, 1, 4, 1},
      {"eNewStationResponse", "WeavioNewResponse", kParam},
      {"bIgnoredStationCount", "WeavioNewIgnoredCount", kValue},
      {"bIgnoredStationReset", "WeavioNewIgnoredReset", kParam},
  }};
  static const TPageItemTable kTable{"../src/weavio.c@sExt.", kItems};
  return kTable;
}

const TPageItemTable& ExtStoreItems() {
  static constexpr std::array<TPageItemDef, 1> kItems = {{
      {"sExtCtrl.bEEWrite:1", "WeavioEEWrite", kValue},
  }};
  // The prefix stops at "@", so the one symbol carries its full path, including the ":1" bit-field
  // suffix.
  static const TPageItemTable kTable{"../src/weavio.c@", kItems};
  return kTable;
}

}  // namespace surpio::desk
