#pragma once
// TQVComProfile: the desktop's wrapper of a runtime view of one communication
// profile. Destroying it drops the view; the profile stays with its project.

#include <cstdint>

#include "desktop/binding/runtime_call.h"

namespace surpio::desk {

class TQVComProfile {
 public:
  // Wraps a profile view (not null), such as TQVProject::GetCurrentProfile's.
  explicit TQVComProfile(void* handle) : FHandle(handle) {}
  // A new view of no profile.
  explicit TQVComProfile(TNewRuntimeObject) : FHandle(kNewRuntimeObject) {}

  [[nodiscard]] void* Handle() const noexcept { return FHandle.Get(); }

  void SetDataFillIn(std::int32_t bytes);
  void SetMaxCollectionSize(std::int32_t bytes);
  void SetReadTargetInfo(std::int32_t read);

 private:
  detail::TOwnedHandle<TExportId::QVComProfileCreate, TExportId::QVComProfileDestroy> FHandle;
};

}  // namespace surpio::desk
