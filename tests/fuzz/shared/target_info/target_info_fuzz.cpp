// A target-information record as a device answers the info command: any
// bytes parse without throwing, and what parsed writes out again.

#include <cstddef>
#include <cstdint>
#include <span>

#include "shared/target_info/target_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  surpio::shared::TTargetSystem target;
  target.Parse(std::span(data, size));
  (void)target.DdpFileName();
  (void)target.HasDebugInfo();
  if (target.TargetInfoRead) {
    surpio::shared::TTargetSystem again;
    again.Parse(target.WriteRecord());
  }
  return 0;
}
