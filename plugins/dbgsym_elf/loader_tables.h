#pragma once
// The tables a load hands out, with every block they point to. The record and
// its blocks live exactly as long as the object; nothing in them points into
// the file image or the record lists.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "shared/plugin/debug_info_tables.h"

namespace surpio::dbgsym {

class TLoaderTables {
 public:
  TLoaderTables() = default;
  TLoaderTables(const TLoaderTables&) = delete;
  TLoaderTables& operator=(const TLoaderTables&) = delete;

  // The record; its pointers stay valid while the object lives.
  [[nodiscard]] shared::TDebugInfoTables* Record() noexcept { return &FRecord; }

  // Filling, used by the builder. Each call hands over a finished block; the
  // record then points at it. A name is copied into a block of its own; an
  // empty name gives null.
  [[nodiscard]] const char* Name(std::string_view text);
  [[nodiscard]] shared::TDebugInfoSymbol* Symbols(std::vector<shared::TDebugInfoSymbol> block);
  [[nodiscard]] shared::TDebugInfoMember* Members(std::vector<shared::TDebugInfoMember> block);
  [[nodiscard]] shared::TDebugInfoEnumerator* Enumerators(
      std::vector<shared::TDebugInfoEnumerator> block);
  [[nodiscard]] std::uint32_t* Dimensions(std::vector<std::uint32_t> block);
  void SetUnits(std::vector<shared::TDebugInfoUnit> block);
  void SetStructs(std::vector<shared::TDebugInfoStruct> block);
  void SetArrays(std::vector<shared::TDebugInfoArray> block);
  void SetBitFields(std::vector<shared::TDebugInfoBitField> block);
  void SetPointers(std::vector<shared::TDebugInfoPointer> block);
  void SetEnums(std::vector<shared::TDebugInfoEnum> block);

 private:
  shared::TDebugInfoTables FRecord{};
  std::vector<std::unique_ptr<char[]>> FNames;
  // A moved vector keeps its buffer, so pointers taken into these blocks
  // survive the growth of the lists that hold them.
  std::vector<std::vector<shared::TDebugInfoSymbol>> FSymbols;
  std::vector<std::vector<shared::TDebugInfoMember>> FMembers;
  std::vector<std::vector<shared::TDebugInfoEnumerator>> FEnumerators;
  std::vector<std::vector<std::uint32_t>> FDimensions;
  std::vector<shared::TDebugInfoUnit> FUnits;
  std::vector<shared::TDebugInfoStruct> FStructs;
  std::vector<shared::TDebugInfoArray> FArrays;
  std::vector<shared::TDebugInfoBitField> FBitFields;
  std::vector<shared::TDebugInfoPointer> FPointers;
  std::vector<shared::TDebugInfoEnum> FEnums;
};

}  // namespace surpio::dbgsym
