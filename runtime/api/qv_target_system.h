#pragma once
// The wrapper behind a target-system handle: a read-only view of a project's
// target information, or of none (QVTargetSystemCreate). It reads the
// project's record afresh on every call and fails once the project has gone.

#include "runtime/api/handle_registry.h"
#include "runtime/api/qv_project.h"

namespace surpio::shared {
class TTargetSystem;
}

namespace surpio::runtime {

class TQVTargetSystem final : public TQVObject {
 public:
  static constexpr TQVFamily kFamily = TQVFamily::TargetSystem;

  // A view of none.
  TQVTargetSystem() : TQVObject(kFamily) {}
  // A view of project's target information.
  explicit TQVTargetSystem(TProjectEx& project) : TQVObject(kFamily), FProject(project) {}

  // The record; null for a view of none; fails once the project has gone.
  [[nodiscard]] const shared::TTargetSystem* Target() const;

 private:
  TProjectView FProject;
};

}  // namespace surpio::runtime
