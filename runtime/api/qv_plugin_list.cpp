/*
 * A plug-in list view reaches the shared list and either a profile's driver or protocol
 * configurations or one single configuration; List, Configs and Single first check that the
 * project still holds the view's profile, so a view outlived by its project or profile fails its
 * exports.
 */
#include "runtime/api/qv_plugin_list.h"

#include "runtime/api/export_guard.h"
#include "runtime/kernel/plugin_list.h"
#include "runtime/model/com_profile.h"
#include "runtime/model/plugin_config.h"
#include "shared/base/ascii_case.h"
#include "shared/base/item_id.h"
#include "shared/plugin_host/plugin.h"

namespace surpio::runtime {

TQVPluginList::TQVPluginList(TPluginList* list, TProjectEx& project, TComProfile* profile,
                             TProfileConfigs configs)
    : TQVObject(kFamily), FList(list), FProject(project), FProfile(profile), FProfileConfigs(configs) {}

TQVPluginList::TQVPluginList(TPluginList* list, TProjectEx& project, TPluginConfig& config)
    : TQVObject(kFamily), FList(list), FProject(project), FSingle(&config) {}

// Only the check matters: HeldProfile fails when the project has gone or no longer holds FProfile,
// and its result is dropped.
void TQVPluginList::CheckProject() const { static_cast<void>(FProject.HeldProfile(FProfile)); }

TPluginList* TQVPluginList::List() const {
  CheckProject();
  return FList;
}

TPluginConfigs* TQVPluginList::Configs() const {
  CheckProject();
  if (FProfile == nullptr) return nullptr;
  // Any kind other than Drivers gives the protocol configurations.
  return FProfileConfigs == TProfileConfigs::Drivers ? &FProfile->Drivers() : &FProfile->Protocols();
}

TPluginConfig* TQVPluginList::Single() const {
  CheckProject();
  return FSingle;
}

plugin_host::TPlugin* TQVPluginList::PluginAt(int index) const {
  const TPluginList* list = List();
  if (list == nullptr || index < 0 || index >= list->Count()) return nullptr;
  return (*list)[index].Plugin();
}

TPluginConfig* TQVPluginList::ConfigOf(const plugin_host::TPlugin& plugin) const {
  // Configurations keep the identifier in their own form (lower case).
  const std::string& id = plugin.GetCachedId();
  if (id.empty()) return nullptr;
  if (TPluginConfigs* configs = Configs()) {
    // ToItemId puts the identifier in the configurations' form before the lookup; a single
    // configuration is compared ignoring ASCII case.
    const int index = configs->IndexOfId(shared::ToItemId(id));
    return index >= 0 ? &(*configs)[index] : nullptr;
  }
  if (TPluginConfig* single = Single()) {
    return shared::SameTextIgnoreAsciiCase(single->Id(), shared::ToItemId(id)) ? single : nullptr;
  }
  return nullptr;
}

}  // namespace surpio::runtime
