#pragma once
// What the loader keeps of the DIEs it reads, list by list. Each record is
// keyed by its DIE's offset within ".debug_info" (the value a reference to it
// holds), and each list is in key order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace surpio::dbgsym {

struct TUnitRecord {
  std::string Name;
  std::uint8_t AddressSize = 4;
};

struct TVariableRecord {
  std::uint64_t Key = 0;
  std::string Name;
  std::optional<std::uint64_t> Location;  // set only for a static address
  bool Declaration = false;
  std::optional<std::uint64_t> Type;
  // The declaration that this definition completes (DW_AT_specification).
  std::optional<std::uint64_t> Specification;
  std::size_t Unit = 0;  // index into TRecordLists::Units
};

// Typedefs, qualifiers, pointers and references: a tag and the type they name.
struct TTypeRefRecord {
  std::uint64_t Key = 0;
  std::uint32_t Tag = 0;
  std::optional<std::uint64_t> Type;
  std::uint8_t AddressSize = 4;  // of the unit that holds it: a pointer's size
};

struct TBaseTypeRecord {
  std::uint64_t Key = 0;
  std::uint64_t ByteSize = 0;
  std::optional<std::uint64_t> BitSize;
  std::uint64_t BitOffset = 0;
  std::uint64_t Encoding = 0;
};

struct TMemberRecord {
  std::string Name;
  std::optional<std::uint64_t> ByteSize;  // a bit field's storage unit
  std::optional<std::uint64_t> BitSize;
  // DWARF 2 to 4: from the storage unit's most significant bit; negative for
  // a field that starts before its unit (packed structures).
  std::int64_t BitOffset = 0;
  std::optional<std::uint64_t> DataBitOffset;  // DWARF 4: from the structure's start
  std::uint64_t Offset = 0;                    // byte offset; 0 without a location
  std::optional<std::uint64_t> Type;
};

struct TStructRecord {
  std::uint64_t Key = 0;
  std::uint32_t Kind = 0;  // TDebugInfoStructKind
  std::uint64_t ByteSize = 0;
  std::string Name;
  std::vector<TMemberRecord> Members;
};

struct TArrayRecord {
  std::uint64_t Key = 0;
  std::optional<std::uint64_t> ByteSize;
  std::optional<std::uint64_t> Type;
  std::vector<std::uint32_t> Dimensions;  // element counts, outermost first
};

struct TSubrangeRecord {
  std::uint64_t Key = 0;
  std::uint64_t Count = 0;
  std::uint64_t LowerBound = 0;
  std::uint64_t UpperBound = 0;
};

struct TEnumeratorRecord {
  std::string Name;
  std::uint64_t Value = 0;
};

struct TEnumRecord {
  std::uint64_t Key = 0;
  std::uint64_t ByteSize = 0;
  std::string Name;
  std::vector<TEnumeratorRecord> Enumerators;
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

  // Puts every keyed list in key order (entries read inside others, such as
  // an array type inside a structure, may arrive out of order).
  void SortByKey();
};

}  // namespace surpio::dbgsym
