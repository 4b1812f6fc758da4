/*
 * Resolves plug-in ids to kernel bindings. Protocols and application codecs are looked up in their
 * host lists and must be of the right class. Each gets a binding made on first use and kept in a
 * map, so later lookups return the same object. Drivers resolve only to their file name. Each
 * lookup holds FLock for the whole search and binding. The lists are borrowed: a null list or an
 * empty id finds nothing.
 */
#include "runtime/kernel/com_plugin_lists.h"

#include "runtime/kernel/com_plugin_app_codec.h"
#include "runtime/kernel/com_plugin_protocol.h"
#include "runtime/kernel/plugin_list.h"
#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/plugin_host/plugin_protocol.h"

namespace surpio::runtime {
namespace {

// The plug-in of list with that id when it is of class T; null otherwise.
template <class T>
const T* FindPlugin(const TPluginList* list, std::string_view id) {
  if (list == nullptr || id.empty()) return nullptr;
  // dynamic_cast gives null for a plug-in of another class, so a protocol id cannot return a
  // codec.
  return dynamic_cast<const T*>(list->FindById(id));
}

// The binding of plugin, made on first use; null for no plug-in.
template <class TBinding, class TBase, class TPluginClass>
TBase* Bound(std::map<const plugin_host::TPlugin*, std::unique_ptr<TBase>>& bindings,
             const TPluginClass* plugin) {
  if (plugin == nullptr) return nullptr;
  // operator[] inserts an empty slot for a new plug-in, which the next line fills once.
  auto& binding = bindings[plugin];
  if (!binding) binding = std::make_unique<TBinding>(*plugin);
  // The map keeps ownership; the pointer stays valid as long as this object keeps its bindings.
  return binding.get();
}

}  // namespace

TComPluginLists::TComPluginLists(const TPluginList* protocols, const TPluginList* drivers,
                                 const TPluginList* appCodecs)
    : FProtocols(protocols), FDrivers(drivers), FAppCodecs(appCodecs) {}

TComPluginLists::~TComPluginLists() = default;

TComProtocol* TComPluginLists::FindProtocol(std::string_view id) {
  const std::scoped_lock lock(FLock);
  return Bound<TComPluginProtocol>(FProtocolBindings,
                                   FindPlugin<plugin_host::TPluginProtocol>(FProtocols, id));
}

std::optional<std::string> TComPluginLists::FindDriver(std::string_view id) {
  const std::scoped_lock lock(FLock);
  if (FDrivers == nullptr || id.empty()) return std::nullopt;
  const plugin_host::TPlugin* plugin = FDrivers->FindById(id);
  if (plugin == nullptr) return std::nullopt;
  // Drivers get no binding: the caller receives the plug-in's file name.
  return plugin->FileName();
}

TComAppCodec* TComPluginLists::FindAppCodec(std::string_view id) {
  const std::scoped_lock lock(FLock);
  return Bound<TComPluginAppCodec>(FCodecBindings,
                                   FindPlugin<plugin_host::TPluginAppCodec>(FAppCodecs, id));
}

}  // namespace surpio::runtime
