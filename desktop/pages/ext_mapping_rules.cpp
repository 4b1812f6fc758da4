/*
 * Pure functions that turn an entry's plain values into what the mapping grid shows.
 * ResolveDestination maps a 1-based destination number onto a controller point type and a 0-based
 * index. ResolvedOutputSlot and MappingArrow then read that result. The remaining functions build
 * cell texts from station maps, names and counts.
 */
#include "desktop/pages/ext_mapping_rules.h"

#include <algorithm>

#include "desktop/shell/items/legacy.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

std::int32_t DestinationCount(std::int32_t type) {
  return type == static_cast<std::int32_t>(TDeviceType::Output) ? 6 : 0;
}

TResolvedDest ResolveDestination(std::int32_t type, std::int32_t dest) {
  // A memory number walks through the types in order, subtracting each type's own device count,
  // and stops at Power. Memory 3: n=2, Memory has 0 so the walk moves to Output (6), and 2<6 gives
  // {Output, 2}. Memory 8: n=7 passes Output (7-6=1) and the types with 0 devices, stopping at
  // {Power, 1}. Other types: output 8 gives {Memory, 1}, and binary input 2 gives {Memory, 1}
  // since its count is 0.
  if (type < 1 || dest < 1) return {};
  std::int32_t n = dest - 1;
  std::int32_t count = DestinationCount(type);
  constexpr auto kMemory = static_cast<std::int32_t>(TDeviceType::Memory);
  constexpr auto kPower = static_cast<std::int32_t>(TDeviceType::Power);
  if (type == kMemory) {
    // Memory numbers run on through the types that have own devices.
    while (n >= count && type < kPower) {
      n -= count;
      ++type;
      count = DestinationCount(type);
    }
    return {type, n};
  }
  if (n >= count) return {kMemory, n - count};
  return {type, n};
}

// Output index 0 to 5 becomes slot 6 to 11. For example, index 2 is slot 8, which lines up with
// kExtOutFirst.
std::int32_t ResolvedOutputSlot(const TResolvedDest& resolved) {
  if (resolved.Type != static_cast<std::int32_t>(TDeviceType::Output)) return -1;
  if (resolved.Index < 0 || resolved.Index >= 6) return -1;
  return resolved.Index + 6;
}

TMapArrow MappingArrow(std::int32_t entryType, const TResolvedDest& resolved) {
  // The output test comes first, so an entry of type Temperature that resolves to an output still
  // points toward the station.
  if (resolved.Type == static_cast<std::int32_t>(TDeviceType::Output)) return TMapArrow::ToStation;
  const auto fromStation = [](std::int32_t type) {
    return type == static_cast<std::int32_t>(TDeviceType::BinaryInput) ||
           type == static_cast<std::int32_t>(TDeviceType::Temperature) ||
           type == static_cast<std::int32_t>(TDeviceType::Power);
  };
  if (fromStation(resolved.Type) || fromStation(entryType)) return TMapArrow::FromStation;
  return TMapArrow::None;
}

std::string ArrowText(TMapArrow arrow) {
  switch (arrow) {
    case TMapArrow::ToStation:
      return "\u2190";
    case TMapArrow::FromStation:
      return "\u2192";
    case TMapArrow::None:
      break;
  }
  return {};
}

// dest is passed on with a fixed per-type offset. Unspecified, or any value outside the enum,
// falls through to noneText.
std::string DestinationName(std::int32_t type, std::int32_t dest, std::string_view noneText) {
  switch (static_cast<TDeviceType>(type)) {
    case TDeviceType::Memory:
      return TLegacy::MemoryName(dest);
    case TDeviceType::Output:
      return TLegacy::OutputName(dest + 6);
    case TDeviceType::BinaryInput:
      return TLegacy::BinaryInputName(dest + 2);
    case TDeviceType::Temperature:
      return TLegacy::TemperatureName(dest);
    case TDeviceType::Power:
      return TLegacy::PowerInputName(dest + 4);
    case TDeviceType::Unspecified:
      break;
  }
  return std::string(noneText);
}

std::vector<std::string> SourceChoices(std::span<const TStationMap> maps, std::int32_t station,
                                       std::int32_t type) {
  std::vector<std::string> names;
  for (const TStationMap& map : maps)
    if (map.Station == station && map.Type == type) names.push_back(map.Name);
  return names;
}

// source counts only maps matching both station and type. For example, source 2 is the second such
// map, however many others lie between. A source below 1, or one past the matches, gives empty.
std::string SourceDeviceName(std::span<const TStationMap> maps, std::int32_t station,
                             std::int32_t type, std::int32_t source) {
  if (source < 1) return {};
  std::int32_t seen = 0;
  for (const TStationMap& map : maps) {
    if (map.Station != station || map.Type != type) continue;
    if (++seen == source) return map.Name;
  }
  return {};
}

std::string SourceCellText(const std::string& mapName, const std::string& storedName,
                           std::int32_t source, std::string_view noneText) {
  if (source <= 0) return std::string(noneText);
  if (!mapName.empty()) return mapName;
  if (!storedName.empty()) return storedName;
  return shared::PascalFormat("Dev%d", source);
}

std::string StationText(std::string_view word, std::int32_t station, std::string_view label) {
  return shared::PascalFormat("%s %d (%s)", std::string(word), station, std::string(label));
}

// Integer division truncates: 755 becomes "75 %", and -5 becomes "0 %". The doubled percent sign
// yields one literal percent.
std::string PerMilleText(std::int64_t perMille) {
  return shared::PascalFormat("%d %%", perMille / 10);
}

// last stays 0 when nothing is in use, so the result is never below 2 (header plus the first
// entry). If entry 3 is the last one in use, the result is 5 rows; with 6 added rows it becomes 6.
std::int32_t MappingRowCount(std::int32_t addedRows, std::span<const bool> inUse) {
  std::int32_t last = 0;
  for (std::size_t e = 0; e < inUse.size(); ++e)
    if (inUse[e]) last = static_cast<std::int32_t>(e);
  return std::max(addedRows, last + 2);
}

}  // namespace surpio::desk
