#pragma once
// The debug-information tables that the loader plug-in builds and the runtime
// reads (and also builds itself from a packed blob). The layout is a binary
// contract between two libraries: every record is packed, integers are
// little-endian and pointers are 8 bytes wide. Fields sit at odd offsets, so
// read them by value; never bind a reference or a pointer to one of them.

#include <cstddef>
#include <cstdint>

namespace surpio::shared {

// Names a type together with an index into the table that the kind selects.
enum TDebugInfoTypeKind : std::uint32_t {
  kDebugTypeUnresolved = 0,
  kDebugTypeI8 = 1,
  kDebugTypeU8 = 2,
  kDebugTypeI16 = 3,
  kDebugTypeU16 = 4,
  kDebugTypeI32 = 5,
  kDebugTypeU32 = 6,
  kDebugTypeI64 = 7,
  kDebugTypeU64 = 8,
  kDebugTypeF32 = 9,
  kDebugTypeF64 = 10,
  kDebugTypeStruct = 256,    // index: Structs
  kDebugTypeArray = 257,     // index: Arrays
  kDebugTypeBitField = 258,  // index: BitFields
  kDebugTypePointer = 259,   // index: Pointers
  kDebugTypeEnum = 260,      // index: Enums
  kDebugTypeUnion = 261,     // index: Structs
  kDebugTypeClass = 262,     // index: Structs
};

// Bytes of a base type kind on a byte-addressed target; 0 for other kinds.
[[nodiscard]] constexpr std::uint32_t DebugBaseTypeSize(std::uint32_t kind) noexcept {
  switch (kind) {
    case kDebugTypeI8:
    case kDebugTypeU8:
      return 1;
    case kDebugTypeI16:
    case kDebugTypeU16:
      return 2;
    case kDebugTypeI32:
    case kDebugTypeU32:
    case kDebugTypeF32:
      return 4;
    case kDebugTypeI64:
    case kDebugTypeU64:
    case kDebugTypeF64:
      return 8;
    default:
      return 0;
  }
}

// Kind of a TDebugInfoStruct entry.
enum TDebugInfoStructKind : std::uint32_t {
  kDebugStructKind = 0,
  kDebugUnionKind = 1,
  kDebugClassKind = 2,
};

#pragma pack(push, 1)

// Names are NUL-terminated 8-bit texts; null for an empty name. Where they
// are kept is the owner's matter: nobody frees them but the one who made them.

struct TDebugInfoSymbol {
  std::uint32_t Address;
  std::uint32_t Constant;  // 1 when the type chain holds a const
  std::uint32_t TypeKind;
  std::uint32_t TypeIndex;
  const char* Name;
};

struct TDebugInfoUnit {
  const char* Name;  // the compile unit's file name as the compiler gave it
  std::uint32_t SymbolCount;
  TDebugInfoSymbol* Symbols;
};

struct TDebugInfoArray {
  std::uint32_t ElementKind;
  std::uint32_t ElementIndex;
  std::uint32_t ByteSize;  // of the whole array
  std::uint32_t DimensionCount;
  std::uint32_t* Dimensions;  // element count per dimension, outermost first
};

struct TDebugInfoBitField {
  std::uint32_t StorageKind;  // a base kind
  std::uint32_t BitPosition;  // of the lowest bit, from the storage unit's LSB
  std::uint32_t BitWidth;
};

struct TDebugInfoEnumerator {
  std::uint32_t Value;
  const char* Name;
};

struct TDebugInfoEnum {
  std::uint32_t ByteSize;
  std::uint32_t EnumeratorCount;
  TDebugInfoEnumerator* Enumerators;
  const char* Name;
};

struct TDebugInfoPointer {
  std::uint32_t Size;
  std::uint32_t TargetKind;
  std::uint32_t TargetIndex;
};

struct TDebugInfoMember {
  std::uint32_t TypeKind;
  std::uint32_t TypeIndex;
  std::uint32_t Offset;  // byte offset within the structure
  const char* Name;
};

struct TDebugInfoStruct {
  std::uint32_t Kind;  // TDebugInfoStructKind
  std::uint32_t ByteSize;
  std::uint32_t MemberCount;
  TDebugInfoMember* Members;
  const char* Name;
};

// The record itself. Tables from the loader belong to the loader handle until
// its next Load or Close; the host writes only HostText and zeroes the count
// of an entry array whose pointer is null.
struct TDebugInfoTables {
  std::uint32_t Version;  // 2 from the loader, 0 when parsed from a blob
  std::uint32_t ArrayCount;
  TDebugInfoArray* Arrays;
  std::uint32_t BitFieldCount;
  TDebugInfoBitField* BitFields;
  std::uint32_t UnitCount;
  TDebugInfoUnit* Units;
  std::uint32_t EnumCount;
  TDebugInfoEnum* Enums;
  std::uint32_t PointerCount;
  TDebugInfoPointer* Pointers;
  std::uint32_t StructCount;
  TDebugInfoStruct* Structs;
  const char16_t* HostText;       // the loader leaves it null; nothing reads it
  std::uint32_t BytesPerAddress;  // the loader leaves it 0
};

#pragma pack(pop)

static_assert(sizeof(void*) == 8, "the plug-in records assume 8-byte pointers");

static_assert(sizeof(TDebugInfoSymbol) == 24);
static_assert(offsetof(TDebugInfoSymbol, Name) == 16);
static_assert(sizeof(TDebugInfoUnit) == 20);
static_assert(offsetof(TDebugInfoUnit, SymbolCount) == 8);
static_assert(offsetof(TDebugInfoUnit, Symbols) == 12);
static_assert(sizeof(TDebugInfoArray) == 24);
static_assert(offsetof(TDebugInfoArray, DimensionCount) == 12);
static_assert(offsetof(TDebugInfoArray, Dimensions) == 16);
static_assert(sizeof(TDebugInfoBitField) == 12);
static_assert(sizeof(TDebugInfoEnumerator) == 12);
static_assert(offsetof(TDebugInfoEnumerator, Name) == 4);
static_assert(sizeof(TDebugInfoEnum) == 24);
static_assert(offsetof(TDebugInfoEnum, Enumerators) == 8);
static_assert(offsetof(TDebugInfoEnum, Name) == 16);
static_assert(sizeof(TDebugInfoPointer) == 12);
static_assert(sizeof(TDebugInfoMember) == 20);
static_assert(offsetof(TDebugInfoMember, Name) == 12);
static_assert(sizeof(TDebugInfoStruct) == 28);
static_assert(offsetof(TDebugInfoStruct, Members) == 12);
static_assert(offsetof(TDebugInfoStruct, Name) == 20);

static_assert(sizeof(TDebugInfoTables) == 88);
static_assert(offsetof(TDebugInfoTables, Version) == 0x00);
static_assert(offsetof(TDebugInfoTables, ArrayCount) == 0x04);
static_assert(offsetof(TDebugInfoTables, Arrays) == 0x08);
static_assert(offsetof(TDebugInfoTables, BitFieldCount) == 0x10);
static_assert(offsetof(TDebugInfoTables, BitFields) == 0x14);
static_assert(offsetof(TDebugInfoTables, UnitCount) == 0x1C);
static_assert(offsetof(TDebugInfoTables, Units) == 0x20);
static_assert(offsetof(TDebugInfoTables, EnumCount) == 0x28);
static_assert(offsetof(TDebugInfoTables, Enums) == 0x2C);
static_assert(offsetof(TDebugInfoTables, PointerCount) == 0x34);
static_assert(offsetof(TDebugInfoTables, Pointers) == 0x38);
static_assert(offsetof(TDebugInfoTables, StructCount) == 0x40);
static_assert(offsetof(TDebugInfoTables, Structs) == 0x44);
static_assert(offsetof(TDebugInfoTables, HostText) == 0x4C);
static_assert(offsetof(TDebugInfoTables, BytesPerAddress) == 0x54);

}  // namespace surpio::shared
