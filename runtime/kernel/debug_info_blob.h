#pragma once
// The packed debug-information blob that a device can upload, and the tables
// parsed from it:
//
//   blob:     u32 total size (header included) | u16 CRC-16 of the bytes from
//             offset 8 (polynomial 0x1021, start 0) | u16 ignored | payload
//             packed with pack method 1 (LZMA)
//   payload:  "DDI\0" | u32 format version | units | arrays | bit fields |
//             enumerations | pointers | structures | (version 2 on) u32 bytes
//             per address; u32 little-endian numbers, NUL-terminated texts.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shared/base/error.h"
#include "shared/plugin/debug_info_store.h"
#include "shared/plugin/debug_info_tables.h"

namespace surpio::runtime {

// Tables parsed from a payload, with every block they point to.
class TParsedDebugInfo {
 public:
  // Version 0 (built by the runtime); valid while the object lives.
  [[nodiscard]] shared::TDebugInfoTables* Record() noexcept { return FStore.Record(); }
  [[nodiscard]] std::int32_t FormatVersion() const noexcept { return FFormatVersion; }

 private:
  friend class TDebugInfoPayloadParser;

  shared::TDebugInfoStore FStore;
  std::int32_t FFormatVersion = 0;
};

// Why a blob was refused before its payload was read.
enum class TDebugInfoBlobFault : std::uint8_t {
  Size,       // the size field differs from the blob's length
  Crc,        // the CRC differs
  Integrity,  // the payload does not unpack
  Empty,      // it unpacks to nothing
};

class DebugInfoBlobError : public shared::FormatError {
 public:
  DebugInfoBlobError(TDebugInfoBlobFault fault, const std::string& what)
      : FormatError(what), FFault(fault) {}
  [[nodiscard]] TDebugInfoBlobFault Fault() const noexcept { return FFault; }

 private:
  TDebugInfoBlobFault FFault;
};

// The packed payload's CRC-16 and the size field's byte count.
inline constexpr std::size_t kDebugInfoBlobHeaderSize = 8;
inline constexpr std::uint16_t kDebugInfoBlobCrcPolynomial = 0x1021;
inline constexpr std::string_view kDebugInfoPayloadTag = "DDI";

// Largest payload a blob may unpack to. A device's tables take a few
// megabytes; the parsed tables take several times the payload's size.
inline constexpr std::size_t kMaxDebugInfoPayloadSize = std::size_t{64} << 20;

// The fault of a blob whose size field or CRC is wrong; nullopt when both
// hold. Nothing is unpacked.
[[nodiscard]] std::optional<TDebugInfoBlobFault> CheckDebugInfoBlob(
    std::span<const std::uint8_t> blob) noexcept;

// Checks size and CRC and unpacks the payload, refusing one above maxPayload
// (the unpacking itself never goes beyond the pack methods' kMaxUnpackedSize).
// Throws DebugInfoBlobError.
[[nodiscard]] std::vector<std::uint8_t> UnpackDebugInfoBlob(
    std::span<const std::uint8_t> blob, std::size_t maxPayload = kMaxDebugInfoPayloadSize);

// True when the payload starts with the "DDI" text.
[[nodiscard]] bool IsDebugInfoPayload(std::span<const std::uint8_t> payload) noexcept;

// Bytes the parsed tables may take per payload byte (counting each block's
// allocation). Real tables take two to five times their payload; only
// payloads made of one-letter names in blocks of one entry take more.
inline constexpr std::size_t kDebugInfoTablesPerPayloadByte = 8;

// Parses a whole payload. Throws shared::FormatError when it is no payload,
// ends before its counted entries, holds a unit without symbols, or its
// tables would take more than kDebugInfoTablesPerPayloadByte times its size;
// nothing is built then.
[[nodiscard]] std::unique_ptr<TParsedDebugInfo> ParseDebugInfoPayload(
    std::span<const std::uint8_t> payload);

}  // namespace surpio::runtime
