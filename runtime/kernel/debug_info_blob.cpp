/*
 * Checks, unpacks and parses a device's debug-information blob into tables held by a
 * TParsedDebugInfo. UnpackDebugInfoBlob verifies the size field and CRC through
 * CheckDebugInfoBlob, unpacks with LZMA, and turns each refusal into a DebugInfoBlobError carrying
 * its fault. ParseDebugInfoPayload then runs a fresh TDebugInfoPayloadParser over the payload. The
 * parser reads through TPayloadReader, which throws FormatError at the first read past the end,
 * and it bounds every count by the bytes left before sizing a vector. Every table, block and name
 * is charged against a budget of kDebugInfoTablesPerPayloadByte bytes per payload byte, so
 * oversized tables are refused before their memory is taken.
 */
#include "runtime/kernel/debug_info_blob.h"

#include <cstring>
#include <string>

#include "shared/base/byte_cursor.h"
#include "shared/base/byte_order.h"
#include "shared/base/crc16.h"
#include "shared/pack/pack.h"

namespace surpio::runtime {
namespace {

// The payload's reads on the base cursor; running out throws.
class TPayloadReader {
 public:
  explicit TPayloadReader(std::span<const std::uint8_t> data) noexcept : FCursor(data) {}

  std::uint32_t U32() {
    const std::uint32_t value = FCursor.U32();
    // The value is read first and the cursor's state checked after, so a short read throws with
    // the offset where the cursor failed.
    Check("debug information payload cut short");
    return value;
  }
  // The text up to its 0 byte.
  std::string_view Text() {
    const std::string_view text = FCursor.CString();
    // A text with no 0 byte before the end throws instead of running past the payload.
    Check("debug information text not terminated");
    return text;
  }
  // A count of entries of at least minBytes each: no more than the rest can hold.
  std::uint32_t Count(std::size_t minBytes) {
    // The offset is taken before the count is read, so the error points at the count itself.
    const std::size_t at = FCursor.Position();
    const std::uint32_t count = U32();
    // Dividing keeps the test free of overflow. Example: with 100 bytes left and minBytes 17, at
    // most 5 symbols fit, and a count of 6 throws.
    if (count > FCursor.Remaining() / minBytes) {
      throw shared::FormatError(
          at, "debug information count " + std::to_string(count) + " exceeds the payload");
    }
    return count;
  }

 private:
  void Check(const char* what) const {
    if (!FCursor.Ok()) throw shared::FormatError(FCursor.FailedAt(), what);
  }

  shared::TByteCursor FCursor;
};

// Smallest encodings of the payload's records (a text is at least its 0).
constexpr std::size_t kMinSymbol = 4 * 4 + 1;
// One byte for the unit name's 0, four for its symbol count, and the one symbol every unit must
// hold: 22 bytes.
constexpr std::size_t kMinUnit = 1 + 4 + kMinSymbol;  // a unit holds a symbol
constexpr std::size_t kMinArray = 4 * 4;
constexpr std::size_t kMinDimension = 4;
constexpr std::size_t kMinBitField = 3 * 4;
// Byte size, the name's 0, and the enumerator count.
constexpr std::size_t kMinEnum = 4 + 1 + 4;
constexpr std::size_t kMinEnumerator = 4 + 1;
constexpr std::size_t kMinPointer = 3 * 4;
// Kind, byte size, the name's 0, and the member count.
constexpr std::size_t kMinStruct = 4 + 4 + 1 + 4;
// Type kind, type index, offset, and the name's 0.
constexpr std::size_t kMinMember = 3 * 4 + 1;

// What a separately allocated block costs besides its bytes: the
// allocator's header and rounding, and the entry that holds it.
constexpr std::size_t kBlockCost = 32;

}  // namespace

// Reads a payload into a TParsedDebugInfo. Every block is charged to the
// budget before it is made, so a payload that would take more is refused
// before the memory is taken.
class TDebugInfoPayloadParser {
 public:
  // Example: a 1,000-byte payload may build tables of up to 8,000 bytes.
  explicit TDebugInfoPayloadParser(std::span<const std::uint8_t> payload)
      : FIn(payload),
        FPayloadSize(payload.size()),
        FBudget(kDebugInfoTablesPerPayloadByte * payload.size()) {}

  std::unique_ptr<TParsedDebugInfo> Parse() {
    // The first text is compared whole, up to its 0, so anything other than exactly the tag is
    // refused at offset 0 before FOut exists.
    if (FIn.Text() != kDebugInfoPayloadTag)
      throw shared::FormatError(0, "no debug information payload");
    FOut = std::make_unique<TParsedDebugInfo>();
    // Read unsigned and stored signed. Further down it decides whether the bytes-per-address field
    // follows the structures.
    FOut->FFormatVersion = static_cast<std::int32_t>(FIn.U32());

    shared::TDebugInfoStore& store = FOut->FStore;
    // Each table is a count followed by its entries, in the fixed order units, arrays, bit fields,
    // enumerations, pointers, structures. Reading out of this order would misread every later
    // field.
    std::vector<shared::TDebugInfoUnit> units(Entries<shared::TDebugInfoUnit>(kMinUnit));
    for (std::size_t u = 0; u < units.size(); ++u) {
      shared::TDebugInfoUnit& unit = units[u];
      unit.Name = Name(FIn.Text());
      // Each unit's symbols form a block of their own, charged a block cost on top of their
      // entries.
      std::vector<shared::TDebugInfoSymbol> symbols(Block<shared::TDebugInfoSymbol>(kMinSymbol));
      // No loader writes one, and without symbols a unit is only cost.
      if (symbols.empty()) {
        throw shared::FormatError("debug information unit " + std::to_string(u) +
                                  " has no symbols");
      }
      for (shared::TDebugInfoSymbol& symbol : symbols) {
        symbol.Address = FIn.U32();
        symbol.Constant = FIn.U32();
        symbol.TypeKind = FIn.U32();
        symbol.TypeIndex = FIn.U32();
        symbol.Name = Name(FIn.Text());
      }
      unit.SymbolCount = static_cast<std::uint32_t>(symbols.size());
      // The unit points at what the store returns for the moved block and records the count beside
      // it.
      unit.Symbols = store.Symbols(std::move(symbols));
    }
    // A throw anywhere in here unwinds out of Parse and destroys the temporary parser, so FOut and
    // its partly filled store are dropped and no tables are returned.
    store.SetUnits(std::move(units));
    std::vector<shared::TDebugInfoArray> arrays(Entries<shared::TDebugInfoArray>(kMinArray));
    for (shared::TDebugInfoArray& array : arrays) {
      array.ElementKind = FIn.U32();
      array.ElementIndex = FIn.U32();
      array.ByteSize = FIn.U32();
      // Dimension counts form one block per array; an array without dimensions is charged no block
      // cost.
      std::vector<std::uint32_t> dimensions(Block<std::uint32_t>(kMinDimension));
      for (std::uint32_t& count : dimensions) count = FIn.U32();
      array.DimensionCount = static_cast<std::uint32_t>(dimensions.size());
      array.Dimensions = store.Dimensions(std::move(dimensions));
    }
    store.SetArrays(std::move(arrays));
    std::vector<shared::TDebugInfoBitField> bitFields(
        Entries<shared::TDebugInfoBitField>(kMinBitField));
    for (shared::TDebugInfoBitField& field : bitFields) {
      field.StorageKind = FIn.U32();
      field.BitPosition = FIn.U32();
      field.BitWidth = FIn.U32();
    }
    store.SetBitFields(std::move(bitFields));
    std::vector<shared::TDebugInfoEnum> enums(Entries<shared::TDebugInfoEnum>(kMinEnum));
    for (shared::TDebugInfoEnum& entry : enums) {
      entry.ByteSize = FIn.U32();
      entry.Name = Name(FIn.Text());  // the name comes before the count here
      std::vector<shared::TDebugInfoEnumerator> enumerators(
          Block<shared::TDebugInfoEnumerator>(kMinEnumerator));
      for (shared::TDebugInfoEnumerator& enumerator : enumerators) {
        enumerator.Value = FIn.U32();
        enumerator.Name = Name(FIn.Text());
      }
      entry.EnumeratorCount = static_cast<std::uint32_t>(enumerators.size());
      entry.Enumerators = store.Enumerators(std::move(enumerators));
    }
    store.SetEnums(std::move(enums));
    std::vector<shared::TDebugInfoPointer> pointers(
        Entries<shared::TDebugInfoPointer>(kMinPointer));
    for (shared::TDebugInfoPointer& pointer : pointers) {
      pointer.Size = FIn.U32();
      pointer.TargetKind = FIn.U32();
      pointer.TargetIndex = FIn.U32();
    }
    store.SetPointers(std::move(pointers));
    std::vector<shared::TDebugInfoStruct> structs(Entries<shared::TDebugInfoStruct>(kMinStruct));
    for (shared::TDebugInfoStruct& entry : structs) {
      entry.Kind = FIn.U32();
      entry.ByteSize = FIn.U32();
      entry.Name = Name(FIn.Text());
      std::vector<shared::TDebugInfoMember> members(Block<shared::TDebugInfoMember>(kMinMember));
      for (shared::TDebugInfoMember& member : members) {
        member.TypeKind = FIn.U32();
        member.TypeIndex = FIn.U32();
        member.Offset = FIn.U32();
        member.Name = Name(FIn.Text());
      }
      entry.MemberCount = static_cast<std::uint32_t>(members.size());
      entry.Members = store.Members(std::move(members));
    }
    store.SetStructs(std::move(structs));

    // The record is packed: its fields are assigned by value, never bound.
    shared::TDebugInfoTables& record = *store.Record();
    // Version 0 marks tables built here rather than by a loader, which is why the wrapper judges
    // their address unit by the format version.
    record.Version = 0;
    record.HostText = nullptr;
    // A format-1 payload ends after the structures and leaves 0 here.
    record.BytesPerAddress = FOut->FFormatVersion > 1 ? FIn.U32() : 0;
    return std::move(FOut);
  }

 private:
  void Charge(std::size_t bytes) {
    // Comparing with the remainder instead of adding keeps the sum from wrapping, since FSpent
    // never exceeds FBudget.
    if (bytes > FBudget - FSpent) {
      throw shared::FormatError("debug information tables would take more than " +
                                std::to_string(FBudget) + " bytes, the budget for a payload of " +
                                std::to_string(FPayloadSize) + " bytes");
    }
    FSpent += bytes;
  }
  // The count of a table's entries, charged (the count fits the payload, so
  // the product cannot wrap).
  template <class T>
  std::size_t Entries(std::size_t minBytes) {
    const std::size_t count = FIn.Count(minBytes);
    Charge(count * sizeof(T));
    return count;
  }
  // The same for a block of its own.
  template <class T>
  std::size_t Block(std::size_t minBytes) {
    const std::size_t count = Entries<T>(minBytes);
    // An empty block is charged nothing beyond its zero entries.
    if (count > 0) Charge(kBlockCost);
    return count;
  }
  const char* Name(std::string_view text) {
    // Example: the name "ab" costs 2 + 1 + 32 = 35 bytes; an empty name costs nothing.
    if (!text.empty()) Charge(text.size() + 1 + kBlockCost);
    return FOut->FStore.Name(text);
  }

  TPayloadReader FIn;
  std::size_t FPayloadSize;
  std::size_t FBudget;
  std::size_t FSpent = 0;
  std::unique_ptr<TParsedDebugInfo> FOut;
};

std::optional<TDebugInfoBlobFault> CheckDebugInfoBlob(std::span<const std::uint8_t> blob) noexcept {
  // The size field is the first four bytes, little-endian, and must equal the whole blob's length,
  // header included.
  if (blob.size() < kDebugInfoBlobHeaderSize || shared::LoadLe(blob, 4) != blob.size()) {
    return TDebugInfoBlobFault::Size;
  }
  // The stored CRC is the two bytes at offset 4; bytes 6 and 7 are never read.
  const auto stored = static_cast<std::uint16_t>(shared::LoadLe(blob.subspan(4), 2));
  if (shared::Crc16Of(blob.subspan(kDebugInfoBlobHeaderSize), kDebugInfoBlobCrcPolynomial, 0) !=
      stored) {
    return TDebugInfoBlobFault::Crc;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> UnpackDebugInfoBlob(std::span<const std::uint8_t> blob,
                                              std::size_t maxPayload) {
  if (const auto fault = CheckDebugInfoBlob(blob)) {
    // The check yields only Size or Crc, so the message picks between those two.
    throw DebugInfoBlobError(*fault, *fault == TDebugInfoBlobFault::Size
                                         ? "debug information size differs from its length"
                                         : "debug information CRC differs");
  }
  const auto packed = blob.subspan(kDebugInfoBlobHeaderSize);
  std::vector<std::uint8_t> payload;
  try {
    // Any shared::Error raised while unpacking is reported as an Integrity fault.
    payload = shared::Unpack(packed, shared::kPackLzma);
  } catch (const shared::Error& e) {
    throw DebugInfoBlobError(TDebugInfoBlobFault::Integrity, e.what());
  }
  if (payload.empty())
    throw DebugInfoBlobError(TDebugInfoBlobFault::Empty, "debug information is empty");
  // The limit applies to the unpacked size, so it is tested only after unpacking has finished.
  if (payload.size() > maxPayload) {
    throw DebugInfoBlobError(TDebugInfoBlobFault::Integrity,
                             "debug information unpacks to " + std::to_string(payload.size()) +
                                 " bytes, more than the limit of " + std::to_string(maxPayload));
  }
  return payload;
}

bool IsDebugInfoPayload(std::span<const std::uint8_t> payload) noexcept {
  // Needs at least four bytes: the three tag letters and the 0 after them. This is a cheap test
  // before the full parse, which reads the tag again.
  return payload.size() >= kDebugInfoPayloadTag.size() + 1 &&
         std::memcmp(payload.data(), kDebugInfoPayloadTag.data(), kDebugInfoPayloadTag.size()) ==
             0 &&
         payload[kDebugInfoPayloadTag.size()] == 0;
}

std::unique_ptr<TParsedDebugInfo> ParseDebugInfoPayload(std::span<const std::uint8_t> payload) {
  // A fresh parser per call, so the budget and spent bytes never carry over from one payload to
  // the next.
  return TDebugInfoPayloadParser(payload).Parse();
}

}  // namespace surpio::runtime
