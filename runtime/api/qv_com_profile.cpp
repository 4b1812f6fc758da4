#include "runtime/api/qv_com_profile.h"

#include "runtime/api/export_guard.h"
#include "runtime/model/com_profile.h"

namespace surpio::runtime {

TQVComProfile::TQVComProfile(TProjectEx& project, TComProfile* profile)
    : TQVObject(kFamily), FProject(project), FProfile(profile) {}

TComProfile* TQVComProfile::Profile() const {
  TProjectEx* project = FProject.Project();
  if (project == nullptr || FProfile == nullptr) return nullptr;
  Require(project->ComProfiles().IndexOf(FProfile) >= 0, "the profile of this view has gone");
  return FProfile;
}

}  // namespace surpio::runtime
