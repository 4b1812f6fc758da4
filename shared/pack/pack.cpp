/*
 * Routes pack and unpack requests by method number to the LZMA, hash LZ, LZO and zlib modules.
 * Pack and Unpack work on whole byte spans and throw on failure. PackStream and UnpackStream adapt
 * them to memory streams: they catch every exception, return false instead, and differ by method
 * in where they read the source and how they place the result.
 */
#include "shared/pack/pack.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "shared/base/error.h"
#include "shared/pack/hash_lz.h"
#include "shared/pack/lzma_alone.h"
#include "shared/pack/lzo.h"
#include "shared/pack/zlib_pack.h"

namespace surpio::shared {

namespace {

// Both dispatchers use it, so an unknown method gives the same message when packing or unpacking.
InvalidArgument UnknownMethod(int method) {
  return InvalidArgument("unknown pack method " + std::to_string(method));
}

// Methods 2 and 3 replace the destination's content rather than write at its
// position; the position stays unless it lies past the new end.
void Replace(TMemoryStream& destination, std::span<const std::uint8_t> bytes) {
  destination.SetSize(bytes.size());
  // Resizes the destination, then writes from offset 0 whatever its position.
  if (!bytes.empty()) std::memcpy(destination.Memory().data(), bytes.data(), bytes.size());
}

std::span<const std::uint8_t> FromPosition(const TMemoryStream& stream) {
  const std::span<const std::uint8_t> all = stream.Memory();
  // Clamps a position past the end, giving an empty span instead of an out-of-range subspan.
  return all.subspan(std::min(stream.Position(), all.size()));
}

}  // namespace

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> source, int method) {
  switch (method) {
    case kPackLzma:
      return LzmaCompress(source);
    case kPackHashLz:
      return HashLzCompress(source);
    case kPackLzo:
      return LzoCompress(source);
    case kPackZlib:
      return ZlibCompress(source);
    case kPackPlaceholder:
      throw InvalidArgument("pack method 5 packs nothing");
    default:
      throw UnknownMethod(method);
  }
}

std::vector<std::uint8_t> Unpack(std::span<const std::uint8_t> packed, int method) {
  switch (method) {
    case kPackLzma:
      return LzmaDecompress(packed);
    case kPackHashLz:
      return HashLzDecompress(packed);
    case kPackLzo:
      return LzoDecompress(packed);
    case kPackZlib:
      return ZlibDecompress(packed);
    case kPackPlaceholder:
      throw FormatError("pack method 5 unpacks nothing");
    default:
      throw UnknownMethod(method);
  }
}

bool PackStream(TMemoryStream& source, TMemoryStream& destination, int method) noexcept {
  try {
    switch (method) {
      case kPackLzma: {
        const auto packed = LzmaCompress(FromPosition(source));
        destination.Write(packed);
        // The whole remainder was packed, so the source is left fully consumed.
        source.SetPosition(source.Size());
        return true;
      }
      case kPackHashLz:
      case kPackLzo:
        // Both methods pack the whole memory whatever the source's position, and they leave that
        // position where it was.
        Replace(destination, Pack(source.Memory(), method));
        return true;
      case kPackZlib:
        // Zlib also packs the whole memory but appends at the destination's position; the source's
        // position stays where it was.
        destination.Write(ZlibCompress(source.Memory()));
        return true;
      default:
        // Method 5 and unknown methods fail here without throwing.
        return false;
    }
  } catch (...) {
    // Any exception turns into false, as the noexcept signature requires.
    return false;
  }
}

bool UnpackStream(TMemoryStream& source, TMemoryStream& destination, int method) noexcept {
  try {
    switch (method) {
      case kPackLzma: {
        std::size_t consumed = 0;
        const auto unpacked = LzmaDecompress(FromPosition(source), &consumed);
        destination.Write(unpacked);
        // Clamping first keeps a position past the end from moving further. The source then moves
        // just past the LZMA stream, so any data after it can still be read.
        source.SetPosition(std::min(source.Position(), source.Size()) + consumed);
        return true;
      }
      case kPackHashLz:
      case kPackLzo:
        Replace(destination, Unpack(source.Memory(), method));
        return true;
      case kPackZlib:
        destination.Write(ZlibDecompress(FromPosition(source)));
        source.SetPosition(source.Size());
        return true;
      default:
        return false;
    }
  } catch (...) {
    return false;
  }
}

}  // namespace surpio::shared
