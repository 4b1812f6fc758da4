/*
 * A test wrapper around TLoader that records every log line with its level and looks names up in
 * the tables the last load built. The constructor points the loader's callback target at FLog and
 * installs Collect, so each message sent during LoadFile or LoadImage lands in Log(). Every lookup
 * fetches Tables() afresh and scans linearly, returning null when there are no tables or no match;
 * Member is static and works on any structure pointer, null included.
 */
#pragma once
// A loader with its log captured, and lookups into the tables it builds.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugins/dbgsym_elf/loader.h"
#include "shared/plugin/utf16.h"

namespace surpio::dbgsym::test {

inline std::string FixturePath(std::string_view name) {
  return std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/" + std::string(name);
}

// Maps a null name to the empty string, so an anonymous entry can be compared without a null
// check.
inline std::string NameOf(const char* name) {
  return name == nullptr ? std::string() : std::string(name);
}

class TLoaderHarness {
 public:
  // FLog is declared before FLoader, so the vector already exists when the loader is built and is
  // destroyed after it.
  explicit TLoaderHarness(const TLoaderSettings& settings = {}) : FLoader(settings) {
    FLoader.SetCallbackTarget(&FLog);
    FLoader.SetLogCallback(&TLoaderHarness::Collect);
  }

  std::uint32_t LoadFile(const std::string& path) { return FLoader.Load(path); }
  std::uint32_t LoadImage(std::span<const std::uint8_t> image) { return FLoader.LoadImage(image); }

  [[nodiscard]] TLoader& Loader() noexcept { return FLoader; }
  [[nodiscard]] const shared::TDebugInfoTables* Tables() noexcept { return FLoader.Tables(); }
  [[nodiscard]] const std::vector<std::pair<int, std::string>>& Log() const noexcept {
    return FLog;
  }
  // Counts lines at exactly the given level whose text contains text anywhere.
  [[nodiscard]] std::size_t CountLog(int level, std::string_view text) const {
    std::size_t count = 0;
    for (const auto& [l, t] : FLog)
      count += (l == level && t.find(text) != std::string::npos) ? 1 : 0;
    return count;
  }

  // Lookups; null when absent.
  [[nodiscard]] const shared::TDebugInfoUnit* Unit(std::string_view name) {
    const auto* t = Tables();
    for (std::uint32_t i = 0; t != nullptr && i < t->UnitCount; ++i) {
      if (NameOf(t->Units[i].Name) == name) return &t->Units[i];
    }
    return nullptr;
  }
  [[nodiscard]] const shared::TDebugInfoSymbol* Symbol(std::string_view unit,
                                                       std::string_view name) {
    const shared::TDebugInfoUnit* u = Unit(unit);
    for (std::uint32_t i = 0; u != nullptr && i < u->SymbolCount; ++i) {
      if (NameOf(u->Symbols[i].Name) == name) return &u->Symbols[i];
    }
    return nullptr;
  }
  // The first structure called name.
  [[nodiscard]] const shared::TDebugInfoStruct* Struct(std::string_view name) {
    const auto* t = Tables();
    for (std::uint32_t i = 0; t != nullptr && i < t->StructCount; ++i) {
      if (NameOf(t->Structs[i].Name) == name) return &t->Structs[i];
    }
    return nullptr;
  }
  [[nodiscard]] static const shared::TDebugInfoMember* Member(const shared::TDebugInfoStruct* s,
                                                              std::string_view name) {
    for (std::uint32_t i = 0; s != nullptr && i < s->MemberCount; ++i) {
      if (NameOf(s->Members[i].Name) == name) return &s->Members[i];
    }
    return nullptr;
  }
  [[nodiscard]] const shared::TDebugInfoEnum* Enum(std::string_view firstEnumerator) {
    const auto* t = Tables();
    for (std::uint32_t i = 0; t != nullptr && i < t->EnumCount; ++i) {
      if (t->Enums[i].EnumeratorCount > 0 &&
          NameOf(t->Enums[i].Enumerators[0].Name) == firstEnumerator) {
        return &t->Enums[i];
      }
    }
    return nullptr;
  }

 private:
  // The target must be the FLog vector, as set in the constructor; each UTF-16 message is stored
  // as UTF-8 with its level.
  static void Collect(void* target, std::uint8_t level, const char16_t* text) {
    static_cast<std::vector<std::pair<int, std::string>>*>(target)->emplace_back(
        level, shared::Utf16ToUtf8(text));
  }

  std::vector<std::pair<int, std::string>> FLog;
  TLoader FLoader;
};

}  // namespace surpio::dbgsym::test
