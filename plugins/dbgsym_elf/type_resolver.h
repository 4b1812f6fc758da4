#pragma once
// Resolves a type reference of the records into the (kind, index) pair of the
// tables, with the constant flag of its chain. Pointer and bit-field entries
// are made on the way; equal entries are shared.

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "plugins/dbgsym_elf/record_lists.h"
#include "shared/plugin/debug_info_tables.h"

namespace surpio::dbgsym {

struct TResolvedType {
  std::uint32_t Kind = shared::kDebugTypeUnresolved;
  std::uint32_t Index = 0;
  bool Constant = false;  // a const qualifier lies on the chain followed
  // Bytes of the type where the records state them (also for base types
  // without a kind, such as _Bool); 0 otherwise.
  std::uint64_t ByteSize = 0;
};

class TTypeResolver {
 public:
  // Longest chain of typedefs, qualifiers and pointers followed; a longer one
  // (or a loop, which only a malformed file holds) ends unresolved.
  static constexpr int kMaxDepth = 64;

  // lists must be in key order and outlive the resolver.
  explicit TTypeResolver(const TRecordLists& lists) noexcept : FLists(lists) {}

  // Kind 0 for no reference, a reference to nothing the loader keeps, or an
  // unsupported base type.
  [[nodiscard]] TResolvedType Resolve(std::optional<std::uint64_t> reference);

  // The index of a bit-field entry with these values.
  [[nodiscard]] std::uint32_t BitField(std::uint32_t storageKind, std::uint32_t position,
                                       std::uint32_t width);

  [[nodiscard]] const std::vector<shared::TDebugInfoBitField>& BitFields() const noexcept {
    return FBitFields;
  }
  [[nodiscard]] const std::vector<shared::TDebugInfoPointer>& Pointers() const noexcept {
    return FPointers;
  }

  // The kind of a base type of a DWARF encoding and byte size; 0 for those
  // the tables have no kind for (boolean, address, complex, odd sizes).
  [[nodiscard]] static std::uint32_t BaseKind(std::uint64_t encoding, std::uint64_t size) noexcept;
  // Bytes of a base kind (1 to 10); 0 for any other kind.
  [[nodiscard]] static std::uint32_t BaseKindSize(std::uint32_t kind) noexcept;

 private:
  [[nodiscard]] TResolvedType Resolve(std::optional<std::uint64_t> reference, int depth);
  [[nodiscard]] std::uint32_t Pointer(std::uint32_t size, std::uint32_t targetKind,
                                      std::uint32_t targetIndex);

  const TRecordLists& FLists;
  std::vector<shared::TDebugInfoBitField> FBitFields;
  std::vector<shared::TDebugInfoPointer> FPointers;
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> FBitFieldIndex;
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> FPointerIndex;
};

}  // namespace surpio::dbgsym
