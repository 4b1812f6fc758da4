#pragma once
// Test tooling: writes debug-information tables as the packed blob a device
// holds (the form the runtime's blob parser reads), so tests and the
// simulated device can serve the tables of a firmware image.

#include <cstdint>
#include <span>
#include <vector>

#include "shared/plugin/debug_info_tables.h"

namespace surpio::dbgblob {

// The unpacked payload: "DDI", the format version, the tables in payload
// order and, from format 2 on, bytes per address.
[[nodiscard]] std::vector<std::uint8_t> WriteDebugInfoPayload(
    const shared::TDebugInfoTables& tables, std::uint32_t formatVersion,
    std::uint32_t bytesPerAddress);

// The blob: total size, CRC-16 (0x1021 from 0) of the packed bytes, a zero
// word, and the payload packed with LZMA.
[[nodiscard]] std::vector<std::uint8_t> PackDebugInfoBlob(std::span<const std::uint8_t> payload);

}  // namespace surpio::dbgblob
