#pragma once
// TQVTargetSystem: the desktop's wrapper of a runtime view of a project's
// target information. Values are read from the runtime at every call.

#include <cstdint>
#include <string>

#include "desktop/binding/runtime_call.h"

namespace surpio::desk {

class TQVTargetSystem {
 public:
  // Wraps a target-system view (not null), such as TQVProject::GetTargetSystem's.
  explicit TQVTargetSystem(void* handle) : FHandle(handle) {}
  // A new view of no target system.
  explicit TQVTargetSystem(TNewRuntimeObject) : FHandle(kNewRuntimeObject) {}

  [[nodiscard]] void* Handle() const noexcept { return FHandle.Get(); }

  [[nodiscard]] std::string GetName();
  [[nodiscard]] std::int32_t GetTargetInfoRead();
  [[nodiscard]] std::int32_t GetTargetLoggedOn();
  [[nodiscard]] std::int32_t GetTargetValid();
  [[nodiscard]] std::int32_t GetVerMajorBL();
  [[nodiscard]] std::int32_t GetVerMinorBL();

 private:
  detail::TOwnedHandle<TExportId::QVTargetSystemCreate, TExportId::QVTargetSystemDestroy> FHandle;
};

}  // namespace surpio::desk
