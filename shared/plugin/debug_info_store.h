#pragma once
// Debug-information tables with every block they point to: what the loader
// plug-in hands out and what the runtime parses from a packed blob. The record
// and its blocks live exactly as long as the object; nothing in them points
// into the input they were made from.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "shared/plugin/debug_info_tables.h"

namespace surpio::shared {

class TDebugInfoStore {
 public:
  TDebugInfoStore() = default;
  TDebugInfoStore(const TDebugInfoStore&) = delete;
  TDebugInfoStore& operator=(const TDebugInfoStore&) = delete;

  // The record; its pointers stay valid while the object lives.
  [[nodiscard]] TDebugInfoTables* Record() noexcept { return &FRecord; }

  // Filling. Each call hands over a finished block; the
  // record then points at it. A name is copied into a block of its own; an
  // empty name gives null.
  [[nodiscard]] const char* Name(std::string_view text);
  [[nodiscard]] TDebugInfoSymbol* Symbols(std::vector<TDebugInfoSymbol> block);
  [[nodiscard]] TDebugInfoMember* Members(std::vector<TDebugInfoMember> block);
  [[nodiscard]] TDebugInfoEnumerator* Enumerators(
      std::vector<TDebugInfoEnumerator> block);
  [[nodiscard]] std::uint32_t* Dimensions(std::vector<std::uint32_t> block);
  void SetUnits(std::vector<TDebugInfoUnit> block);
  void SetStructs(std::vector<TDebugInfoStruct> block);
  void SetArrays(std::vector<TDebugInfoArray> block);
  void SetBitFields(std::vector<TDebugInfoBitField> block);
  void SetPointers(std::vector<TDebugInfoPointer> block);
  void SetEnums(std::vector<TDebugInfoEnum> block);

 private:
  TDebugInfoTables FRecord{};
  std::vector<std::unique_ptr<char[]>> FNames;
  // A moved vector keeps its buffer, so pointers taken into these blocks
  // survive the growth of the lists that hold them.
  std::vector<std::vector<TDebugInfoSymbol>> FSymbols;
  std::vector<std::vector<TDebugInfoMember>> FMembers;
  std::vector<std::vector<TDebugInfoEnumerator>> FEnumerators;
  std::vector<std::vector<std::uint32_t>> FDimensions;
  std::vector<TDebugInfoUnit> FUnits;
  std::vector<TDebugInfoStruct> FStructs;
  std::vector<TDebugInfoArray> FArrays;
  std::vector<TDebugInfoBitField> FBitFields;
  std::vector<TDebugInfoPointer> FPointers;
  std::vector<TDebugInfoEnum> FEnums;
};

}  // namespace surpio::shared
