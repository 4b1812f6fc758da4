/*
 * Gives checked lookups into TDebugInfoTables and computes type sizes. Each lookup goes through
 * At, which copies an entry only when its table pointer is set and the index is in range. Size and
 * Stride compute sizes in 64 bits and call each other for arrays. They pass a depth so that very
 * deep or looping type chains stop at kMaxDepth. ElementSize and DimensionStride turn any result
 * above 32 bits into 0.
 */
#include "shared/debug_info/debug_info_view.h"

namespace surpio::shared {
namespace {

// Results above this are reported as kMaxSize + 1, which the public calls turn into 0.
constexpr std::uint64_t kMaxSize = UINT32_MAX;

// Entry index of a table held by (count, pointer); nullopt when out of range.
template <class T>
std::optional<T> At(const T* items, std::uint32_t count, std::uint32_t index) noexcept {
  if (items == nullptr || index >= count) return std::nullopt;
  // Returns a copy, so callers never hold a pointer into the tables.
  return items[index];
}

}  // namespace

std::uint32_t TDebugInfoView::UnitCount() const noexcept {
  // A count with a null unit table reads as 0, matching Unit, which returns nothing for every
  // index then.
  return FTables != nullptr && FTables->Units != nullptr ? FTables->UnitCount : 0;
}

std::optional<TDebugInfoUnit> TDebugInfoView::Unit(std::uint32_t index) const noexcept {
  if (FTables == nullptr) return std::nullopt;
  return At(FTables->Units, FTables->UnitCount, index);
}

std::optional<TDebugInfoSymbol> TDebugInfoView::Symbol(const TDebugInfoUnit& unit,
                                                               std::uint32_t index) const noexcept {
  // Needs no FTables check, since the unit carries its own pointer and count.
  return At(unit.Symbols, unit.SymbolCount, index);
}

std::optional<TDebugInfoStruct> TDebugInfoView::Struct(std::uint32_t index) const noexcept {
  if (FTables == nullptr) return std::nullopt;
  return At(FTables->Structs, FTables->StructCount, index);
}

std::optional<TDebugInfoMember> TDebugInfoView::Member(const TDebugInfoStruct& s,
                                                               std::uint32_t index) const noexcept {
  return At(s.Members, s.MemberCount, index);
}

std::optional<TDebugInfoArray> TDebugInfoView::Array(std::uint32_t index) const noexcept {
  if (FTables == nullptr) return std::nullopt;
  return At(FTables->Arrays, FTables->ArrayCount, index);
}

std::optional<std::uint32_t> TDebugInfoView::Dimension(const TDebugInfoArray& array,
                                                       std::uint32_t d) const noexcept {
  return At(array.Dimensions, array.DimensionCount, d);
}

std::optional<TDebugInfoBitField> TDebugInfoView::BitField(
    std::uint32_t index) const noexcept {
  if (FTables == nullptr) return std::nullopt;
  return At(FTables->BitFields, FTables->BitFieldCount, index);
}

std::optional<TDebugInfoPointer> TDebugInfoView::Pointer(
    std::uint32_t index) const noexcept {
  if (FTables == nullptr) return std::nullopt;
  return At(FTables->Pointers, FTables->PointerCount, index);
}

std::optional<TDebugInfoEnum> TDebugInfoView::Enum(std::uint32_t index) const noexcept {
  if (FTables == nullptr) return std::nullopt;
  return At(FTables->Enums, FTables->EnumCount, index);
}

std::optional<TDebugInfoEnumerator> TDebugInfoView::Enumerator(
    const TDebugInfoEnum& e, std::uint32_t index) const noexcept {
  return At(e.Enumerators, e.EnumeratorCount, index);
}

std::uint32_t TDebugInfoView::ElementSize(std::uint32_t kind, std::uint32_t index) const noexcept {
  const std::uint64_t size = Size(kind, index, 0);
  // Starts at depth 0; a 0 result stands for an unknown type and for a size beyond 32 bits alike.
  return size > kMaxSize ? 0 : static_cast<std::uint32_t>(size);
}

std::uint32_t TDebugInfoView::DimensionStride(const TDebugInfoArray& array,
                                              std::uint32_t d) const noexcept {
  const std::uint64_t stride = Stride(array, d, 0);
  return stride > kMaxSize ? 0 : static_cast<std::uint32_t>(stride);
}

std::uint64_t TDebugInfoView::Stride(const TDebugInfoArray& array, std::uint32_t d,
                                     int depth) const noexcept {
  // Dimensions is checked here because the loop below reads it directly, not through At.
  if (d >= array.DimensionCount || array.Dimensions == nullptr) return 0;
  // The element type is one level deeper, so arrays of arrays raise the depth at each step.
  std::uint64_t stride = Size(array.ElementKind, array.ElementIndex, depth + 1);
  for (std::uint32_t later = d + 1; later < array.DimensionCount; ++later) {
    stride *= array.Dimensions[later];
    // Stops once the product passes 32 bits, which also keeps the next 64-bit product from
    // wrapping. Dimensions 5, 10 and 20 of 4-unit elements give strides 800, 80 and 4.
    if (stride > kMaxSize) return kMaxSize + 1;
  }
  return stride;
}

std::uint64_t TDebugInfoView::Size(std::uint32_t kind, std::uint32_t index,
                                   int depth) const noexcept {
  // A depth beyond kMaxDepth gives 0, which ends type chains that refer back to themselves.
  if (FTables == nullptr || depth > kMaxDepth) return 0;
  if (const std::uint32_t base = DebugBaseTypeSize(kind); base != 0) {
    // A target with 16-bit addresses counts its sizes in words.
    return FBytesPerAddress == 2 && base > 1 ? base / 2 : base;
  }
  switch (kind) {
    case kDebugTypeStruct:
    case kDebugTypeUnion:
    case kDebugTypeClass: {
      const auto s = Struct(index);
      // Structures, unions and classes use their stated size; members are not summed.
      return s ? s->ByteSize : 0;
    }
    case kDebugTypeArray: {
      // The whole array: arrays of array types step by their whole rows.
      const auto array = Array(index);
      if (!array) return 0;
      const auto outer = Dimension(*array, 0);
      if (!outer) return 0;
      // The stride of dimension 0 already includes all later counts, so the 5 x 10 x 20 example
      // gives 800 * 5 = 4000.
      const std::uint64_t size = Stride(*array, 0, depth) * *outer;
      return size > kMaxSize ? kMaxSize + 1 : size;
    }
    case kDebugTypeBitField: {
      const auto field = BitField(index);
      // A bit field is measured by its storage kind, one level deeper, with index 0.
      return field ? Size(field->StorageKind, 0, depth + 1) : 0;
    }
    case kDebugTypePointer: {
      const auto pointer = Pointer(index);
      // The pointer's stored size is used as is, without the halving applied to base types.
      return pointer ? pointer->Size : 0;
    }
    case kDebugTypeEnum: {
      const auto e = Enum(index);
      return e ? e->ByteSize : 0;
    }
    default:
      return 0;
  }
}

}  // namespace surpio::shared
