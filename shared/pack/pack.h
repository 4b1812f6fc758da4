#pragma once
// Packing and unpacking by method number:
//   1 LZMA-alone (lzma_alone.h)   packed debug information, firmware packages
//   2 hash LZ (hash_lz.h)
//   3 LZO1X grammar (lzo.h)       window item contents, pack format 1 (".lzo")
//   4 zlib (zlib_pack.h)          window item contents, pack format 2 (".zlib")
//   5 a placeholder that packs and unpacks nothing
// Every method accepts an empty source and gives it back empty. Unpacking
// never trusts a size in the data beyond kMaxUnpackedSize (pack_limits.h).

#include <cstdint>
#include <span>
#include <vector>

#include "shared/base/memory_stream.h"
#include "shared/pack/pack_limits.h"

namespace surpio::shared {

inline constexpr int kPackLzma = 1;
inline constexpr int kPackHashLz = 2;
inline constexpr int kPackLzo = 3;
inline constexpr int kPackZlib = 4;
inline constexpr int kPackPlaceholder = 5;

// The packed form of source. InvalidArgument for method 5, an unknown method
// or a source above kMaxUnpackedSize; Error when a library fails.
[[nodiscard]] std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> source, int method);

// The unpacked bytes of a whole packed stream (methods 1 and 4 ignore bytes
// after their stream's end). FormatError for damaged, cut or lying data and
// for method 5; InvalidArgument for an unknown method.
[[nodiscard]] std::vector<std::uint8_t> Unpack(std::span<const std::uint8_t> packed, int method);

// Stream forms; they throw nothing and report failure as false, leaving the
// destination untouched.
//   Source: method 1 packs from the source's position to its end (the header
//   holds that count) and leaves the position at the end; methods 2 to 4 pack
//   the source's whole memory.
//   Destination: methods 1 and 4 write at its position and move past; methods
//   2 and 3 make it the packed bytes (size set, bytes from offset 0).
[[nodiscard]] bool PackStream(TMemoryStream& source, TMemoryStream& destination,
                              int method) noexcept;

//   Source: methods 1 and 4 read from the source's position (method 1 moves
//   past its stream, method 4 to the end); methods 2 and 3 read the whole memory.
//   Destination: as for PackStream, with the unpacked bytes.
[[nodiscard]] bool UnpackStream(TMemoryStream& source, TMemoryStream& destination,
                                int method) noexcept;

}  // namespace surpio::shared
