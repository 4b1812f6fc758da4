// The loader plug-in's exports (kind 4): one TLoader per handle, and a
// library-wide default object whose settings every Open copies.

#include <memory>
#include <string>

#include "plugins/dbgsym_elf/loader.h"
#include "shared/plugin/guarded.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"

namespace surpio::dbgsym {
namespace {

constexpr std::uint32_t kFlags = shared::kPluginKindDebugInfo | shared::kPluginFlagConfig;
constexpr char16_t kDescription[] = u"ELF (DWARF 4)";
constexpr char16_t kId[] = u"_899DB029_F6F7_4D1B_8AD1_45B32BC10A92_";

// The live loaders, and the default object that a null handle selects for
// PropLoad and PropSave.
shared::TPluginObjects<TLoader>& Objects() {
  static shared::TPluginObjects<TLoader> objects;
  return objects;
}

}  // namespace
}  // namespace surpio::dbgsym

using namespace surpio::dbgsym;  // NOLINT: this file is the library's C edge
namespace shared = surpio::shared;

extern "C" {

SURPIO_EXPORT void* Open() noexcept {
  return Objects().Open(
      [](const TLoader& defaults) { return std::make_unique<TLoader>(defaults.Settings()); });
}

// Frees the loader and its tables.
SURPIO_EXPORT bool Close(void* handle) noexcept { return Objects().Close(handle); }

SURPIO_EXPORT const char16_t* GetDescription() noexcept { return kDescription; }

SURPIO_EXPORT bool GetFlags(void*, std::uint32_t* flags) noexcept {
  if (flags == nullptr) return false;
  *flags = kFlags;
  return true;
}

SURPIO_EXPORT const char16_t* GetID() noexcept { return kId; }

SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept { return shared::kPluginInterfaceVersion; }

// No configuration dialog, although the flags offer one.
SURPIO_EXPORT bool PropConfig(void*, std::uint32_t) noexcept { return false; }

SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  return Objects().With(handle, true, false, [&](TLoader& loader) {
    return xml != nullptr && loader.LoadSettingsText(xml);
  });
}

SURPIO_EXPORT bool PropSave(void* handle, const char** xml) noexcept {
  if (xml == nullptr) return false;
  *xml = nullptr;
  return Objects().With(handle, true, false, [&](TLoader& loader) {
    *xml = loader.SaveSettingsText();
    return true;
  });
}

SURPIO_EXPORT bool SetCallbackTarget(void* handle, void* target) noexcept {
  return Objects().WithLive(handle, false, [&](TLoader& loader) {
    loader.SetCallbackTarget(target);
    return true;
  });
}

SURPIO_EXPORT bool SetLogCallback(void* handle, shared::TPluginLogCallback callback) noexcept {
  return Objects().WithLive(handle, false, [&](TLoader& loader) {
    loader.SetLogCallback(callback);
    return true;
  });
}

SURPIO_EXPORT std::uint32_t Load(void* handle, const char16_t* fileName) noexcept {
  return Objects().WithLive<std::uint32_t>(
      handle, shared::kDebugInfoLoadBadHandle, shared::kDebugInfoLoadException,
      [&](TLoader& loader) { return loader.Load(shared::Utf16ToUtf8(fileName)); });
}

SURPIO_EXPORT shared::TDebugInfoTables* Get(void* handle) noexcept {
  return Objects().WithLive<shared::TDebugInfoTables*>(
      handle, nullptr, [](TLoader& loader) { return loader.Tables(); });
}

SURPIO_EXPORT bool Test(void* handle, const char16_t* fileName) noexcept {
  // The handle must be live, although the test reads only the file.
  return Objects().WithLive(handle, false,
                            [&](TLoader&) { return TLoader::Test(shared::Utf16ToUtf8(fileName)); });
}

}  // extern "C"
