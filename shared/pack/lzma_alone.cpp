/*
 * Packs and unpacks method 1, the LZMA-alone format, with liblzma's raw LZMA1EXT filter, writing
 * and parsing the 13-byte header itself. LzmaCompress fixes the coder properties, writes them and
 * the real size into the header and drains the encoder into a growing vector. LzmaDecompressTo
 * parses the header, bounds the dictionary and the output by the announced size and the caller's
 * limits, and hands decoded bytes out in pieces through a callback; LzmaDecompressUpTo collects
 * those pieces into one vector. A TLzmaGuard ends each liblzma stream on every exit, exceptions
 * included.
 */
#include "shared/pack/lzma_alone.h"

#include <lzma.h>

#include <algorithm>
#include <memory>
#include <string>

#include "shared/base/byte_order.h"
#include "shared/base/error.h"
#include "shared/pack/pack_limits.h"

// The header carries the size, so streams are written without an end marker
// and read with or without one: that takes the LZMA1EXT filter of liblzma 5.4.
#ifndef LZMA_FILTER_LZMA1EXT
#error "liblzma 5.4 or newer is needed"
#endif

namespace surpio::shared {

namespace {

constexpr std::uint32_t kDictionarySize = 0x800000;
constexpr std::uint32_t kNiceLength = 128;
constexpr std::uint32_t kLc = 3;
constexpr std::uint32_t kLp = 0;
constexpr std::uint32_t kPb = 2;
constexpr std::size_t kMinDictionary = 4096;
constexpr std::size_t kChunk = 64 * 1024;

// Lets unique_ptr call lzma_end on a stream that lives on the stack; nothing is deleted.
struct TLzmaEnd {
  void operator()(lzma_stream* stream) const noexcept { lzma_end(stream); }
};
using TLzmaGuard = std::unique_ptr<lzma_stream, TLzmaEnd>;

// Unlisted codes keep their number in the message.
std::string LzmaText(lzma_ret ret) {
  switch (ret) {
    case LZMA_MEM_ERROR:
      return "out of memory";
    case LZMA_MEMLIMIT_ERROR:
      return "memory limit reached";
    case LZMA_OPTIONS_ERROR:
      return "unsupported options";
    case LZMA_DATA_ERROR:
      return "data is damaged";
    case LZMA_BUF_ERROR:
      return "data is cut short";
    case LZMA_FORMAT_ERROR:
      return "not an LZMA stream";
    default:
      return "liblzma error " + std::to_string(static_cast<int>(ret));
  }
}

}  // namespace

std::vector<std::uint8_t> LzmaCompress(std::span<const std::uint8_t> source) {
  if (source.size() > kMaxUnpackedSize) {
    throw InvalidArgument("cannot pack " + std::to_string(source.size()) + " bytes with method 1");
  }
  lzma_options_lzma options{};
  // lzma_lzma_preset returns nonzero when it refuses; the fields set below replace the preset's
  // values.
  if (lzma_lzma_preset(&options, 6) != 0) throw Error("LZMA encoder refused its preset");
  options.dict_size = kDictionarySize;
  options.lc = kLc;
  options.lp = kLp;
  options.pb = kPb;
  options.mode = LZMA_MODE_NORMAL;
  options.nice_len = kNiceLength;
  options.mf = LZMA_MF_BT4;
  options.depth = 0;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  lzma_stream stream = LZMA_STREAM_INIT;
  const lzma_ret init = lzma_raw_encoder(&stream, filters);
  if (init != LZMA_OK) throw Error("LZMA encoder refused its settings: " + LzmaText(init));
  const TLzmaGuard guard(&stream);

  std::vector<std::uint8_t> out;
  out.reserve(kLzmaHeaderSize + source.size() + source.size() / 32 + 64);
  // (pb * 5 + lp) * 9 + lc is (2 * 5 + 0) * 9 + 3 = 93 here; the reader splits it back with % 9
  // and % 5.
  out.push_back(static_cast<std::uint8_t>((kPb * 5 + kLp) * 9 + kLc));
  AppendLe(out, kDictionarySize, 4);
  AppendLe(out, source.size(), 8);

  stream.next_in = source.data();
  stream.avail_in = source.size();
  std::size_t produced = out.size();
  for (;;) {
    // A full buffer grows by 64 KiB or half its size, whichever is more, so large outputs need few
    // reallocations.
    if (produced == out.size()) out.resize(out.size() + std::max(kChunk, out.size() / 2));
    stream.next_out = out.data() + produced;
    stream.avail_out = out.size() - produced;
    const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    // produced is measured from the start of out, header included, and marks where the next output
    // goes.
    produced = out.size() - stream.avail_out;
    // Under LZMA_FINISH only LZMA_STREAM_END means all input is coded; LZMA_OK loops for more
    // output room.
    if (ret == LZMA_STREAM_END) break;
    if (ret != LZMA_OK) throw Error("LZMA encoder failed: " + LzmaText(ret));
  }
  out.resize(produced);
  return out;
}

std::vector<std::uint8_t> LzmaDecompress(std::span<const std::uint8_t> packed,
                                         std::size_t* consumed) {
  return detail::LzmaDecompressUpTo(packed, kMaxUnpackedSize, consumed);
}

std::vector<std::uint8_t> detail::LzmaDecompressUpTo(std::span<const std::uint8_t> packed,
                                                     std::size_t maxSize, std::size_t* consumed) {
  // maxWindow equals maxSize, so the window is cut only to what the stream may produce.
  std::vector<std::uint8_t> out;
  (void)LzmaDecompressTo(
      packed, maxSize, maxSize,
      [&](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
      },
      consumed);
  return out;
}

std::uint64_t LzmaDecompressTo(std::span<const std::uint8_t> packed, std::size_t maxSize,
                               std::size_t maxWindow, const TUnpackedPiece& take,
                               std::size_t* consumed) {
  if (packed.size() < kLzmaHeaderSize) {
    throw FormatError(packed.size(), "LZMA stream too short for its 13-byte header");
  }
  std::uint32_t props = packed[0];
  // 225 = 9 * 5 * 5 combinations; e.g. 93 gives lc 3, leaves 10, then lp 0 and pb 2.
  if (props >= 9 * 5 * 5) throw FormatError(0, "LZMA property byte out of range");
  lzma_options_lzma options{};
  options.lc = props % 9;
  props /= 9;
  options.lp = props % 5;
  options.pb = props / 5;
  const auto dictionary = static_cast<std::size_t>(LoadLe(packed.subspan(1), 4));
  const std::uint64_t size = LoadLe(packed.subspan(5), 8);
  const bool sizeKnown = size != kLzmaUnknownSize;
  if (sizeKnown && size > maxSize) {
    throw FormatError(5, "LZMA stream announces " + std::to_string(size) +
                             " bytes, more than the limit of " + std::to_string(maxSize));
  }
  // A window larger than all the output changes nothing, so the one the header
  // asks for is cut to what can be produced; the allocation stays bounded.
  const std::size_t limit = sizeKnown ? static_cast<std::size_t>(size) : maxSize;
  // E.g. a header asking 8 MiB for a 1000-byte stream gets the 4096-byte floor; a 20 MiB stream
  // keeps 8 MiB unless maxWindow is smaller.
  options.dict_size = static_cast<std::uint32_t>(
      std::max(kMinDictionary, std::min({dictionary, limit, maxWindow})));

  // Accepts an end marker, so streams that end with one decode as well as those that stop at the
  // size.
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  lzma_set_ext_size(options, size);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  const lzma_ret init = lzma_raw_decoder(&stream, filters);
  if (init != LZMA_OK) throw FormatError(0, "LZMA header refused: " + LzmaText(init));
  const TLzmaGuard guard(&stream);

  // One piece is unpacked at a time into the same buffer and handed on.
  std::vector<std::uint8_t> piece(std::min(kChunk, std::max<std::size_t>(limit, 1)));
  // Decoding starts after the 13 header bytes, which are parsed above since the raw decoder reads
  // none.
  stream.next_in = packed.data() + kLzmaHeaderSize;
  stream.avail_in = packed.size() - kLzmaHeaderSize;
  // An unknown size may run one byte past the limit, which tells us it did.
  const std::uint64_t room = sizeKnown ? std::uint64_t{limit} : std::uint64_t{limit} + 1;
  std::uint64_t produced = 0;
  for (;;) {
    stream.next_out = piece.data();
    // The room offered never exceeds what is left of room, so a known size cannot be overrun.
    stream.avail_out =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), room - produced));
    const std::size_t offered = stream.avail_out;
    const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    const std::size_t made = offered - stream.avail_out;
    produced += made;
    // readTo counts from the start of packed, header included, so consumed and error offsets are
    // positions in packed.
    const std::size_t readTo = packed.size() - stream.avail_in;
    // Also at the stream's end: one byte too many may come with it.
    if (!sizeKnown && produced > limit) {
      throw FormatError(readTo, "LZMA stream unpacks to more than the limit of " +
                                    std::to_string(maxSize) + " bytes");
    }
    // The extra byte of an unknown size is caught above before it could reach take.
    if (made > 0) take(std::span<const std::uint8_t>(piece.data(), made));
    if (ret == LZMA_STREAM_END) {
      // Bytes after the stream's end stay unread; consumed tells the caller where they begin.
      if (consumed != nullptr) *consumed = readTo;
      return produced;
    }
    if (ret == LZMA_BUF_ERROR && stream.avail_in > 0) {
      // Stuck with input left: the output room is used up without an end.
      throw FormatError(readTo, "LZMA data does not end where its size says");
    }
    // LZMA_BUF_ERROR here: liblzma made no progress twice, the input ran out.
    if (ret != LZMA_OK) throw FormatError(readTo, "LZMA " + LzmaText(ret));
  }
}

}  // namespace surpio::shared
