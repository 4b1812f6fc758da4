/*
 * Keeps one process-wide record of the opened runtime library and its entry addresses.
 * LoadRuntimeLibrary opens the library when none is open, then BindAll checks the interface tag
 * and resolves each manifest name into the slot of the same index. CallableEntry, which the
 * wrappers use, hands out addresses only while Complete is set; BoundEntry and BoundEntryCount
 * show the entries regardless.
 */
#include "desktop/binding/runtime_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "shared/base/error.h"

namespace surpio::desk {

namespace {

struct TRuntimeModule {
  void* Library = nullptr;
  std::array<void*, kEntryCount> Entries{};
  // Set only after a full bind; cleared at the start of each load and on unload.
  bool Complete = false;
};

TRuntimeModule& Module() noexcept {
  static TRuntimeModule module;
  return module;
}

[[noreturn]] void RaiseMissingExport(std::string_view name) {
  throw shared::Error("Requested function " + std::string(name) +
                      " does not exist in the library!");
}

void BindAll(TRuntimeModule& module) {
  // The tag is checked before any entry is bound; a null tag compares as an empty string.
  void* const guidEntry = ::dlsym(module.Library, SURPIO_QV_GET_LIB_GUID_NAME);
  if (guidEntry == nullptr) RaiseMissingExport(shared::qv::kGetLibGuidName);
  const char* tag = reinterpret_cast<TQVGetLibGUIDFn>(guidEntry)();
  if (std::string_view(tag != nullptr ? tag : "") != shared::qv::kInterfaceTag) {
    throw shared::Error("Incompatible library interface!");
  }
  // Stops at the first missing name; entries before it keep their new addresses.
  for (std::size_t i = 0; i < kEntryCount; ++i) {
    const std::string name(shared::qv::kExportNames[i]);
    void* const entry = ::dlsym(module.Library, name.c_str());
    if (entry == nullptr) RaiseMissingExport(name);
    module.Entries[i] = entry;
  }
}

}  // namespace

bool LoadRuntimeLibrary(const std::string& path) noexcept {
  TRuntimeModule& module = Module();
  if (module.Library == nullptr) module.Library = ::dlopen(path.c_str(), RTLD_LAZY);
  if (module.Library == nullptr) return false;
  // Cleared before binding, so a failed rebind of an open library leaves nothing callable.
  module.Complete = false;
  try {
    BindAll(module);
  } catch (...) {
    // Every cause ends here; the caller shows one message for all of them.
    return false;
  }
  module.Complete = true;
  return true;
}

void UnloadRuntimeLibrary() noexcept {
  TRuntimeModule& module = Module();
  if (module.Library != nullptr) ::dlclose(module.Library);
  module.Library = nullptr;
  // Cleared so BoundEntry returns no address into the closed library.
  module.Entries.fill(nullptr);
  module.Complete = false;
}

bool RuntimeLibraryComplete() noexcept { return Module().Complete; }

std::size_t BoundEntryCount() noexcept {
  const auto& entries = Module().Entries;
  return static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](void* e) { return e != nullptr; }));
}

void* BoundEntry(TExportId id) noexcept { return Module().Entries[IndexOf(id)]; }

void* CallableEntry(TExportId id) noexcept {
  const TRuntimeModule& module = Module();
  return module.Complete ? module.Entries[IndexOf(id)] : nullptr;
}

}  // namespace surpio::desk
