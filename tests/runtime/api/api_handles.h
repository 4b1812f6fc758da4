#pragma once
// Live and stale handles of the families for the interface tests: a group
// view, a project of no group and without a thread, its views, a list with
// an item, and a plug-in list view of a list of the test's own. Stale
// handles are wrappers whose object has gone (a group view has none).

#include <map>
#include <memory>
#include <vector>

#include "runtime/api/handle_registry.h"
#include "runtime/api/qv_com_profile.h"
#include "runtime/api/qv_data_item.h"
#include "runtime/api/qv_data_item_list.h"
#include "runtime/api/qv_plugin_list.h"
#include "runtime/api/qv_project.h"
#include "runtime/api/qv_project_group.h"
#include "runtime/api/qv_target_system.h"
#include "runtime/kernel/plugin_list.h"
#include "shared/plugin_host/plugin_driver.h"

namespace surpio::runtime::test {

// A project wrapper that owns a new project of no group and no thread.
inline std::unique_ptr<TQVProject> LoneProject() {
  return std::make_unique<TQVProject>(std::make_unique<TProjectEx>(nullptr));
}

// The project that a lone project wrapper's project was, now destroyed: the
// wrapper stays without project (as when the group frees its projects).
inline void DestroyProjectOf(TQVProject& wrapper) { (void)wrapper.ReleaseProject(); }

class THandleSet {
 public:
  THandleSet() {
    Group = std::make_unique<TQVProjectGroup>();
    Project = LoneProject();
    TProjectEx& project = *Project->Project();
    List = std::make_unique<TQVDataItemList>();
    project.AddDataItems(List->ReleaseList());
    Item = std::make_unique<TQVDataItem>();
    Item->AddTo(*List->List());
    Profile = std::make_unique<TQVComProfile>(project, project.GetCurrentProfile());
    Plugins = std::make_unique<TQVPluginList>(&DriverList, project, project.GetDebugInfoLoaderConfig());
    Target = std::make_unique<TQVTargetSystem>(project);

    // A second project whose parts are destroyed with it.
    GoneProject = LoneProject();
    TProjectEx& doomed = *GoneProject->Project();
    GoneList = std::make_unique<TQVDataItemList>();
    doomed.AddDataItems(GoneList->ReleaseList());
    GoneItem = std::make_unique<TQVDataItem>();
    GoneItem->AddTo(*GoneList->List());
    GoneProfile = std::make_unique<TQVComProfile>(doomed, doomed.GetCurrentProfile());
    GonePlugins = std::make_unique<TQVPluginList>(&DriverList, doomed, doomed.GetApplicationCodecConfig());
    GoneTarget = std::make_unique<TQVTargetSystem>(doomed);
    DestroyProjectOf(*GoneProject);
  }

  // A live handle of family.
  [[nodiscard]] void* Live(TQVFamily family) const {
    switch (family) {
      case TQVFamily::ProjectGroup: return Group->Handle();
      case TQVFamily::Project: return Project->Handle();
      case TQVFamily::DataItemList: return List->Handle();
      case TQVFamily::DataItem: return Item->Handle();
      case TQVFamily::ComProfile: return Profile->Handle();
      case TQVFamily::PluginList: return Plugins->Handle();
      case TQVFamily::TargetSystem: return Target->Handle();
      default: return nullptr;
    }
  }
  // A handle of family whose object has gone; null for the group.
  [[nodiscard]] void* Gone(TQVFamily family) const {
    switch (family) {
      case TQVFamily::Project: return GoneProject->Handle();
      case TQVFamily::DataItemList: return GoneList->Handle();
      case TQVFamily::DataItem: return GoneItem->Handle();
      case TQVFamily::ComProfile: return GoneProfile->Handle();
      case TQVFamily::PluginList: return GonePlugins->Handle();
      case TQVFamily::TargetSystem: return GoneTarget->Handle();
      default: return nullptr;
    }
  }

  TPluginList DriverList{&plugin_host::CreatePlugin<plugin_host::TPluginDriver>, true};
  std::unique_ptr<TQVProjectGroup> Group;
  std::unique_ptr<TQVProject> Project;
  std::unique_ptr<TQVDataItemList> List;
  std::unique_ptr<TQVDataItem> Item;
  std::unique_ptr<TQVComProfile> Profile;
  std::unique_ptr<TQVPluginList> Plugins;
  std::unique_ptr<TQVTargetSystem> Target;
  std::unique_ptr<TQVProject> GoneProject;
  std::unique_ptr<TQVDataItemList> GoneList;
  std::unique_ptr<TQVDataItem> GoneItem;
  std::unique_ptr<TQVComProfile> GoneProfile;
  std::unique_ptr<TQVPluginList> GonePlugins;
  std::unique_ptr<TQVTargetSystem> GoneTarget;
};

}  // namespace surpio::runtime::test
