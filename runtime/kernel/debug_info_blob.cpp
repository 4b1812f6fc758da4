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
    Check("debug information payload cut short");
    return value;
  }
  // The text up to its 0 byte.
  std::string_view Text() {
    const std::string_view text = FCursor.CString();
    Check("debug information text not terminated");
    return text;
  }
  // A count of entries of at least minBytes each: no more than the rest can hold.
  std::uint32_t Count(std::size_t minBytes) {
    const std::size_t at = FCursor.Position();
    const std::uint32_t count = U32();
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
constexpr std::size_t kMinUnit = 1 + 4;
constexpr std::size_t kMinSymbol = 4 * 4 + 1;
constexpr std::size_t kMinArray = 4 * 4;
constexpr std::size_t kMinDimension = 4;
constexpr std::size_t kMinBitField = 3 * 4;
constexpr std::size_t kMinEnum = 4 + 1 + 4;
constexpr std::size_t kMinEnumerator = 4 + 1;
constexpr std::size_t kMinPointer = 3 * 4;
constexpr std::size_t kMinStruct = 4 + 4 + 1 + 4;
constexpr std::size_t kMinMember = 3 * 4 + 1;

}  // namespace

// Reads a payload into a TParsedDebugInfo.
class TDebugInfoPayloadParser {
 public:
  explicit TDebugInfoPayloadParser(std::span<const std::uint8_t> payload) : FIn(payload) {}

  std::unique_ptr<TParsedDebugInfo> Parse() {
    if (FIn.Text() != kDebugInfoPayloadTag)
      throw shared::FormatError(0, "no debug information payload");
    FOut = std::make_unique<TParsedDebugInfo>();
    FOut->FFormatVersion = static_cast<std::int32_t>(FIn.U32());

    shared::TDebugInfoStore& store = FOut->FStore;
    std::vector<shared::TDebugInfoUnit> units;
    for (std::uint32_t u = FIn.Count(kMinUnit); u > 0; --u) {
      shared::TDebugInfoUnit unit{};
      unit.Name = store.Name(FIn.Text());
      std::vector<shared::TDebugInfoSymbol> symbols(FIn.Count(kMinSymbol));
      for (shared::TDebugInfoSymbol& symbol : symbols) {
        symbol.Address = FIn.U32();
        symbol.Constant = FIn.U32();
        symbol.TypeKind = FIn.U32();
        symbol.TypeIndex = FIn.U32();
        symbol.Name = store.Name(FIn.Text());
      }
      unit.SymbolCount = static_cast<std::uint32_t>(symbols.size());
      unit.Symbols = store.Symbols(std::move(symbols));
      units.push_back(unit);
    }
    store.SetUnits(std::move(units));
    std::vector<shared::TDebugInfoArray> arrays;
    for (std::uint32_t a = FIn.Count(kMinArray); a > 0; --a) {
      shared::TDebugInfoArray array{};
      array.ElementKind = FIn.U32();
      array.ElementIndex = FIn.U32();
      array.ByteSize = FIn.U32();
      std::vector<std::uint32_t> dimensions(FIn.Count(kMinDimension));
      for (std::uint32_t& count : dimensions) count = FIn.U32();
      array.DimensionCount = static_cast<std::uint32_t>(dimensions.size());
      array.Dimensions = store.Dimensions(std::move(dimensions));
      arrays.push_back(array);
    }
    store.SetArrays(std::move(arrays));
    std::vector<shared::TDebugInfoBitField> bitFields;
    for (std::uint32_t b = FIn.Count(kMinBitField); b > 0; --b) {
      shared::TDebugInfoBitField field{};
      field.StorageKind = FIn.U32();
      field.BitPosition = FIn.U32();
      field.BitWidth = FIn.U32();
      bitFields.push_back(field);
    }
    store.SetBitFields(std::move(bitFields));
    std::vector<shared::TDebugInfoEnum> enums;
    for (std::uint32_t e = FIn.Count(kMinEnum); e > 0; --e) {
      shared::TDebugInfoEnum entry{};
      entry.ByteSize = FIn.U32();
      entry.Name = store.Name(FIn.Text());  // the name comes before the count here
      std::vector<shared::TDebugInfoEnumerator> enumerators(FIn.Count(kMinEnumerator));
      for (shared::TDebugInfoEnumerator& enumerator : enumerators) {
        enumerator.Value = FIn.U32();
        enumerator.Name = store.Name(FIn.Text());
      }
      entry.EnumeratorCount = static_cast<std::uint32_t>(enumerators.size());
      entry.Enumerators = store.Enumerators(std::move(enumerators));
      enums.push_back(entry);
    }
    store.SetEnums(std::move(enums));
    std::vector<shared::TDebugInfoPointer> pointers;
    for (std::uint32_t p = FIn.Count(kMinPointer); p > 0; --p) {
      shared::TDebugInfoPointer pointer{};
      pointer.Size = FIn.U32();
      pointer.TargetKind = FIn.U32();
      pointer.TargetIndex = FIn.U32();
      pointers.push_back(pointer);
    }
    store.SetPointers(std::move(pointers));
    std::vector<shared::TDebugInfoStruct> structs;
    for (std::uint32_t s = FIn.Count(kMinStruct); s > 0; --s) {
      shared::TDebugInfoStruct entry{};
      entry.Kind = FIn.U32();
      entry.ByteSize = FIn.U32();
      entry.Name = store.Name(FIn.Text());
      std::vector<shared::TDebugInfoMember> members(FIn.Count(kMinMember));
      for (shared::TDebugInfoMember& member : members) {
        member.TypeKind = FIn.U32();
        member.TypeIndex = FIn.U32();
        member.Offset = FIn.U32();
        member.Name = store.Name(FIn.Text());
      }
      entry.MemberCount = static_cast<std::uint32_t>(members.size());
      entry.Members = store.Members(std::move(members));
      structs.push_back(entry);
    }
    store.SetStructs(std::move(structs));

    // The record is packed: its fields are assigned by value, never bound.
    shared::TDebugInfoTables& record = *store.Record();
    record.Version = 0;
    record.HostText = nullptr;
    record.BytesPerAddress = FOut->FFormatVersion > 1 ? FIn.U32() : 0;
    return std::move(FOut);
  }

 private:
  TPayloadReader FIn;
  std::unique_ptr<TParsedDebugInfo> FOut;
};

std::vector<std::uint8_t> UnpackDebugInfoBlob(std::span<const std::uint8_t> blob,
                                              std::size_t maxPayload) {
  if (blob.size() < kDebugInfoBlobHeaderSize || shared::LoadLe(blob, 4) != blob.size()) {
    throw DebugInfoBlobError(TDebugInfoBlobFault::Size,
                             "debug information size differs from its length");
  }
  const auto stored = static_cast<std::uint16_t>(shared::LoadLe(blob.subspan(4), 2));
  const auto packed = blob.subspan(kDebugInfoBlobHeaderSize);
  if (shared::Crc16Of(packed, kDebugInfoBlobCrcPolynomial, 0) != stored) {
    throw DebugInfoBlobError(TDebugInfoBlobFault::Crc, "debug information CRC differs");
  }
  std::vector<std::uint8_t> payload;
  try {
    payload = shared::Unpack(packed, shared::kPackLzma);
  } catch (const shared::Error& e) {
    throw DebugInfoBlobError(TDebugInfoBlobFault::Integrity, e.what());
  }
  if (payload.empty())
    throw DebugInfoBlobError(TDebugInfoBlobFault::Empty, "debug information is empty");
  if (payload.size() > maxPayload) {
    throw DebugInfoBlobError(TDebugInfoBlobFault::Integrity,
                             "debug information unpacks to " + std::to_string(payload.size()) +
                                 " bytes, more than the limit of " + std::to_string(maxPayload));
  }
  return payload;
}

bool IsDebugInfoPayload(std::span<const std::uint8_t> payload) noexcept {
  return payload.size() >= kDebugInfoPayloadTag.size() + 1 &&
         std::memcmp(payload.data(), kDebugInfoPayloadTag.data(), kDebugInfoPayloadTag.size()) ==
             0 &&
         payload[kDebugInfoPayloadTag.size()] == 0;
}

std::unique_ptr<TParsedDebugInfo> ParseDebugInfoPayload(std::span<const std::uint8_t> payload) {
  return TDebugInfoPayloadParser(payload).Parse();
}

}  // namespace surpio::runtime
