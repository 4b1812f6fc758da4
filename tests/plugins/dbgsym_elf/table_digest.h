/*
 * Builds a 64-bit FNV-1a hash over every debug-information table, visiting units with their
 * symbols, then arrays, bit fields, enums with their enumerators, pointers and structs with their
 * members, in that fixed order. Each section's count is hashed before its entries, and each name
 * is hashed by its length and text. The whole walk runs in the constructor, so an object holds one
 * finished digest that Hex only formats. The recorded digests in the digest test depend on this
 * exact order and encoding.
 */
#pragma once
// A digest of everything the debug-information tables hold, following every
// pointer (names by their text, never their address): two loads that give the
// same digest hand the runtime the same tables.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "shared/plugin/debug_info_tables.h"

namespace surpio::dbgsym::test {

class TTableDigest {
 public:
  // Reordering or adding any Add or Name call changes every digest, including those of unchanged
  // tables.
  explicit TTableDigest(const shared::TDebugInfoTables& t) {
    Add(t.Version);
    Add(t.BytesPerAddress);
    // Only whether HostText is present counts, not what it points to.
    Add(t.HostText == nullptr ? 0u : 1u);
    // Hashing each count before its entries keeps sections apart, so an entry moved from one
    // section to the next changes the digest.
    Add(t.UnitCount);
    for (std::uint32_t u = 0; u < t.UnitCount; ++u) {
      const shared::TDebugInfoUnit unit = t.Units[u];
      Name(unit.Name);
      Add(unit.SymbolCount);
      for (std::uint32_t s = 0; s < unit.SymbolCount; ++s) {
        const shared::TDebugInfoSymbol symbol = unit.Symbols[s];
        Add(symbol.Address);
        Add(symbol.Constant);
        Add(symbol.TypeKind);
        Add(symbol.TypeIndex);
        Name(symbol.Name);
      }
    }
    Add(t.ArrayCount);
    for (std::uint32_t a = 0; a < t.ArrayCount; ++a) {
      const shared::TDebugInfoArray array = t.Arrays[a];
      Add(array.ElementKind);
      Add(array.ElementIndex);
      Add(array.ByteSize);
      Add(array.DimensionCount);
      for (std::uint32_t d = 0; d < array.DimensionCount; ++d) Add(array.Dimensions[d]);
    }
    Add(t.BitFieldCount);
    for (std::uint32_t b = 0; b < t.BitFieldCount; ++b) {
      const shared::TDebugInfoBitField bits = t.BitFields[b];
      Add(bits.StorageKind);
      Add(bits.BitPosition);
      Add(bits.BitWidth);
    }
    Add(t.EnumCount);
    for (std::uint32_t e = 0; e < t.EnumCount; ++e) {
      const shared::TDebugInfoEnum entry = t.Enums[e];
      Add(entry.ByteSize);
      Name(entry.Name);
      Add(entry.EnumeratorCount);
      for (std::uint32_t i = 0; i < entry.EnumeratorCount; ++i) {
        const shared::TDebugInfoEnumerator enumerator = entry.Enumerators[i];
        Add(enumerator.Value);
        Name(enumerator.Name);
      }
    }
    Add(t.PointerCount);
    for (std::uint32_t p = 0; p < t.PointerCount; ++p) {
      const shared::TDebugInfoPointer pointer = t.Pointers[p];
      Add(pointer.Size);
      Add(pointer.TargetKind);
      Add(pointer.TargetIndex);
    }
    Add(t.StructCount);
    for (std::uint32_t s = 0; s < t.StructCount; ++s) {
      const shared::TDebugInfoStruct entry = t.Structs[s];
      Add(entry.Kind);
      Add(entry.ByteSize);
      Name(entry.Name);
      Add(entry.MemberCount);
      for (std::uint32_t m = 0; m < entry.MemberCount; ++m) {
        const shared::TDebugInfoMember member = entry.Members[m];
        Add(member.TypeKind);
        Add(member.TypeIndex);
        Add(member.Offset);
        Name(member.Name);
      }
    }
  }

  // 16 hexadecimal digits.
  [[nodiscard]] std::string Hex() const {
    char text[17];
    // The %016llx format zero-pads to 16 digits; the 17th char holds the terminating NUL.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(FHash));
    return text;
  }

 private:
  // FNV-1a, 64 bits.
  void Byte(std::uint8_t b) {
    // The xor comes before the multiply, which is what makes this FNV-1a and not FNV-1.
    FHash ^= b;
    FHash *= 0x100000001b3ULL;
  }
  void Add(std::uint32_t v) {
    // Bytes are fed least significant first, whatever the host order, so the same tables give the
    // same digest on any machine.
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // A null name and an empty one differ; the length keeps names apart.
  void Name(const char* name) {
    // A null name hashes as the single byte 0xFF. An empty name hashes as 0xFE followed by a zero
    // length, so the two never match.
    if (name == nullptr) {
      Byte(0xFF);
      return;
    }
    const std::size_t length = std::strlen(name);
    Byte(0xFE);
    // The length prefix keeps the pairs "ab","c" and "a","bc" from hashing alike.
    Add(static_cast<std::uint32_t>(length));
    for (std::size_t i = 0; i < length; ++i) Byte(static_cast<std::uint8_t>(name[i]));
  }

  // The FNV-1a 64-bit offset basis; Byte multiplies by the matching prime.
  std::uint64_t FHash = 0xcbf29ce484222325ULL;
};

}  // namespace surpio::dbgsym::test
