/*
 * Classifies the answering device from the runtime's flags and its reported name, checking the
 * flags first so a device not logged on is incompatible whatever its name.
 */
#include "desktop/shell/items/target_check.h"

namespace surpio::desk {

bool IsBootloaderName(std::string_view name) noexcept {
  return name == "STK bootloader" || name == "STK Bootloader";
}

TTargetKind JudgeTarget(std::int32_t valid, std::int32_t loggedOn, std::string_view name) noexcept {
  if (valid != 1 || loggedOn != 1) return TTargetKind::Incompatible;
  if (name.starts_with("Surpio Tesk")) return TTargetKind::Tesk;
  if (IsBootloaderName(name)) return TTargetKind::Bootloader;
  return TTargetKind::Incompatible;
}

}  // namespace surpio::desk
