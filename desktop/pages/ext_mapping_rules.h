#pragma once
// What a mapping entry means, worked out from plain values: where its
// destination lands among the controller's points, which way its data
// flows, and the names the mapping table shows. No Qt, no items.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::desk {

// Device types of entries and station maps.
enum class TDeviceType : std::int32_t {
  Unspecified = 0,
  Memory = 1,
  Output = 2,
  BinaryInput = 3,
  Temperature = 4,
  Power = 5
};

// A destination resolved into the controller's point type and 0-based index.
struct TResolvedDest {
  std::int32_t Type = 0;
  std::int32_t Index = 0;
  friend bool operator==(const TResolvedDest&, const TResolvedDest&) = default;
};

enum class TMapArrow { None, ToStation, FromStation };

// One station map as the device reports it.
struct TStationMap {
  std::int32_t Station = 0;
  std::int32_t Type = 0;
  std::string Name;
};

// The controller's own devices of a type: 6 outputs, none of the others.
[[nodiscard]] std::int32_t DestinationCount(std::int32_t type);
// Memory numbers 1 to 6 land on outputs 0 to 5 and higher ones on power;
// output numbers 1 to 6 on outputs 0 to 5; any number of a type without
// own devices on memory. Type or number below 1: (0, 0).
[[nodiscard]] TResolvedDest ResolveDestination(std::int32_t type, std::int32_t dest);
// The external output slot (6 to 11) whose values the entry shows; -1 when
// the destination is no output.
[[nodiscard]] std::int32_t ResolvedOutputSlot(const TResolvedDest& resolved);
// Toward the station for a resolved output; from the station when the
// resolved type or the entry's own type is a binary input, temperature or
// power; else none.
[[nodiscard]] TMapArrow MappingArrow(std::int32_t entryType, const TResolvedDest& resolved);
// "←", "→" or empty.
[[nodiscard]] std::string ArrowText(TMapArrow arrow);

// The controller point's name of destination dest of type; noneText for a
// type without points.
[[nodiscard]] std::string DestinationName(std::int32_t type, std::int32_t dest,
                                          std::string_view noneText);
// Names of the devices of station and type, in map order.
[[nodiscard]] std::vector<std::string> SourceChoices(std::span<const TStationMap> maps,
                                                     std::int32_t station, std::int32_t type);
// The source-th (from 1) device of station and type; empty when none.
[[nodiscard]] std::string SourceDeviceName(std::span<const TStationMap> maps, std::int32_t station,
                                           std::int32_t type, std::int32_t source);
// The source column: the map's name, else the stored name, else "Dev" and
// the number; noneText for source 0.
[[nodiscard]] std::string SourceCellText(const std::string& mapName, const std::string& storedName,
                                         std::int32_t source, std::string_view noneText);
// "Station 2 (Garage)": word, number and label through one "%s %d (%s)".
[[nodiscard]] std::string StationText(std::string_view word, std::int32_t station,
                                      std::string_view label);
// "75 %" for 755 per mille.
[[nodiscard]] std::string PerMilleText(std::int64_t perMille);

// Grid rows (header included) for the entries in use: the larger of the
// rows added by hand and the header plus every entry up to the last one in
// use.
[[nodiscard]] std::int32_t MappingRowCount(std::int32_t addedRows, std::span<const bool> inUse);

}  // namespace surpio::desk
