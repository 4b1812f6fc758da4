#pragma once
// Pack method 1: the LZMA-alone (.lzma) format. A 13-byte header (the
// lc/lp/pb byte, the u32 dictionary size, the unpacked size as u64, all
// little-endian) and a raw LZMA stream.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace surpio::shared {

inline constexpr std::size_t kLzmaHeaderSize = 13;
// Written in the size field by tools that stream without knowing the size;
// such a stream ends with an end marker.
inline constexpr std::uint64_t kLzmaUnknownSize = ~std::uint64_t{0};

// Packs source with dictionary 8 MiB, nice length 128, BT4 match finder,
// lc 3, lp 0, pb 2, normal mode and no end marker; the header holds the real
// size. InvalidArgument above kMaxUnpackedSize; Error when liblzma refuses.
[[nodiscard]] std::vector<std::uint8_t> LzmaCompress(std::span<const std::uint8_t> source);

// Unpacks one .lzma stream from the start of packed; bytes after the stream's
// end are ignored, and consumed (when not null) receives how many were read.
// Reads known sizes (with or without an end marker) and the unknown size.
// FormatError when the header is short or invalid, the size is above
// kMaxUnpackedSize, or the data is damaged or cut short.
[[nodiscard]] std::vector<std::uint8_t> LzmaDecompress(std::span<const std::uint8_t> packed,
                                                       std::size_t* consumed = nullptr);

// Takes the unpacked bytes piece by piece, in order; a piece is valid only
// during the call. An exception it throws ends the unpacking and reaches the
// caller of LzmaDecompressTo.
using TUnpackedPiece = std::function<void(std::span<const std::uint8_t>)>;

// As LzmaDecompress with maxSize in place of kMaxUnpackedSize, but hands the
// bytes to take as they are unpacked, in pieces of at most 64 KiB, and keeps
// none of them: a reader of the output holds only what it needs of it. The
// same streams fail with the same errors, possibly after some pieces were
// handed out. The decoder's window, which it fills as it unpacks, is cut to
// maxWindow bytes as well: a stream then fails (as damaged) only where it
// reaches further back than that. Returns the unpacked size.
std::uint64_t LzmaDecompressTo(std::span<const std::uint8_t> packed, std::size_t maxSize,
                               std::size_t maxWindow, const TUnpackedPiece& take,
                               std::size_t* consumed = nullptr);

namespace detail {
// LzmaDecompress with maxSize in place of kMaxUnpackedSize, so that tests
// reach the limit without unpacking hundreds of megabytes.
[[nodiscard]] std::vector<std::uint8_t> LzmaDecompressUpTo(std::span<const std::uint8_t> packed,
                                                           std::size_t maxSize,
                                                           std::size_t* consumed = nullptr);
}  // namespace detail

}  // namespace surpio::shared
