#pragma once
// Read-only, checked access to a TDebugInfoTables record, whoever built it,
// and the size rules of its types in target address units. Entries come back
// by value (the records are packed); an index beyond its table, or a table
// whose pointer is null, gives nothing.

#include <cstdint>
#include <optional>

#include "shared/plugin/debug_info_tables.h"

namespace surpio::shared {

class TDebugInfoView {
 public:
  // Deepest nesting of array element types that ElementSize follows.
  static constexpr int kMaxDepth = 32;

  // tables may be null (no tables held); it must outlive the view.
  // bytesPerAddress: the tables' bytes per target address unit (1 or 2 matter).
  TDebugInfoView(const TDebugInfoTables* tables, std::int32_t bytesPerAddress) noexcept
      : FTables(tables), FBytesPerAddress(bytesPerAddress) {}

  [[nodiscard]] bool Held() const noexcept { return FTables != nullptr; }

  [[nodiscard]] std::uint32_t UnitCount() const noexcept;
  [[nodiscard]] std::optional<TDebugInfoUnit> Unit(std::uint32_t index) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoSymbol> Symbol(const TDebugInfoUnit& unit,
                                                               std::uint32_t index) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoStruct> Struct(std::uint32_t index) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoMember> Member(const TDebugInfoStruct& s,
                                                               std::uint32_t index) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoArray> Array(std::uint32_t index) const noexcept;
  // Element count of dimension d; nullopt beyond the dimensions.
  [[nodiscard]] std::optional<std::uint32_t> Dimension(const TDebugInfoArray& array,
                                                       std::uint32_t d) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoBitField> BitField(
      std::uint32_t index) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoPointer> Pointer(
      std::uint32_t index) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoEnum> Enum(std::uint32_t index) const noexcept;
  [[nodiscard]] std::optional<TDebugInfoEnumerator> Enumerator(
      const TDebugInfoEnum& e, std::uint32_t index) const noexcept;

  // Size of one value of the type in address units: base types by their
  // width (halved where an address unit holds two bytes), structures,
  // pointers and enumerations by their stated size, bit fields by their
  // storage, an array by its element size times all its element counts.
  // 0 for no tables, an unknown kind, an index beyond its table, or a size
  // beyond 32 bits.
  [[nodiscard]] std::uint32_t ElementSize(std::uint32_t kind, std::uint32_t index) const noexcept;
  // Address units between consecutive indices of dimension d: the element
  // size times the counts of all later dimensions. 0 when d is no dimension.
  [[nodiscard]] std::uint32_t DimensionStride(const TDebugInfoArray& array,
                                              std::uint32_t d) const noexcept;

 private:
  [[nodiscard]] std::uint64_t Size(std::uint32_t kind, std::uint32_t index,
                                   int depth) const noexcept;
  [[nodiscard]] std::uint64_t Stride(const TDebugInfoArray& array, std::uint32_t d,
                                     int depth) const noexcept;

  const TDebugInfoTables* FTables;
  std::int32_t FBytesPerAddress;
};

}  // namespace surpio::shared
