/*
 * Converts a schedule's 16-bit flags word to and from the fields its controls show, and formats
 * stored minutes as hours and minutes.
 */
#include "desktop/pages/schedule_rules.h"

#include <algorithm>

#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

constexpr std::uint32_t kModeMask = 0x000F;
constexpr std::uint32_t kLowTariffBit = 1U << 4;
constexpr std::uint32_t kEnergyBit = 1U << 5;
constexpr int kFirstDayBit = 8;
// Bits 6, 7 and 15: no control shows them.
constexpr std::uint32_t kUnshownMask = (1U << 6) | (1U << 7) | (1U << 15);

}  // namespace

TScheduleFlags DecodeScheduleFlags(std::uint32_t word) noexcept {
  TScheduleFlags flags;
  // A raw mode above 2 shows as enforced: word 0x0007 gives Mode 2.
  flags.Mode = std::min<std::int32_t>(static_cast<std::int32_t>(word & kModeMask), kModeEnforced);
  flags.LowTariff = (word & kLowTariffBit) != 0;
  flags.EnergyLimit = (word & kEnergyBit) != 0;
  // Day d reads bit 8 + d, so Sunday (d 6) is bit 14.
  for (int day = 0; day < 7; ++day) flags.Days[day] = (word >> (kFirstDayBit + day) & 1U) != 0;
  return flags;
}

std::uint16_t EncodeScheduleFlags(const TScheduleFlags& flags, std::uint32_t received) noexcept {
  const std::int32_t shownMode = std::clamp(flags.Mode, kModeUnused, kModeEnforced);
  // Example: a received raw mode 5 decodes to 2. If the combo still shows 2, the 5 is written
  // back; a pick of 1 writes 1.
  const bool modeKept = DecodeScheduleFlags(received).Mode == shownMode;
  std::uint32_t word = modeKept ? received & kModeMask : static_cast<std::uint32_t>(shownMode);
  word |= received & kUnshownMask;
  if (flags.LowTariff) word |= kLowTariffBit;
  if (flags.EnergyLimit) word |= kEnergyBit;
  for (int day = 0; day < 7; ++day)
    if (flags.Days[day]) word |= 1U << (kFirstDayBit + day);
  return static_cast<std::uint16_t>(word);
}

std::string ScheduleTimeText(std::int64_t minutes) {
  const bool negative = minutes < 0;
  // Through unsigned, so the lowest value negates too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(minutes) : static_cast<std::uint64_t>(minutes);
  // A magnitude of 125 gives 2 hours and 5 minutes, shown as 2:05.
  return shared::PascalFormat("%s%d:%.2d", negative ? "-" : "",
                              static_cast<std::int64_t>(magnitude / 60),
                              static_cast<std::int64_t>(magnitude % 60));
}

}  // namespace surpio::desk
