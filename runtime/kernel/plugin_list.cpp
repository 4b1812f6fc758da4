/*
 * Keeps an ordered list of entries, each pairing the name given to Add with the plug-in object
 * that the class function made from the expanded path. Add looks up the unexpanded name first.
 * AddLoaded keeps a new plug-in only when it loaded, has the right kind and has an identifier not
 * listed yet. Every addition, removal and extraction reaches Notify after the vector has changed.
 */
#include "runtime/kernel/plugin_list.h"

#include <string>
#include <utility>

#include "shared/base/ascii_case.h"
#include "shared/base/error.h"
#include "shared/base/folders.h"
#include "shared/base/path_macros.h"
#include "shared/base/paths.h"

namespace surpio::runtime {

namespace {

// Why Add refuses plugin (loaded from path).
std::string RefusalOf(const plugin_host::TPlugin* plugin, const std::string& path) {
  // The checks follow AddLoaded's refusal condition: a library that did not load gives the
  // loader's text, a loaded one that is not Loaded has a foreign kind, and any other lacks an
  // identifier.
  if (plugin == nullptr) return "no plug-in object made: " + path;
  if (!plugin->LibraryLoaded()) return plugin->LoadError();
  if (!plugin->Loaded()) {
    return "plug-in kind " + std::to_string(plugin->Kind()) + " does not belong in this list: " +
           path;
  }
  return "plug-in without identifier: " + path;
}

}  // namespace

TPluginList::TPluginList(plugin_host::TPluginClass pluginClass, bool ownsObjects)
    : FOwnsObjects(ownsObjects), FPluginClass(pluginClass) {
  // AddLoaded calls the class function unchecked, so a null one is refused here.
  if (FPluginClass == nullptr)
    throw shared::InvalidArgument("a plug-in list needs a plug-in class");
}

TPluginList::~TPluginList() {
  // The handler may throw; a destructor must not pass that on.
  try {
    // If a notification throws, the vector frees the entries still left without notifications.
    Clear();
  } catch (...) {
  }
}

int TPluginList::Add(const std::string& fileName) {
  // Cleared first, so a call that ends with an index leaves it empty.
  FLastAddError.clear();
  int index = IndexOfFileName(fileName);
  if (index < 0) index = AddLoaded(fileName);
  // Runs after every Add, also a failed one: once entries exist, a negative default index becomes
  // 0.
  if (!FEntries.empty() && FItemIndex < 0) FItemIndex = 0;
  return index;
}

int TPluginList::AddLoaded(const std::string& fileName) {
  const std::string path = shared::ExpandPathMacros(fileName, "", "", shared::AppFolder());
  std::unique_ptr<plugin_host::TPlugin> plugin = FPluginClass(path);
  if (!plugin || !plugin->Loaded() || plugin->GetCachedId().empty()) {
    FLastAddError = RefusalOf(plugin.get(), path);
    return -1;
  }

  // A second library with a listed identifier is never kept.
  const int sameId = IndexOfId(plugin->GetCachedId());
  // The new object in plugin is freed when it leaves scope; FLastAddError stays empty because an
  // index is returned.
  if (sameId >= 0) return sameId;

  // The unexpanded name is stored, so IndexOfFileName matches the text that callers pass rather
  // than the loaded path.
  FEntries.push_back(std::make_unique<TPluginEntry>(fileName, std::move(plugin)));
  const int index = Count() - 1;
  Notify(*FEntries.back(), TListAction::kAdded);
  return index;
}

int TPluginList::IndexOfFileName(std::string_view fileName) const {
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    if (shared::SamePath(FEntries[i]->FileName(), fileName)) return static_cast<int>(i);
  }
  return -1;
}

int TPluginList::IndexOfId(std::string_view id) const {
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    const plugin_host::TPlugin* plugin = FEntries[i]->Plugin();
    if (plugin != nullptr && shared::SameTextIgnoreAsciiCase(plugin->GetCachedId(), id)) return static_cast<int>(i);
  }
  return -1;
}

plugin_host::TPlugin* TPluginList::FindById(std::string_view id) const {
  const int index = IndexOfId(id);
  return index >= 0 ? FEntries[static_cast<std::size_t>(index)]->Plugin() : nullptr;
}

TPluginEntry& TPluginList::operator[](int index) { return *FEntries[CheckedIndex(index)]; }

const TPluginEntry& TPluginList::operator[](int index) const {
  return *FEntries[CheckedIndex(index)];
}

std::unique_ptr<plugin_host::TPlugin> TPluginList::Delete(int index) {
  const std::size_t at = CheckedIndex(index);
  std::unique_ptr<TPluginEntry> entry = std::move(FEntries[at]);
  FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(at));
  // The notification comes before the plug-in is moved out, so the handler still sees Plugin()
  // set; the entry is freed on return.
  Notify(*entry, TListAction::kRemoved);
  if (FOwnsObjects) return nullptr;  // the entry takes its plug-in along
  return std::move(entry->FPlugin);
}

std::unique_ptr<TPluginEntry> TPluginList::Extract(const TPluginEntry* entry) {
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    if (FEntries[i].get() != entry) continue;
    std::unique_ptr<TPluginEntry> taken = std::move(FEntries[i]);
    FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(i));
    Notify(*taken, TListAction::kExtracted);
    return taken;
  }
  return nullptr;
}

void TPluginList::Clear() {
  // Deleting at the back erases without shifting the others; a throwing notification stops the
  // loop with the rest still listed.
  while (!FEntries.empty()) {
    // A plug-in handed back by a list that does not own it has no other
    // owner left, so it goes with its entry.
    static_cast<void>(Delete(Count() - 1));
  }
}

std::size_t TPluginList::CheckedIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw shared::InvalidArgument("plug-in list index " + std::to_string(index) + " out of range");
  }
  return static_cast<std::size_t>(index);
}

void TPluginList::Notify(TPluginEntry& entry, TListAction action) {
  if (FOnNotify) FOnNotify(*this, entry, action);
}

}  // namespace surpio::runtime
