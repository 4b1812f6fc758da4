#pragma once
// The wrapper behind a plug-in-list handle: a view that joins one of the
// group's four plug-in lists with, for a project's view, the project's
// configurations of that kind (the driver or protocol configurations of a
// profile, or the project's single codec or loader configuration). It owns
// none of them. A project's view fails every export once its project has
// gone or the profile it was made from has.

#include <string>

#include "runtime/api/handle_registry.h"
#include "runtime/api/qv_project.h"

namespace surpio::plugin_host {
class TPlugin;
}

namespace surpio::runtime {

class TComProfile;
class TPluginConfig;
class TPluginConfigs;
class TPluginList;

class TQVPluginList final : public TQVObject {
 public:
  static constexpr TQVFamily kFamily = TQVFamily::PluginList;

  // Which configuration list of a profile a view joins.
  enum class TProfileConfigs { Drivers, Protocols };

  // A view of nothing.
  TQVPluginList() : TQVObject(kFamily) {}
  // A view of list alone (the group's view); list may be null.
  explicit TQVPluginList(TPluginList* list) : TQVObject(kFamily), FList(list) {}
  // A view of list with the chosen configurations of profile (may be null:
  // none) of project.
  TQVPluginList(TPluginList* list, TProjectEx& project, TComProfile* profile,
                TProfileConfigs configs);
  // A view of list with one configuration of project (its codec or loader
  // configuration, a member of the project).
  TQVPluginList(TPluginList* list, TProjectEx& project, TPluginConfig& config);

  // Null for a view without list. Fail, like the two below, once the
  // project or profile of a project's view has gone.
  [[nodiscard]] TPluginList* List() const;
  // The configuration list joined; null when none.
  [[nodiscard]] TPluginConfigs* Configs() const;
  // The single configuration joined; null when none.
  [[nodiscard]] TPluginConfig* Single() const;

  // The plug-in at index; null for a view without list or an invalid index.
  [[nodiscard]] plugin_host::TPlugin* PluginAt(int index) const;
  // The view's configuration of plugin: the entry of the configuration list
  // whose id equals the plug-in's identifier, or the single configuration
  // when its id does (letter case ignored both ways); null otherwise.
  [[nodiscard]] TPluginConfig* ConfigOf(const plugin_host::TPlugin& plugin) const;

 private:
  void CheckProject() const;

  TPluginList* FList = nullptr;  // the group's; not owned
  TProjectView FProject;
  TComProfile* FProfile = nullptr;  // not owned
  TProfileConfigs FProfileConfigs = TProfileConfigs::Drivers;
  TPluginConfig* FSingle = nullptr;  // a member of the project; not owned
};

}  // namespace surpio::runtime
