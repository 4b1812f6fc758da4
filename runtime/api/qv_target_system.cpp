/*
 * Reads a project's target record through a view that fails once the project has gone.
 */
#include "runtime/api/qv_target_system.h"

namespace surpio::runtime {

const shared::TTargetSystem* TQVTargetSystem::Target() const {
  TProjectEx* project = FProject.Project();
  return project != nullptr ? &project->TargetSystem() : nullptr;
}

}  // namespace surpio::runtime
