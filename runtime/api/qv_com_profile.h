#pragma once
// The wrapper behind a communication-profile handle: a view of one profile
// of a project, or of none (QVComProfileCreate). It never owns the profile.
// The profile can go while the view lives (its project destroyed, or the
// project's profiles replaced by the communication thread's copies); the
// view then fails every export instead of reaching freed memory.

#include "runtime/api/handle_registry.h"
#include "runtime/api/qv_project.h"

namespace surpio::runtime {

class TComProfile;

class TQVComProfile final : public TQVObject {
 public:
  static constexpr TQVFamily kFamily = TQVFamily::ComProfile;

  // A view of no profile.
  TQVComProfile() : TQVObject(kFamily) {}
  // A view of profile (may be null: none) of project.
  TQVComProfile(TProjectEx& project, TComProfile* profile);

  // The profile; null for a view of none. Fails when the project has gone
  // or no longer holds the profile.
  [[nodiscard]] TComProfile* Profile() const;

 private:
  TProjectView FProject;
  TComProfile* FProfile = nullptr;  // not owned
};

}  // namespace surpio::runtime
