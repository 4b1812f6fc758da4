#pragma once
// Pack method 3: the LZO1X token grammar without its end-of-stream marker,
// behind the size header of size_header.h. The stream ends where the input ends.

#include <cstdint>
#include <span>
#include <vector>

namespace surpio::shared {

// Packs source (at most kMaxUnpackedSize bytes, else InvalidArgument).
// An empty source packs to the two bytes 00 00; up to 13 bytes pack as one
// literal run (byte 17 + n, then the bytes).
[[nodiscard]] std::vector<std::uint8_t> LzoCompress(std::span<const std::uint8_t> source);

// Unpacks a whole method-3 stream. FormatError when the stream is cut short,
// announces more than kMaxUnpackedSize, holds a token the grammar does not
// allow, reaches back before its start, runs past its announced size or ends
// before reaching it.
[[nodiscard]] std::vector<std::uint8_t> LzoDecompress(std::span<const std::uint8_t> packed);

}  // namespace surpio::shared
