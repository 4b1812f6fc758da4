#pragma once
// The plug-ins of one kind that the project group holds: each library is
// loaded once, and plug-ins are found by their identifier.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/plugin_host/plugin.h"
#include "runtime/model/base_object_list.h"

namespace surpio::runtime {

class TPluginEntry {
 public:
  TPluginEntry(std::string fileName, std::unique_ptr<plugin_host::TPlugin> plugin)
      : FFileName(std::move(fileName)), FPlugin(std::move(plugin)) {}

  // The name as it was given to Add, macros not expanded.
  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
  // Null only after a list that does not own its plug-ins has handed it out.
  [[nodiscard]] plugin_host::TPlugin* Plugin() const noexcept { return FPlugin.get(); }

 private:
  friend class TPluginList;
  std::string FFileName;
  std::unique_ptr<plugin_host::TPlugin> FPlugin;
};

class TPluginList {
 public:
  // (list, entry, action): runs after the list has changed and before a
  // removed entry is freed.
  using TNotifyEvent = std::function<void(TPluginList&, TPluginEntry&, TListAction)>;

  // An empty list whose Add creates objects through pluginClass (e.g.
  // &plugin_host::CreatePlugin<plugin_host::TPluginDriver>). A list that does
  // not own its plug-ins hands each one back from Delete instead of freeing it.
  TPluginList(plugin_host::TPluginClass pluginClass, bool ownsObjects);
  // Removes every entry with its notification.
  ~TPluginList();

  TPluginList(const TPluginList&) = delete;
  TPluginList& operator=(const TPluginList&) = delete;

  // Index of the plug-in in fileName: the existing entry's index when the
  // same path is listed already (nothing is loaded); else the library is
  // loaded from the path with its macros expanded ("${TOOLSET_DIR}" is the
  // program's folder, the project macros are empty). -1 when it does not load,
  // has the wrong kind or no identifier; the first entry's index when a listed
  // plug-in has the same identifier (the new library is unloaded again).
  int Add(const std::string& fileName);
  // Why the last Add gave -1 (the loader's text, a foreign kind or a missing
  // identifier, with the expanded path), for the message its caller shows;
  // empty when it gave an index.
  [[nodiscard]] const std::string& LastAddError() const noexcept { return FLastAddError; }

  // First entry with the same (unexpanded) path; "/" and "\" count as the
  // same separator, letter case counts. -1 when none.
  [[nodiscard]] int IndexOfFileName(std::string_view fileName) const;
  // First entry whose plug-in identifier equals id ignoring ASCII case; -1 when none.
  [[nodiscard]] int IndexOfId(std::string_view id) const;
  // The plug-in of IndexOfId, null when none.
  [[nodiscard]] plugin_host::TPlugin* FindById(std::string_view id) const;

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FEntries.size()); }
  // Entry at index; throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] TPluginEntry& operator[](int index);
  [[nodiscard]] const TPluginEntry& operator[](int index) const;

  // Removes the entry at index (notification "removed"). An owning list frees
  // its plug-in and returns null; otherwise the plug-in is returned.
  std::unique_ptr<plugin_host::TPlugin> Delete(int index);
  // Takes the entry out unfreed (notification "extracted"); null when absent.
  std::unique_ptr<TPluginEntry> Extract(const TPluginEntry* entry);
  // Deletes every entry from the last to the first.
  void Clear();

  [[nodiscard]] plugin_host::TPluginClass PluginClass() const noexcept { return FPluginClass; }
  [[nodiscard]] bool OwnsObjects() const noexcept { return FOwnsObjects; }
  // The default entry: -1 until the first successful Add makes it 0.
  [[nodiscard]] int ItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int index) noexcept { FItemIndex = index; }

  void SetOnNotify(TNotifyEvent onNotify) { FOnNotify = std::move(onNotify); }

 private:
  [[nodiscard]] int AddLoaded(const std::string& fileName);
  [[nodiscard]] std::size_t CheckedIndex(int index) const;
  void Notify(TPluginEntry& entry, TListAction action);

  std::vector<std::unique_ptr<TPluginEntry>> FEntries;
  TNotifyEvent FOnNotify;
  bool FOwnsObjects;
  plugin_host::TPluginClass FPluginClass;
  int FItemIndex = -1;
  std::string FLastAddError;
};

}  // namespace surpio::runtime
