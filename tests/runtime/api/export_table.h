#pragma once
// Every export of the manifest as a row that a test can call with made-up
// arguments: the handle it is given, and for every other parameter a value
// of its type. Out pointers point into a sentinel-filled block, so a test
// sees whether an export wrote anything; with NullOuts they are null.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/api/handle_registry.h"
#include "shared/qv_api/qv_exports.h"

namespace surpio::runtime::test {

// Memory that out pointers point into; untouched while every byte is kFill.
struct TSentinel {
  static constexpr std::uint8_t kFill = 0xA5;
  alignas(16) std::array<std::uint8_t, 64> Bytes{};
  TSentinel() { Bytes.fill(kFill); }
  [[nodiscard]] bool Untouched() const {
    for (const std::uint8_t b : Bytes) {
      if (b != kFill) return false;
    }
    return true;
  }
};

enum class TOuts { Sentinel, Null };

// An out parameter: a pointer to non-const data other than a text buffer.
template <class A>
inline constexpr bool kIsOut = std::is_pointer_v<A> &&
                               !std::is_const_v<std::remove_pointer_t<A>> &&
                               !std::is_same_v<A, char*> && !std::is_same_v<A, void*> &&
                               !std::is_function_v<std::remove_pointer_t<A>>;

template <class A>
A MadeUpArgument(TSentinel& sentinel, TOuts outs) {
  if constexpr (kIsOut<A>) {
    return outs == TOuts::Null ? nullptr : reinterpret_cast<A>(sentinel.Bytes.data());
  } else if constexpr (std::is_same_v<A, const char*>) {
    return "1";
  } else {
    return A{};  // numbers 0, handles, buffers, byte blocks and callbacks null
  }
}

template <class... A>
bool CallRow(bool (*fn)(void*, A...) noexcept, void* handle, [[maybe_unused]] TSentinel& sentinel,
             [[maybe_unused]] TOuts outs) {
  return fn(handle, MadeUpArgument<A>(sentinel, outs)...);
}
// Create exports take no handle: the made-up call passes the out pointer.
inline bool CallRow(bool (*fn)(void**) noexcept, void*, TSentinel& sentinel, TOuts outs) {
  return fn(outs == TOuts::Null ? nullptr : reinterpret_cast<void**>(sentinel.Bytes.data()));
}

template <class... A>
constexpr bool HasOut(bool (*)(void*, A...) noexcept) {
  return (kIsOut<A> || ...);
}
constexpr bool HasOut(bool (*)(void**) noexcept) { return true; }

template <class... A>
constexpr bool TakesHandle(bool (*)(void*, A...) noexcept) {
  return true;
}
constexpr bool TakesHandle(bool (*)(void**) noexcept) { return false; }

struct TExportRow {
  std::string_view Name;
  TQVFamily Family;
  bool TakesHandle;  // false for the Create exports
  bool HasOut;       // an out pointer (or Create's handle variable)
  bool (*Call)(void* handle, TSentinel& sentinel, TOuts outs);
};

// The family of an export by its name.
constexpr TQVFamily FamilyOf(std::string_view name) {
  if (name.starts_with("Set")) name.remove_prefix(3);
  if (name.starts_with("QVProjectGroup")) return TQVFamily::ProjectGroup;
  if (name.starts_with("QVProject")) return TQVFamily::Project;
  if (name.starts_with("QVDataItemList")) return TQVFamily::DataItemList;
  if (name.starts_with("QVDataItem")) return TQVFamily::DataItem;
  if (name.starts_with("QVComProfile")) return TQVFamily::ComProfile;
  if (name.starts_with("QVPluginList")) return TQVFamily::PluginList;
  return TQVFamily::TargetSystem;
}

// All 214 rows in binding order.
inline const std::vector<TExportRow>& ExportRows() {
#define SURPIO_TEST_ROW(name, params)                                                   \
  TExportRow{#name, FamilyOf(#name), TakesHandle(&::name), HasOut(&::name),             \
             [](void* handle, TSentinel& sentinel, TOuts outs) {                        \
               return CallRow(&::name, handle, sentinel, outs);                         \
             }},
  static const std::vector<TExportRow> rows{SURPIO_QV_EXPORTS(SURPIO_TEST_ROW)};
#undef SURPIO_TEST_ROW
  return rows;
}

// The rows of one family.
inline std::vector<TExportRow> RowsOf(TQVFamily family) {
  std::vector<TExportRow> rows;
  for (const TExportRow& row : ExportRows()) {
    if (row.Family == family) rows.push_back(row);
  }
  return rows;
}

}  // namespace surpio::runtime::test
