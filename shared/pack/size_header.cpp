/*
 * Writes and reads the two- or four-byte unpacked-size header of methods 2 and 3. The writer picks
 * the short form below 0x8000 and refuses sizes above kMaxSizeHeaderValue. The reader picks the
 * form from the top bit of the first word and reports the header length, so callers know where the
 * payload starts.
 */
#include "shared/pack/size_header.h"

#include <string>

#include "shared/base/byte_order.h"
#include "shared/base/error.h"

namespace surpio::shared {

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  AppendLe(out, value, 2);
}

std::uint32_t GetU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(LoadLe(bytes.subspan(at), 2));
}

}  // namespace

void WriteSizeHeader(std::vector<std::uint8_t>& out, std::uint32_t size) {
  if (size > kMaxSizeHeaderValue) {
    throw InvalidArgument("cannot pack " + std::to_string(size) +
                          " bytes: the size header holds at most " +
                          std::to_string(kMaxSizeHeaderValue));
  }
  if (size < 0x8000) {
    PutU16(out, size);
    return;
  }
  // For example, 0x12345 gives the words 0xA345 and 2, and (2 << 15) | 0x2345 restores it. The
  // limit keeps the second word within 15 bits.
  PutU16(out, (size & 0x7FFF) | 0x8000);
  PutU16(out, size >> 15);
}

TSizeHeader ReadSizeHeader(std::span<const std::uint8_t> packed) {
  if (packed.size() < 2) throw FormatError(0, "packed stream too short for its size header");
  const std::uint32_t first = GetU16(packed, 0);
  if ((first & 0x8000) == 0) return {first, 2};
  // The offset 2 points at the missing second word.
  if (packed.size() < 4) throw FormatError(2, "packed stream too short for its size header");
  return {(GetU16(packed, 2) << 15) | (first & 0x7FFF), 4};
}

std::uint32_t PackedSize(std::span<const std::uint8_t> packed) {
  return ReadSizeHeader(packed).Size;
}

}  // namespace surpio::shared
