/*
 * Links a project, its handle wrapper and the views of its parts in both directions: the project
 * points at its wrapper, the wrapper at the project, and each view holds a weak life token.
 * Whichever side is destroyed first clears the other's pointer, and views test the token before
 * touching the project.
 */
#include "runtime/api/qv_project.h"

#include "runtime/api/export_guard.h"
#include "runtime/model/base_object_list.h"
#include "runtime/model/com_profile.h"

namespace surpio::runtime {

// The wrapper loses its pointer before the token expires, so neither a wrapper nor a view reaches
// the project while it is torn down.
TProjectEx::~TProjectEx() {
  if (FWrapper != nullptr) {
    FWrapper->FProject = nullptr;
    FWrapper = nullptr;
  }
  FLife.reset();
}

TQVProject::TQVProject(std::unique_ptr<TProjectEx> project)
    : TQVObject(kFamily), FProject(project.get()), FOwnedProject(std::move(project)) {
  Require(FProject != nullptr, "a project wrapper needs a project");
  FProject->FWrapper = this;
}

TQVProject::~TQVProject() {
  // Kept in a local because freeing the project, here or in the group, nulls FProject through
  // ~TProjectEx.
  TProjectEx* project = FProject;
  if (project == nullptr) return;
  if (FOwnedProject) {
    FOwnedProject.reset();
  } else if (auto* group = dynamic_cast<TBaseObjectList<TProject>*>(project->Group())) {
    try {
      group->Remove(project);
    } catch (...) {
      // FIXME: a handler that throws while the project leaves leaves it in
      // the group; it goes with the group then.
    }
  }
  // Still set only when the project was not freed above.
  if (FProject != nullptr) {
    FProject->FWrapper = nullptr;
    FProject = nullptr;
  }
}

std::unique_ptr<TProjectEx> TQVProject::ReleaseProject() {
  // A second call fails; afterwards the destructor takes the group path.
  Require(FOwnedProject != nullptr, "the project belongs to a group already");
  return std::move(FOwnedProject);
}

TProjectEx& ProjectOf(const void* handle) {
  const TQVProject* wrapper = FindHandle<TQVProject>(handle);
  Require(wrapper != nullptr, "not a project handle");
  Require(wrapper->Project() != nullptr, "the project has gone");
  return *wrapper->Project();
}

TProjectEx* TProjectView::Project() const {
  if (FProject == nullptr) return nullptr;
  // FProject is never read before this check; an expired token means the project is already
  // destroyed.
  Require(!FLife.expired(), "the project of this view has gone");
  return FProject;
}

TComProfile* TProjectView::HeldProfile(TComProfile* profile) const {
  TProjectEx* project = Project();
  if (project == nullptr || profile == nullptr) return nullptr;
  // Profiles are matched by address in the project's list, so one deleted from the project fails
  // even though this pointer is still held.
  Require(project->ComProfiles().IndexOf(profile) >= 0, "the profile of this view has gone");
  return profile;
}

}  // namespace surpio::runtime
