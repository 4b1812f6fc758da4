#pragma once
// What the loader keeps of the DIEs it reads, list by list. Each record is
// keyed by its DIE's offset within ".debug_info" (the value a reference to it
// holds), and each list is in key order. Names are views into the file image
// (its string sections and inline texts): the lists live no longer than the
// image, and the tables built from them copy every name. Children (members,
// enumerators, dimensions) sit in lists of their own, each record naming the
// run of its own; a firmware image has hundreds of thousands of them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace surpio::dbgsym {

struct TUnitRecord {
  std::string_view Name;
  std::uint8_t AddressSize = 4;
};

struct TVariableRecord {
  std::uint64_t Key = 0;
  std::string_view Name;
  std::optional<std::uint64_t> Location;  // set only for a static address
  std::optional<std::uint64_t> Type;
  // The declaration that this definition completes (DW_AT_specification).
  std::optional<std::uint64_t> Specification;
  std::uint32_t Unit = 0;  // index into TRecordLists::Units
  bool Declaration = false;
};

// Typedefs, qualifiers, pointers and references: a tag and the type they name.
struct TTypeRefRecord {
  std::uint64_t Key = 0;
  std::optional<std::uint64_t> Type;
  std::uint32_t Tag = 0;
  std::uint8_t AddressSize = 4;  // of the unit that holds it: a pointer's size
};

struct TBaseTypeRecord {
  std::uint64_t Key = 0;
  std::uint64_t ByteSize = 0;
  std::optional<std::uint64_t> BitSize;
  std::uint64_t BitOffset = 0;
  std::uint64_t Encoding = 0;
};

// What a member that is a bit field says of its bits.
struct TBitFieldRecord {
  std::optional<std::uint64_t> ByteSize;  // the storage unit's
  std::uint64_t BitSize = 0;
  // DWARF 2 to 4: from the storage unit's most significant bit; negative for
  // a field that starts before its unit (packed structures).
  std::int64_t BitOffset = 0;
  std::optional<std::uint64_t> DataBitOffset;  // DWARF 4: from the structure's start
};

struct TMemberRecord {
  static constexpr std::uint32_t kNoBitField = UINT32_MAX;

  std::string_view Name;
  std::uint64_t Offset = 0;  // byte offset; 0 without a location
  std::uint64_t Type = 0;    // valid when HasType
  // Index into TRecordLists::BitFields for a member with a bit size.
  std::uint32_t BitField = kNoBitField;
  bool HasType = false;

  [[nodiscard]] std::optional<std::uint64_t> TypeRef() const noexcept {
    return HasType ? std::optional<std::uint64_t>(Type) : std::nullopt;
  }
};

// A run of a child list: [First, First + Count).
struct TChildren {
  std::size_t First = 0;
  std::size_t Count = 0;
};

struct TStructRecord {
  std::uint64_t Key = 0;
  std::uint64_t ByteSize = 0;
  std::string_view Name;
  TChildren Members;       // in TRecordLists::Members
  std::uint32_t Kind = 0;  // TDebugInfoStructKind
};

struct TArrayRecord {
  std::uint64_t Key = 0;
  std::optional<std::uint64_t> ByteSize;
  std::optional<std::uint64_t> Type;
  TChildren Dimensions;  // element counts in TRecordLists::Dimensions, outermost first
};

struct TSubrangeRecord {
  std::uint64_t Key = 0;
  std::uint64_t Count = 0;
  std::uint64_t LowerBound = 0;
  std::uint64_t UpperBound = 0;
};

struct TEnumeratorRecord {
  std::string_view Name;
  std::uint64_t Value = 0;
};

struct TEnumRecord {
  std::uint64_t Key = 0;
  std::uint64_t ByteSize = 0;
  std::string_view Name;
  TChildren Enumerators;  // in TRecordLists::Enumerators
};

struct TRecordLists {
  std::vector<TUnitRecord> Units;
  std::vector<TVariableRecord> Variables;
  std::vector<TTypeRefRecord> TypeRefs;
  std::vector<TBaseTypeRecord> BaseTypes;
  std::vector<TStructRecord> Structs;
  std::vector<TArrayRecord> Arrays;
  std::vector<TSubrangeRecord> Subranges;
  std::vector<TEnumRecord> Enums;
  // The children, each run in the order read.
  std::vector<TMemberRecord> Members;
  std::vector<TBitFieldRecord> BitFields;
  std::vector<std::uint32_t> Dimensions;
  std::vector<TEnumeratorRecord> Enumerators;

  // Makes room for what .debug_info of infoSize bytes typically holds, so
  // the lists seldom move while they fill: at most limit records each.
  void Reserve(std::size_t infoSize, std::size_t limit);

  // Puts every keyed list in key order (entries read inside others, such as
  // an array type inside a structure, may arrive out of order).
  void SortByKey();
};

}  // namespace surpio::dbgsym
