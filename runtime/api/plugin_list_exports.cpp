// The QVPluginList family: loading plug-ins into the group's lists, their
// identifiers, configuration and localization texts, their configuration
// call, and the choice of plug-in for a project's configurations. The
// plug-in calls here pass a null plug-in handle: they act on the plug-in's
// default settings, from which every handle it opens later starts.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "runtime/api/export_helpers.h"
#include "runtime/api/qv_plugin_list.h"
#include "runtime/kernel/plugin_list.h"
#include "runtime/model/plugin_config.h"
#include "shared/plugin_host/plugin.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/qv_api/qv_exports.h"

using namespace surpio::runtime;
using surpio::plugin_host::TPlugin;
using surpio::shared::qv::BooleanToCode;

namespace {

// Resolver handed to the export helpers: Require fails the export when the handle is no live
// plug-in list wrapper, so the code after it always has a view.
TQVPluginList& ViewOf(const void* handle) {
  TQVPluginList* view = FindHandle<TQVPluginList>(handle);
  Require(view != nullptr, "not a plug-in list handle");
  return *view;
}

// *result := fn(view, plug-in at index), or 0 for an invalid index or a view
// without list.
template <class Fn>
bool WithPlugin(void* list, int32_t index, int32_t* result, Fn&& fn) noexcept {
  // PluginAt returns null for a negative or too large index and for a view without list, so fn
  // only ever sees a live plug-in and those cases yield 0.
  return ExportGet(list, result, ViewOf, [&](TQVPluginList& view) -> int32_t {
    TPlugin* plugin = view.PluginAt(index);
    return plugin != nullptr ? fn(view, *plugin) : 0;
  });
}

// The two-call text of fn(view, plug-in at index) -> (text, result), or
// ("", 0) for an invalid index or a view without list.
template <class Fn>
bool PluginText(void* list, TKeptText& kept, int32_t index, char* buffer, int32_t* length,
                int32_t* result, Fn&& fn) noexcept {
  // The view is resolved before Serve, so a bad handle fails the whole call; each export passes
  // its own static TKeptText, so the kept texts of different exports never mix.
  return ExportGuard([&] {
    TQVPluginList& view = ViewOf(list);
    kept.Serve(buffer, length, result, [&]() -> std::pair<std::string, int32_t> {
      TPlugin* plugin = view.PluginAt(index);
      if (plugin == nullptr) return {std::string(), 0};
      return fn(view, *plugin);
    });
  });
}

}  // namespace

bool QVPluginListCreate(void** list) noexcept {
  return ExportCreate(list, [] { return std::make_unique<TQVPluginList>(); });
}

bool QVPluginListDestroy(void* list) noexcept { return ExportDestroy<TQVPluginList>(list); }

bool QVPluginListIQVPluginListAdd(void* list, const char* path, int32_t* index) noexcept {
  return ExportGet(list, index, ViewOf, [&](TQVPluginList& view) -> int32_t {
    TPluginList* plugins = view.List();
    // A view without list gives -1, the same value as a failed Add.
    if (plugins == nullptr) return -1;
    const int added = plugins->Add(TextIn(path));
    if (added < 0) return -1;
    const TPlugin* plugin = (*plugins)[added].Plugin();
    // Configurations are only created, never replaced: an entry without plug-in, or a plug-in that
    // already has a configuration under its identifier, keeps what exists.
    if (plugin == nullptr || view.ConfigOf(*plugin) != nullptr) return added;
    if (TPluginConfigs* configs = view.Configs()) {
      // Within a profile's configurations the new entry takes the plug-in's description and
      // identifier and an empty configuration text.
      configs->AddConfig(plugin->GetCachedDescription(), plugin->GetCachedId(), "");
    } else if (TPluginConfig* single = view.Single(); single != nullptr && single->Id().empty()) {
      // A single configuration is claimed only while it has no identifier, so the first plug-in
      // added becomes its choice and later ones leave it alone; Select changes it afterwards.
      single->SetId(plugin->GetCachedId());
    }
    return added;
  });
}

bool QVPluginListIQVPluginListConfigure(void* list, int32_t index, int64_t value,
                                        int32_t* result) noexcept {
  return WithPlugin(list, index, result, [&](TQVPluginList& view, TPlugin& plugin) {
    TPluginConfig* config = view.ConfigOf(plugin);
    // The stored text is loaded into the defaults first, so the configuration call starts from
    // this configuration's settings, not from whatever the defaults last held.
    if (config != nullptr) plugin.PropLoad(nullptr, config->Config());
    // The int64 value keeps only its low 32 bits: -1 becomes 0xFFFFFFFF and 0x100000005 becomes 5.
    // A refused call returns 0 and leaves the stored text untouched.
    if (!plugin.PropConfig(nullptr, static_cast<uint32_t>(static_cast<uint64_t>(value)))) return 0;
    std::string text;
    // After success the new settings go back into the configuration; when PropSave fails the old
    // text stays but the result is still 1.
    if (config != nullptr && plugin.PropSave(nullptr, text)) config->SetConfig(text);
    return 1;
  });
}

bool QVPluginListIQVPluginListFind(void* list, const char* id, int32_t* index) noexcept {
  return ExportGet(list, index, ViewOf, [&](TQVPluginList& view) -> int32_t {
    const TPluginList* plugins = view.List();
    // -1 for a view without list; otherwise IndexOfId decides the index.
    return plugins != nullptr ? plugins->IndexOfId(TextIn(id)) : -1;
  });
}

bool QVPluginListIQVPluginListLoadConfig(void* list, int32_t index, const char* config,
                                         int32_t* result) noexcept {
  return WithPlugin(list, index, result, [&](TQVPluginList& view, TPlugin& plugin) {
    // A plug-in with a configuration only gets the text stored, with result 1 whether or not the
    // plug-in could read it; the defaults change only for a plug-in without configuration.
    if (TPluginConfig* own = view.ConfigOf(plugin)) {
      own->SetConfig(TextIn(config));
      return 1;
    }
    return BooleanToCode(plugin.PropLoad(nullptr, TextIn(config)));
  });
}

bool QVPluginListIQVPluginListLocalizationLoad(void* list, int32_t index, const char* xml,
                                               int32_t* result) noexcept {
  return WithPlugin(list, index, result, [&](TQVPluginList&, TPlugin& plugin) {
    // Localization acts on the plug-in itself, whatever the view's configurations.
    return BooleanToCode(plugin.LocalizationLoad(TextIn(xml)));
  });
}

bool QVPluginListIQVPluginListLocalizationSave(void* list, int32_t index, char* buffer,
                                               int32_t* length, int32_t* result) noexcept {
  static TKeptText kept;
  return PluginText(list, kept, index, buffer, length, result, [](TQVPluginList&, TPlugin& plugin) {
    std::string text;
    const bool ok = plugin.LocalizationSave(text);
    // On failure the text is emptied and the result is the code of false.
    return std::pair<std::string, int32_t>(ok ? text : std::string(), BooleanToCode(ok));
  });
}

bool QVPluginListIQVPluginListSaveConfig(void* list, int32_t index, char* buffer, int32_t* length,
                                         int32_t* result) noexcept {
  static TKeptText kept;
  return PluginText(list, kept, index, buffer, length, result,
                    [](TQVPluginList& view, TPlugin& plugin) {
                      // Mirrors LoadConfig: a stored configuration text wins, and only a plug-in
                      // without one is asked for its default settings.
                      if (const TPluginConfig* own = view.ConfigOf(plugin)) {
                        return std::pair<std::string, int32_t>(own->Config(), 1);
                      }
                      std::string text;
                      const bool ok = plugin.PropSave(nullptr, text);
                      return std::pair<std::string, int32_t>(ok ? text : std::string(),
                                                             BooleanToCode(ok));
                    });
}

bool QVPluginListIQVPluginListSelect(void* list, int32_t index, int32_t* result) noexcept {
  return WithPlugin(list, index, result, [](TQVPluginList& view, TPlugin& plugin) {
    if (TPluginConfigs* configs = view.Configs()) {
      const TPluginConfig* own = view.ConfigOf(plugin);
      // With a profile's configurations only a plug-in that has one can be chosen; one without
      // returns 0 and leaves the active entry as it was.
      if (own == nullptr) return 0;
      configs->SetActiveIndex(configs->IndexOf(own));
      return 1;
    }
    if (TPluginConfig* single = view.Single()) {
      // A single configuration just takes the plug-in's identifier; its configuration text is not
      // touched.
      single->SetId(plugin.GetCachedId());
      return 1;
    }
    // A view with neither kind of configuration cannot select.
    return 0;
  });
}

bool QVPluginListGetIQVPluginListCount(void* list, int32_t* count) noexcept {
  return ExportGet(list, count, ViewOf, [](TQVPluginList& view) {
    const TPluginList* plugins = view.List();
    return plugins != nullptr ? plugins->Count() : 0;
  });
}

bool QVPluginListGetIQVPluginListId(void* list, int32_t index, char* buffer,
                                    int32_t* length) noexcept {
  static TKeptText kept;
  return ExportText(list, kept, buffer, length, ViewOf, [&](TQVPluginList& view) {
    const TPlugin* plugin = view.PluginAt(index);
    // An invalid index gives an empty text rather than a failure.
    return plugin != nullptr ? plugin->GetCachedId() : std::string();
  });
}
