#pragma once
// Pack method 2: a byte-oriented LZ77 coder whose match tokens name a slot of
// a 4096-entry position table that packer and unpacker rebuild alike.
//
// Stream: size header (size_header.h), then groups of a u32 control word
// (bit k set: item k is a match) and up to 32 items; a literal is one byte, a
// match a u16 token (slot << 4 | length - 2, or slot << 4 and a byte length - 18).

#include <cstdint>
#include <span>
#include <vector>

namespace surpio::shared {

// Packs source (at most kMaxUnpackedSize bytes, else InvalidArgument).
// An empty source packs to the two bytes 00 00.
[[nodiscard]] std::vector<std::uint8_t> HashLzCompress(std::span<const std::uint8_t> source);

// Unpacks a whole method-2 stream. FormatError when the stream is cut short,
// announces more than kMaxUnpackedSize, names an empty slot, runs past its
// announced size or ends before reaching it.
[[nodiscard]] std::vector<std::uint8_t> HashLzDecompress(std::span<const std::uint8_t> packed);

}  // namespace surpio::shared
