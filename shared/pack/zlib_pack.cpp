/*
 * Packs and unpacks method 4: a four-byte little-endian size followed by a zlib stream.
 * Compression sizes its buffer with compressBound and trims it afterwards. Decompression treats
 * the size field only as an upper bound. It grows the output in steps capped one byte past that
 * bound, fails when inflate goes beyond the bound or runs out of input, and returns what the
 * stream actually produced.
 */
#include "shared/pack/zlib_pack.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "shared/base/byte_order.h"
#include "shared/base/error.h"
#include "shared/pack/pack_limits.h"

namespace surpio::shared {

namespace {

constexpr std::size_t kSizeField = 4;
constexpr std::size_t kChunk = 64 * 1024;

struct TInflateEnd {
  // Lets a unique_ptr call inflateEnd on every exit once inflateInit has succeeded.
  void operator()(z_stream* stream) const noexcept { inflateEnd(stream); }
};

std::string ZlibText(int ret, const z_stream* stream = nullptr) {
  // zlib's own message, when it set one, is more specific than the return code.
  if (stream != nullptr && stream->msg != nullptr) return stream->msg;
  switch (ret) {
    case Z_MEM_ERROR:
      return "out of memory";
    case Z_BUF_ERROR:
      return "data is cut short";
    case Z_DATA_ERROR:
      return "data is damaged";
    default:
      return "zlib error " + std::to_string(ret);
  }
}

}  // namespace

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> source) {
  if (source.size() > kMaxUnpackedSize) {
    throw InvalidArgument("cannot pack " + std::to_string(source.size()) + " bytes with method 4");
  }
  const auto n = static_cast<uLong>(source.size());
  std::vector<std::uint8_t> out(kSizeField + compressBound(n));
  StoreLe(n, kSizeField, out);
  // compress replaces packedLength with the number of bytes it wrote, and that count trims the
  // buffer below.
  uLongf packedLength = static_cast<uLongf>(out.size() - kSizeField);
  const int ret = compress(out.data() + kSizeField, &packedLength, source.data(), n);
  if (ret != Z_OK) throw Error("zlib compress failed: " + ZlibText(ret));
  out.resize(kSizeField + packedLength);
  return out;
}

std::vector<std::uint8_t> ZlibDecompress(std::span<const std::uint8_t> packed) {
  if (packed.size() < kSizeField)
    throw FormatError(packed.size(), "zlib stream too short for its size");
  const std::uint64_t size = LoadLe(packed, kSizeField);
  if (size > kMaxUnpackedSize) {
    throw FormatError(0, "zlib stream announces " + std::to_string(size) +
                             " bytes, more than the limit of " + std::to_string(kMaxUnpackedSize));
  }

  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(packed.data() + kSizeField);  // zlib never writes it
  stream.avail_in = static_cast<uInt>(packed.size() - kSizeField);
  // avail_in is a uInt; if the cast lost bits, the input is refused rather than read only in part.
  if (packed.size() - kSizeField > stream.avail_in) {
    throw FormatError(0, "zlib stream too long");
  }
  const int init = inflateInit(&stream);
  if (init != Z_OK) throw Error("zlib inflate failed to start: " + ZlibText(init, &stream));
  const std::unique_ptr<z_stream, TInflateEnd> guard(&stream);

  // Room for one byte more than announced shows a stream that says too little.
  const auto room = static_cast<std::size_t>(size) + 1;
  std::vector<std::uint8_t> out;
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size())
      out.resize(std::min(room, out.size() + std::max(kChunk, out.size())));
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    const int ret = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    const std::size_t readTo = kSizeField + stream.total_in;
    // With room one byte past size, a stream longer than announced produces that extra byte and is
    // caught here.
    if (produced > size) {
      throw FormatError(readTo, "zlib data unpacks to more than the " + std::to_string(size) +
                                    " bytes announced");
    }
    // Z_OK with the input used up and output room left means inflate wanted more data than the
    // stream holds.
    if (ret == Z_BUF_ERROR || (ret == Z_OK && stream.avail_in == 0 && stream.avail_out > 0)) {
      throw FormatError(readTo, "zlib data is cut short");
    }
    if (ret == Z_STREAM_END) break;
    // Any other code, such as Z_DATA_ERROR, is reported at the input offset reached.
    if (ret != Z_OK) throw FormatError(readTo, "zlib " + ZlibText(ret, &stream));
  }
  // The size field only bounds the buffer; the stream's own checksum vouches
  // for the bytes, so a stream that ends short of it gives what it holds.
  out.resize(produced);
  return out;
}

}  // namespace surpio::shared
