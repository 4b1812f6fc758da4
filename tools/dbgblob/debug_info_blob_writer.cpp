/*
 * Serialises debug-information tables into a flat byte payload, and wraps a payload in a
 * compressed, checksummed blob. WriteDebugInfoPayload appends through TWriter: each number as four
 * bytes, each name as its characters plus a zero byte. The order is fixed: the "DDI" tag, the
 * format version, then units with their symbols, arrays, bit fields, enums, pointers and structs.
 * Each table and each nested list is preceded by its entry count. PackDebugInfoBlob LZMA-packs
 * such a payload and puts an 8-byte header before it.
 */
#include "tools/dbgblob/debug_info_blob_writer.h"

#include <string_view>

#include "shared/base/byte_order.h"
#include "shared/base/crc16.h"
#include "shared/base/error.h"
#include "shared/pack/pack.h"

namespace surpio::dbgblob {
namespace {

class TWriter {
 public:
  void U32(std::uint32_t value) { shared::AppendLe(FBytes, value, 4); }
  // A null text is written as a lone zero byte, so every name ends in a terminator. A text stops
  // at its first zero byte, because string_view measures it up to there.
  void Text(const char* text) {
    // Byte by byte: GCC 12 at -O3 takes a range insert into an empty
    // vector for an overflow (-Wstringop-overflow, a false positive).
    if (text != nullptr) {
      for (const char c : std::string_view(text)) FBytes.push_back(static_cast<std::uint8_t>(c));
    }
    FBytes.push_back(0);
  }
  // Moves the bytes out and leaves the buffer in a moved-from state, so Take is the last call made
  // on a writer.
  std::vector<std::uint8_t> Take() { return std::move(FBytes); }

 private:
  std::vector<std::uint8_t> FBytes;
};

// Entries of a table whose pointer may be null.
template <class T>
std::uint32_t CountOf(const T* items, std::uint32_t count) {
  // A null table counts as empty whatever its count says. So the loops never index a null pointer,
  // and each count written matches the entries that follow it.
  return items == nullptr ? 0 : count;
}

}  // namespace

std::vector<std::uint8_t> WriteDebugInfoPayload(const shared::TDebugInfoTables& tables,
                                                std::uint32_t formatVersion,
                                                std::uint32_t bytesPerAddress) {
  TWriter out;
  out.Text("DDI");
  out.U32(formatVersion);

  // Counts are written before their entries so a reader knows how many to read. The same pattern
  // repeats for every table below.
  const std::uint32_t units = CountOf(tables.Units, tables.UnitCount);
  out.U32(units);
  for (std::uint32_t u = 0; u < units; ++u) {
    const shared::TDebugInfoUnit unit = tables.Units[u];
    out.Text(unit.Name);
    const std::uint32_t symbols = CountOf(unit.Symbols, unit.SymbolCount);
    out.U32(symbols);
    for (std::uint32_t s = 0; s < symbols; ++s) {
      const shared::TDebugInfoSymbol symbol = unit.Symbols[s];
      out.U32(symbol.Address);
      out.U32(symbol.Constant);
      out.U32(symbol.TypeKind);
      out.U32(symbol.TypeIndex);
      out.Text(symbol.Name);
    }
  }
  const std::uint32_t arrays = CountOf(tables.Arrays, tables.ArrayCount);
  out.U32(arrays);
  for (std::uint32_t a = 0; a < arrays; ++a) {
    const shared::TDebugInfoArray array = tables.Arrays[a];
    out.U32(array.ElementKind);
    out.U32(array.ElementIndex);
    out.U32(array.ByteSize);
    const std::uint32_t dimensions = CountOf(array.Dimensions, array.DimensionCount);
    out.U32(dimensions);
    for (std::uint32_t d = 0; d < dimensions; ++d) out.U32(array.Dimensions[d]);
  }
  const std::uint32_t bitFields = CountOf(tables.BitFields, tables.BitFieldCount);
  out.U32(bitFields);
  for (std::uint32_t b = 0; b < bitFields; ++b) {
    const shared::TDebugInfoBitField field = tables.BitFields[b];
    out.U32(field.StorageKind);
    out.U32(field.BitPosition);
    out.U32(field.BitWidth);
  }
  const std::uint32_t enums = CountOf(tables.Enums, tables.EnumCount);
  out.U32(enums);
  for (std::uint32_t e = 0; e < enums; ++e) {
    const shared::TDebugInfoEnum entry = tables.Enums[e];
    out.U32(entry.ByteSize);
    out.Text(entry.Name);
    const std::uint32_t enumerators = CountOf(entry.Enumerators, entry.EnumeratorCount);
    out.U32(enumerators);
    for (std::uint32_t k = 0; k < enumerators; ++k) {
      const shared::TDebugInfoEnumerator enumerator = entry.Enumerators[k];
      out.U32(enumerator.Value);
      out.Text(enumerator.Name);
    }
  }
  const std::uint32_t pointers = CountOf(tables.Pointers, tables.PointerCount);
  out.U32(pointers);
  for (std::uint32_t p = 0; p < pointers; ++p) {
    const shared::TDebugInfoPointer pointer = tables.Pointers[p];
    out.U32(pointer.Size);
    out.U32(pointer.TargetKind);
    out.U32(pointer.TargetIndex);
  }
  const std::uint32_t structs = CountOf(tables.Structs, tables.StructCount);
  out.U32(structs);
  for (std::uint32_t s = 0; s < structs; ++s) {
    const shared::TDebugInfoStruct entry = tables.Structs[s];
    out.U32(entry.Kind);
    out.U32(entry.ByteSize);
    out.Text(entry.Name);
    const std::uint32_t members = CountOf(entry.Members, entry.MemberCount);
    out.U32(members);
    for (std::uint32_t m = 0; m < members; ++m) {
      const shared::TDebugInfoMember member = entry.Members[m];
      out.U32(member.TypeKind);
      out.U32(member.TypeIndex);
      out.U32(member.Offset);
      out.Text(member.Name);
    }
  }
  // Format version 1 ends after the structs; later versions add the address size as one final
  // word.
  if (formatVersion > 1) out.U32(bytesPerAddress);
  return out.Take();
}

// The header is 8 bytes. The first 4 hold the total length, header included. The next 2 hold a
// CRC-16 with polynomial 0x1021 and start value 0, taken over the packed bytes only. The last 2
// are zero. The packed bytes follow; for example, 100 packed bytes give a total of 108.
std::vector<std::uint8_t> PackDebugInfoBlob(std::span<const std::uint8_t> payload) {
  const std::vector<std::uint8_t> packed = shared::Pack(payload, shared::kPackLzma);
  const std::uint64_t total = std::uint64_t{8} + packed.size();
  // The sum is taken in 64 bits so it cannot wrap before being checked against the 4-byte length
  // field.
  if (total > UINT32_MAX) throw shared::InvalidArgument("debug information blob above 4 GiB");
  const std::uint16_t crc = shared::Crc16Of(packed, 0x1021, 0);
  std::vector<std::uint8_t> blob;
  blob.reserve(static_cast<std::size_t>(total));
  shared::AppendLe(blob, total, 4);
  shared::AppendLe(blob, crc, 2);
  shared::AppendLe(blob, 0, 2);
  blob.insert(blob.end(), packed.begin(), packed.end());
  return blob;
}

}  // namespace surpio::dbgblob
