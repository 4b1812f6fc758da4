#pragma once
// Pack method 4: the unpacked size as u32 (little-endian), then a zlib
// stream (RFC 1950) at zlib's default level.

#include <cstdint>
#include <span>
#include <vector>

namespace surpio::shared {

// Packs source; the output buffer is sized by compressBound, so data that
// does not compress packs too. InvalidArgument above kMaxUnpackedSize;
// Error when zlib fails.
[[nodiscard]] std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> source);

// Unpacks a method-4 stream; bytes after the zlib stream's end are ignored.
// The result holds the bytes the stream really unpacks to, which may be fewer
// than the size field announces. FormatError when the size field is short or
// above kMaxUnpackedSize, or the zlib data is damaged, cut short or unpacks
// to more than announced.
[[nodiscard]] std::vector<std::uint8_t> ZlibDecompress(std::span<const std::uint8_t> packed);

}  // namespace surpio::shared
