/*
 * Reads a target-system view's values from the runtime, one export per getter, under the call
 * protocol of runtime_call.h.
 */
#include "desktop/binding/qv_target_system.h"

namespace surpio::desk {

using detail::CallGet;
using detail::CallText;
using enum TExportId;

// Two runtime calls, one for the length and one for the bytes; empty when the runtime is not
// callable.
std::string TQVTargetSystem::GetName() {
  return CallText<QVTargetSystemGetIQVTargetSystemName>(Handle());
}

// Each numeric getter returns 0 when the library is not fully bound.
std::int32_t TQVTargetSystem::GetTargetInfoRead() {
  return CallGet<QVTargetSystemGetIQVTargetSystemTargetInfoRead, std::int32_t>(Handle());
}

std::int32_t TQVTargetSystem::GetTargetLoggedOn() {
  return CallGet<QVTargetSystemGetIQVTargetSystemTargetLoggedOn, std::int32_t>(Handle());
}

std::int32_t TQVTargetSystem::GetTargetValid() {
  return CallGet<QVTargetSystemGetIQVTargetSystemTargetValid, std::int32_t>(Handle());
}

std::int32_t TQVTargetSystem::GetVerMajorBL() {
  return CallGet<QVTargetSystemGetIQVTargetSystemVerMajorBL, std::int32_t>(Handle());
}

std::int32_t TQVTargetSystem::GetVerMinorBL() {
  return CallGet<QVTargetSystemGetIQVTargetSystemVerMinorBL, std::int32_t>(Handle());
}

}  // namespace surpio::desk
