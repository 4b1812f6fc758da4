#pragma once
// The runtime library loader of the binding (module qv_rtl_caller): opens
// libqv_runtime.so once, checks its interface tag, binds all 214 exports of
// the manifest in manifest order into the entry table, and closes it again.
// GUI thread only; the module state is one set per process.

#include <cstddef>
#include <string>

#include "desktop/binding/runtime_entries.h"

namespace surpio::desk {

// Opens the library at path (lazy binding) unless one is open already, in
// which case path is ignored; then checks GetLibGUID against the tag and binds
// every export. True only when all of that worked. Never throws, shows or
// logs anything. After a failure the library stays open and the entries bound
// before the failing one keep their addresses.
[[nodiscard]] bool LoadRuntimeLibrary(const std::string& path) noexcept;

// Closes the library when one is open and clears every entry. Safe to call
// at any time, also twice.
void UnloadRuntimeLibrary() noexcept;

// True when all entries are bound by the last load. The wrappers call the
// runtime only then: a partly bound library is never called.
[[nodiscard]] bool RuntimeLibraryComplete() noexcept;

// How many entries hold an address (the last load's progress).
[[nodiscard]] std::size_t BoundEntryCount() noexcept;

// The entry as bound, or null; and the same gated by RuntimeLibraryComplete().
[[nodiscard]] void* BoundEntry(TExportId id) noexcept;
[[nodiscard]] void* CallableEntry(TExportId id) noexcept;

}  // namespace surpio::desk
