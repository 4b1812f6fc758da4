/*
 * Builds the profile view and reaches its profile only through the project view, which fails once
 * the project no longer holds it.
 */
#include "runtime/api/qv_com_profile.h"

namespace surpio::runtime {

TQVComProfile::TQVComProfile(TProjectEx& project, TComProfile* profile)
    : TQVObject(kFamily), FProject(project), FProfile(profile) {}

TComProfile* TQVComProfile::Profile() const { return FProject.HeldProfile(FProfile); }

}  // namespace surpio::runtime
