#pragma once
// The rules of a time schedule that need no control: its flags word and its
// "h:nn" times. No Qt.

#include <array>
#include <cstdint>
#include <string>

namespace surpio::desk {

// Schedule modes; the device may hold others (bits 0 to 3), shown as the
// nearest of these.
inline constexpr std::int32_t kModeUnused = 0;
inline constexpr std::int32_t kModeRestricted = 1;
inline constexpr std::int32_t kModeEnforced = 2;

// What the controls of a schedule row show of its flags word.
struct TScheduleFlags {
  std::int32_t Mode = kModeUnused;  // shown mode, 0 .. 2
  bool LowTariff = false;           // bit 4
  bool EnergyLimit = false;         // bit 5
  std::array<bool, 7> Days{};       // bits 8 .. 14, Monday first

  [[nodiscard]] bool operator==(const TScheduleFlags&) const = default;
};

// The controls' view of a word: the mode clamped to 0 .. 2.
[[nodiscard]] TScheduleFlags DecodeScheduleFlags(std::uint32_t word) noexcept;
// The word to store for the controls. received is the word the row last
// showed: its bits that no control shows (6, 7, 15) are kept, and so is its
// raw mode while the shown mode is still the one it gave, so a mode this
// program does not know survives a write unless the user picks another.
[[nodiscard]] std::uint16_t EncodeScheduleFlags(const TScheduleFlags& flags,
                                                std::uint32_t received) noexcept;

inline constexpr std::int64_t kMinutesPerDay = 24 * 60;

// Whether the minutes are a time of day (0 .. 1439).
[[nodiscard]] constexpr bool IsTimeOfDay(std::int64_t minutes) noexcept {
  return minutes >= 0 && minutes < kMinutesPerDay;
}
// Minutes as "h:nn", beyond a day too (1500 gives "25:00"), so a stored
// value is shown as it is; a negative value keeps its sign ("-0:05").
[[nodiscard]] std::string ScheduleTimeText(std::int64_t minutes);

}  // namespace surpio::desk
