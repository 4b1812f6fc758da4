/*
 * Defines the three item tables the mapping table registers: its six entries, the station maps and
 * the external output slots. Each table is a path prefix with a %d index plus one row per field.
 * Each function builds its table once, on the first call, and returns that same reference
 * afterwards.
 */
#include "desktop/pages/ext_mapping_items.h"

#include <array>

namespace surpio::desk {

const TPageItemTable& MapEntryItems() {
  // Rows follow the order of TMapEntryItem, so an enum value indexes its row; only the name row
  // carries the extra numeric fields.
  static constexpr std::array<TPageItemDef, 5> kItems = {{
      {"bStation", "WeavioMap%dSta", 1},
      {"eDeviceType", "WeavioMap%dType", 1},
      {"bSrc", "WeavioMap%dSrc", 1},
      {"bDest", "WeavioMap%dDest", 1},
      {"acSrcName", "WeavioMap%dName", 1, 1, 4, 1, 6},
  }};
  static const TPageItemTable kTable{"../src/weavio.c@asMap[%d].", kItems};
  return kTable;
}

const TPageItemTable& StationMapItems() {
  static constexpr std::array<TPageItemDef, 3> kItems = {{
      {"bStation", "WeavioMaps%dSta", 0},
      {"eDeviceType", "WeavioMaps%dType", 0},
      {"acName", "WeavioMaps%dName", 0, 1, 4, 1, 6},
  }};
  static const TPageItemTable kTable{"../src/weavio.c@asStationMap[%d].", kItems};
  return kTable;
}

const TPageItemTable& ExtOutItems() {
  static constexpr std::array<TPageItemDef, 4> kItems = {{
      {"acDesc", "WeavioOut%dLabel", 0, 1, 4, 1, 16},
      {"lValueToSend", "WeavioOut%dValue", 0},
      {"yFail", "WeavioOut%dFail", 0},
      {"lPing", "WeavioOut%dPing", 0},
  }};
  static const TPageItemTable kTable{"../src/weavio.c@asExtOut[%d].", kItems};
  return kTable;
}

}  // namespace surpio::desk
