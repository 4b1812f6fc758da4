#pragma once
// Whether the device that answered on the port is one this program works
// with, from the target information the runtime read. No Qt.

#include <cstdint>
#include <string_view>

namespace surpio::desk {

enum class TTargetKind : std::uint8_t {
  Incompatible,  // not valid, not logged on, or another device
  Tesk,          // a Surpio Tesk running its firmware
  Bootloader,    // a Surpio Tesk in its boot loader
};

// The boot loader names itself either way, depending on its version.
[[nodiscard]] bool IsBootloaderName(std::string_view name) noexcept;

// valid and loggedOn are the runtime's flags (1 = yes).
[[nodiscard]] TTargetKind JudgeTarget(std::int32_t valid, std::int32_t loggedOn,
                                      std::string_view name) noexcept;

}  // namespace surpio::desk
