#pragma once
// The wrapper behind a project handle (TQVProject), the project class the
// interface creates (TProjectEx), and TProjectView, the link by which the
// views a project hands out (profiles, plug-in lists, target system) find
// out that their project has gone.
//
// Ownership: a project made by QVProjectCreate belongs to its wrapper; one
// added to the group belongs to the group. Destroying the wrapper frees the
// project either way (it is removed from the group first). When the project
// goes first (the group was freed), the wrapper stays a valid handle
// without project.

#include <memory>

#include "runtime/api/handle_registry.h"
#include "runtime/model/project.h"

namespace surpio::runtime {

class TComProfile;
class TQVProject;

class TProjectEx final : public TProject {
 public:
  explicit TProjectEx(TProjectEnvironment* environment) : TProject(environment) {}
  // Tells the wrapper first that its project is gone; the life token expires.
  ~TProjectEx() override;

  [[nodiscard]] TQVProject* Wrapper() const noexcept { return FWrapper; }
  // Expires when the project is destroyed.
  [[nodiscard]] std::weak_ptr<const void> LifeToken() const { return FLife; }

 private:
  friend class TQVProject;
  TQVProject* FWrapper = nullptr;  // not owned
  std::shared_ptr<const int> FLife = std::make_shared<const int>(0);
};

class TQVProject final : public TQVObject {
 public:
  static constexpr TQVFamily kFamily = TQVFamily::Project;

  // Takes project over (not null) and becomes its wrapper.
  explicit TQVProject(std::unique_ptr<TProjectEx> project);
  // Frees the project: removed from its group, which frees it, or freed here.
  ~TQVProject() override;

  // The project; null once it has been destroyed.
  [[nodiscard]] TProjectEx* Project() const noexcept { return FProject; }
  // Hands the project (not yet in a group) to the group that is to own it.
  [[nodiscard]] std::unique_ptr<TProjectEx> ReleaseProject();

 private:
  friend class TProjectEx;

  TProjectEx* FProject = nullptr;
  std::unique_ptr<TProjectEx> FOwnedProject;  // set while no group owns the project
};

// The project of a project handle; fails for a handle that is no live
// project wrapper and for a wrapper whose project is gone.
[[nodiscard]] TProjectEx& ProjectOf(const void* handle);

// A view's link to the project that owns what it views: none for a view of
// nothing; a project for a view of one of its parts, failing once the
// project has been destroyed.
class TProjectView {
 public:
  TProjectView() = default;
  explicit TProjectView(TProjectEx& project)
      : FProject(&project), FLife(project.LifeToken()) {}

  [[nodiscard]] bool HasProject() const noexcept { return FProject != nullptr; }
  // The project; null for a view of nothing. Fails (TExportFailure) once the
  // project has been destroyed.
  [[nodiscard]] TProjectEx* Project() const;
  // profile, a profile of the project; null for a view of nothing or a null
  // profile. Fails like Project() and once the project no longer holds it.
  [[nodiscard]] TComProfile* HeldProfile(TComProfile* profile) const;

 private:
  TProjectEx* FProject = nullptr;  // not owned; read only while FLife holds
  std::weak_ptr<const void> FLife;
};

}  // namespace surpio::runtime
