// A loader plug-in whose exports go through the edge helper and whose work
// can be told to throw: Load of a name starting with "throw" throws from the
// loader's body, PropLoad of "throw" from the default object's.

#include <memory>
#include <stdexcept>
#include <string>

#include "shared/plugin/guarded.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"

namespace {

namespace shared = surpio::shared;

// Per-instance state: a successful Load sets Tables.Version and Get hands out Tables, while
// Settings keeps the last text that PropLoad accepted.
struct TLoader {
  shared::TDebugInfoTables Tables{};
  std::string Settings;
};

// A function-local static, so each loaded library has one object registry, created on the first
// export call.
shared::TPluginObjects<TLoader>& Objects() {
  static shared::TPluginObjects<TLoader> objects;
  return objects;
}

}  // namespace

extern "C" {

SURPIO_EXPORT void* Open() noexcept {
  // Each new instance is built as a copy of the default TLoader.
  return Objects().Open(
      [](const TLoader& defaults) { return std::make_unique<TLoader>(defaults); });
}

SURPIO_EXPORT bool Close(void* handle) noexcept { return Objects().Close(handle); }

SURPIO_EXPORT bool GetFlags(void*, std::uint32_t* flags) noexcept {
  if (flags == nullptr) return false;
  *flags = shared::kPluginKindDebugInfo;
  return true;
}

SURPIO_EXPORT const char16_t* GetID() noexcept { return u"_GUARDED_EDGE_"; }

SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  // A throw inside the body comes back as false, the same answer as a foreign handle gives.
  return Objects().With(handle, true, false, [&](TLoader& loader) {
    if (std::string(xml) == "throw") throw std::runtime_error("settings refused");
    loader.Settings = xml;
    return true;
  });
}

SURPIO_EXPORT std::uint32_t Load(void* handle, const char16_t* fileName) noexcept {
  // WithLive takes one result for a bad handle and another for a body that threw, so the caller
  // can tell them apart; a file name beginning with "throw" triggers the second.
  return Objects().WithLive<std::uint32_t>(handle, shared::kDebugInfoLoadBadHandle,
                                           shared::kDebugInfoLoadException,
                                           [&](TLoader& loader) -> std::uint32_t {
                                             if (shared::Utf16ToUtf8(fileName).starts_with("throw"))
                                               throw std::runtime_error("the loader's body failed");
                                             loader.Tables.Version = 2;
                                             return shared::kDebugInfoLoadOk;
                                           });
}

SURPIO_EXPORT shared::TDebugInfoTables* Get(void* handle) noexcept {
  // Only a live instance gives its tables; any other handle gives nullptr.
  return Objects().WithLive<shared::TDebugInfoTables*>(
      handle, nullptr, [](TLoader& loader) { return &loader.Tables; });
}

}  // extern "C"
