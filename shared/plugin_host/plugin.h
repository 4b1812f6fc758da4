#pragma once
// The host side of one plug-in library: loads it, binds its exports by name,
// reads its description, flags and identifier once, and offers one wrapper
// per export. A wrapper whose export is missing (or whose handle is missing
// where an instance is needed) returns its failure result without a call.
//
// The library stays loaded as long as the object lives; the object keeps no
// plug-in handles: whoever Opens one must Close it before the object goes.
// After construction the object is not changed (a driver's ResetDelay apart,
// which only its one user sets), so its wrappers may be called from the
// communication thread while its caches are read from the caller's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/plugin_host/shared_library.h"
#include "shared/plugin/plugin_interface.h"

namespace surpio::plugin_host {

// Entry points of the exports every kind may offer; null when not exported.
struct TPluginCommonEntries {
  shared::TCloseFn* Close = nullptr;
  shared::TGetDescriptionFn* GetDescription = nullptr;
  shared::TGetFlagsFn* GetFlags = nullptr;
  shared::TGetIDFn* GetID = nullptr;
  shared::TGetIntfVersionFn* GetIntfVersion = nullptr;
  shared::TLocalizationLoadFn* LocalizationLoad = nullptr;
  shared::TLocalizationSaveFn* LocalizationSave = nullptr;
  shared::TOpenFn* Open = nullptr;
  shared::TPropConfigFn* PropConfig = nullptr;
  shared::TPropGetFn* PropGet = nullptr;
  shared::TPropLoadFn* PropLoad = nullptr;
  shared::TPropSaveFn* PropSave = nullptr;
  shared::TPropSetFn* PropSet = nullptr;
  shared::TSetCallbackTargetFn* SetCallbackTarget = nullptr;
  shared::TSetLogCallbackFn* SetLogCallback = nullptr;
  shared::TSetProgressCallbackFn* SetProgressCallback = nullptr;
  shared::TTestFn* Test = nullptr;
};

class TPlugin {
 public:
  // Loads fileName (path macros already expanded) and binds the common
  // exports. A library that does not load is no error: LibraryLoaded() and
  // Loaded() are then false and every wrapper gives its failure result.
  explicit TPlugin(std::string fileName);
  virtual ~TPlugin();

  TPlugin(const TPlugin&) = delete;
  TPlugin& operator=(const TPlugin&) = delete;

  // Releases the library, clears the bound entry points (kind classes also
  // clear theirs) and Loaded(). Nothing may be called through the object
  // afterwards but the wrappers, which then give their failure results.
  virtual void Unload() noexcept;

  // Cached at load: UTF-8 text of GetDescription / GetID, empty when missing.
  [[nodiscard]] const std::string& GetCachedDescription() const noexcept { return FDescription; }
  [[nodiscard]] const std::string& GetCachedId() const noexcept { return FId; }
  // GetFlags at load; 0 when it is missing or answers false.
  [[nodiscard]] std::uint32_t Flags() const noexcept { return FFlags; }
  [[nodiscard]] std::uint32_t Kind() const noexcept { return shared::PluginKindOf(FFlags); }
  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
  // The library loaded and its kind is the one the kind class expects.
  [[nodiscard]] bool Loaded() const noexcept { return FLoaded; }
  [[nodiscard]] bool LibraryLoaded() const noexcept { return FLibrary.has_value(); }
  // The loader's reason when the library did not load; empty otherwise.
  [[nodiscard]] const std::string& LoadError() const noexcept { return FLoadError; }
  [[nodiscard]] const TPluginCommonEntries& CommonEntries() const noexcept { return FEntries; }

  // Guarded wrappers. Texts in and out are UTF-8.
  // Close: only for a non-null handle.
  bool Close(void* handle) const;
  // With a null handle: the library's message texts.
  bool LocalizationLoad(const std::string& xml) const;
  // text := the plug-in's text when the call succeeds, else empty.
  bool LocalizationSave(std::string& xml) const;
  // Only while handle is null: handle := a new instance; true when one came.
  bool Open(void*& handle) const;
  // The configuration calls pass a null handle on: it selects the plug-in's
  // default object.
  bool PropConfig(void* handle, std::uint32_t value) const;
  [[nodiscard]] std::intptr_t PropGet(void* handle, std::uint32_t index) const;
  bool PropLoad(void* handle, const std::string& xml) const;
  // xml := the plug-in's text when the call succeeds (null gives empty), else empty.
  bool PropSave(void* handle, std::string& xml) const;
  bool PropSet(void* handle, std::uint32_t index, std::intptr_t value) const;
  // The three callback setters need an instance: false for a null handle.
  bool SetCallbackTarget(void* handle, void* target) const;
  bool SetLogCallback(void* handle, shared::TPluginLogCallback callback) const;
  bool SetProgressCallback(void* handle, shared::TPluginProgressCallback callback) const;

 protected:
  // For kind classes: true when the library loaded and reports kind.
  [[nodiscard]] bool KindMatches(std::uint32_t kind) const noexcept {
    return LibraryLoaded() && Kind() == kind;
  }
  void MarkLoaded() noexcept { FLoaded = true; }
  // Looks name up in the loaded library; null when absent or not loaded.
  template <class Fn>
  [[nodiscard]] Fn* Bind(const char* name) const noexcept {
    return FLibrary ? FLibrary->Function<Fn>(name) : nullptr;
  }

 private:
  void Load();

  std::string FDescription;
  std::uint32_t FFlags = 0;
  TPluginCommonEntries FEntries;
  std::string FId;
  bool FLoaded = false;
  std::optional<TSharedLibrary> FLibrary;
  std::string FFileName;
  std::string FLoadError;
};

// Creates a plug-in object of one kind class; what a plug-in list makes.
using TPluginClass = std::unique_ptr<TPlugin> (*)(std::string fileName);

template <class T>
[[nodiscard]] std::unique_ptr<TPlugin> CreatePlugin(std::string fileName) {
  return std::make_unique<T>(std::move(fileName));
}

}  // namespace surpio::plugin_host
