/*
 * Packs and unpacks method-3 streams: a size header from size_header.h, then LZO1X-style tokens
 * with no end marker. LzoCompress writes the header and then either one literal token for short
 * input or the output of CompressCore. CompressCore finds matches through a 16384-slot hash of
 * four-byte windows, writes them through TLzoWriter and leaves the trailing literals to its
 * caller. LzoDecompress reads the header and walks the tokens with TLzoReader, which checks every
 * read against the input and every write against the announced size. The encoder writes a literal
 * token only at the stream's start or after a match, and literal runs of up to three bytes after a
 * match ride in that match's state bits; the decoder accepts a literal token only in those places.
 */
#include "shared/pack/lzo.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "shared/base/byte_order.h"
#include "shared/base/error.h"
#include "shared/pack/pack_limits.h"
#include "shared/pack/size_header.h"

namespace surpio::shared {

namespace {

constexpr std::size_t kDictSize = 16384;
// Far tokens carry d - 0x4000 in 15 bits, one in the token byte and fourteen in the word, so
// 0x4000 + 0x7FFF is the farthest distance any token holds.
constexpr std::size_t kMaxDistance = 0xBFFF;
constexpr std::size_t kShortDistance = 0x800;    // 2-byte match tokens
constexpr std::size_t kMiddleDistance = 0x4000;  // 32..63 tokens

class TLzoWriter {
 public:
  explicit TLzoWriter(std::vector<std::uint8_t>& out) : FOut(out) {}

  void Byte(std::size_t value) { FOut.push_back(static_cast<std::uint8_t>(value)); }
  void U16(std::size_t value) { AppendLe(FOut, value, 2); }
  // One 0x00 for every 255 of rest above 255, then the rest (never 0).
  void ZeroRun(std::size_t rest) {
    for (; rest > 255; rest -= 255) Byte(0);
    Byte(rest);
  }
  // A literal run of t >= 1 bytes; t <= 3 rides in the state bits of the
  // match token written last.
  void Literals(const std::uint8_t* from, std::size_t t) {
    // The state bits sit in the second-to-last byte of every match token: the token byte of a
    // short token, or the low byte of the word otherwise. The encoder leaves them zero. Runs of
    // 4..18 go out as t - 3, and longer runs as 0 followed by a zero run. For example, t = 300
    // gives 00 00 1B, and the reader rebuilds 255 + 15 + 27 + 3 = 300.
    if (t <= 3) {
      FOut[FOut.size() - 2] = static_cast<std::uint8_t>(FOut[FOut.size() - 2] + t);
    } else if (t <= 18) {
      Byte(t - 3);
    } else {
      Byte(0);
      ZeroRun(t - 18);
    }
    FOut.insert(FOut.end(), from, from + t);
  }

 private:
  std::vector<std::uint8_t>& FOut;
};

// Mixes the four bytes at p into a 14-bit slot (0..16383), the range of kDictSize.
std::uint32_t FirstIndex(const std::uint8_t* p) {
  const std::uint32_t mixed =
      (((((static_cast<std::uint32_t>(p[3]) << 6) ^ p[2]) << 5) ^ p[1]) << 5) ^ p[0];
  return ((mixed * 33) >> 5) & 0x3FFF;
}

// Gives the alternate slot for a key whose first slot holds a far candidate with a different
// fourth byte; the result stays below 0x2800, inside the table.
std::uint32_t SecondIndex(std::uint32_t index) { return (index & 0x7FF) ^ 0x201F; }

// Returns the number of trailing literals left for the caller.
std::size_t CompressCore(const std::uint8_t* in, std::size_t n, TLzoWriter& writer) {
  // Each slot holds the last position whose key landed there, and 0 means empty. Position 0 is
  // never stored because p starts at 4.
  std::array<std::uint32_t, kDictSize> dict{};
  std::size_t ii = 0;
  std::size_t p = 4;
  // Callers pass n >= 14, so pEnd >= 5 lies above the first p. Keeping p below n - 9 lets the hash
  // read p..p+3 and the short-match loop read up to p+8 inside the input.
  const std::size_t pEnd = n - 9;

  enum class TCandidate { Literal, Test, Next };
  // An empty slot or a candidate beyond kMaxDistance becomes a literal. A candidate within 0x800
  // is tested directly; a farther one is tested only when its fourth byte already agrees, so every
  // match beyond the short range is at least four bytes long. Otherwise the second slot is tried.
  const auto judge = [&](std::uint32_t index, std::size_t& m) {
    const std::uint32_t entry = dict[index];
    if (entry == 0 || p - entry > kMaxDistance) return TCandidate::Literal;
    m = entry;
    if (p - m <= kShortDistance || in[m + 3] == in[p + 3]) return TCandidate::Test;
    return TCandidate::Next;
  };

  for (;;) {
    std::uint32_t index = FirstIndex(in + p);
    std::size_t m = 0;
    TCandidate verdict = judge(index, m);
    if (verdict == TCandidate::Next) {
      index = SecondIndex(index);
      verdict = judge(index, m);
      if (verdict == TCandidate::Next) verdict = TCandidate::Literal;
    }
    if (verdict == TCandidate::Test &&
        (in[m] != in[p] || in[m + 1] != in[p + 1] || in[m + 2] != in[p + 2])) {
      verdict = TCandidate::Literal;
    }
    // The slot judged last takes p whether or not a match was found, so the table always points at
    // the newest position.
    dict[index] = static_cast<std::uint32_t>(p);
    if (verdict == TCandidate::Literal) {
      if (++p >= pEnd) break;
      continue;
    }

    // Pending literals go out before the match token, so a run of 3 or fewer lands in the state
    // bits of the previous match.
    if (p > ii) writer.Literals(in + ii, p - ii);
    std::size_t length = 3;
    while (length <= 8 && in[m + length] == in[p + length]) ++length;
    const bool isLong = length > 8;
    if (isLong) {
      while (p + length < n && in[m + length] == in[p + length]) ++length;
    }
    const std::size_t d = p - m;
    p += length;

    // For example, length 5 at distance 100 gives the token (4 << 5) | (3 << 2) = 0x8C and the
    // byte 12. The reader gets length (0x8C >> 5) + 1 = 5 and distance 3 + 12 * 8 + 1 = 100.
    if (!isLong && d <= kShortDistance) {
      writer.Byte(((length - 1) << 5) | (((d - 1) & 7) << 2));
      writer.Byte((d - 1) >> 3);
    } else if (d <= kMiddleDistance) {
      if (length <= 33) {
        writer.Byte(32 | (length - 2));
      } else {
        writer.Byte(32);
        writer.ZeroRun(length - 33);
      }
      writer.U16((d - 1) << 2);
    } else {
      // Bit 14 of e moves to bit 3 of the token byte and its low 14 bits go to the word. The
      // reader rebuilds d as 16384 + (that bit × 16384) + the top 14 bits of the word.
      const std::size_t e = d - kMiddleDistance;
      const std::size_t high = 16 | ((e & 0x4000) >> 11);
      if (length <= 9) {
        writer.Byte(high | (length - 2));
      } else {
        writer.Byte(high);
        writer.ZeroRun(length - 9);
      }
      writer.U16((e << 2) & 0xFFFF);
    }
    ii = p;
    if (p >= pEnd) break;
  }
  // The bytes after the final match, or the whole input when no match was found, are left for
  // LzoCompress.
  return n - ii;
}

// Reads the packed bytes with bounds checks; every failure names its offset.
class TLzoReader {
 public:
  TLzoReader(std::span<const std::uint8_t> in, std::size_t pos, std::size_t n)
      : FIn(in), FPos(pos), FSize(n) {
    // Reserves at most four times the input plus a little, so a stream that announces a large size
    // does not get that allocation up front.
    FOut.reserve(std::min<std::size_t>(n, in.size() * 4 + 64));
  }

  [[nodiscard]] bool AtEnd() const { return FPos >= FIn.size(); }
  [[nodiscard]] std::size_t Pos() const { return FPos; }

  std::uint8_t Byte() {
    if (AtEnd()) throw FormatError(FPos, "method-3 stream cut inside a token");
    return FIn[FPos++];
  }
  std::size_t U16() {
    const std::size_t low = Byte();
    return low | (static_cast<std::size_t>(Byte()) << 8);
  }
  // 0x00 bytes add 255 each, the first non-zero byte ends the run.
  std::size_t Run(std::size_t base) {
    std::size_t zeros = 0;
    std::uint8_t b = 0;
    while ((b = Byte()) == 0) ++zeros;
    // base is the top of the token field's range (15, 31 or 7), so a run encodes rest + base; the
    // limit bounds what the later copies must handle.
    const std::size_t value = zeros * 255 + base + b;
    if (value > kMaxUnpackedSize) throw FormatError(FPos, "method-3 length out of range");
    return value;
  }

  void CopyLiterals(std::size_t count) {
    // Both checks compare against the room that is left rather than adding to FPos or the output
    // size, so neither sum can wrap.
    if (count > FIn.size() - FPos) throw FormatError(FPos, "method-3 literal run cut short");
    if (count > FSize - FOut.size()) {
      throw FormatError(FPos, "method-3 literal run past the announced size");
    }
    FOut.insert(FOut.end(), FIn.begin() + static_cast<std::ptrdiff_t>(FPos),
                FIn.begin() + static_cast<std::ptrdiff_t>(FPos + count));
    FPos += count;
  }
  void CopyMatch(std::size_t tokenAt, std::size_t distance, std::size_t length) {
    // Every token form yields a distance of at least 1, so the copy starts inside the output.
    if (distance > FOut.size())
      throw FormatError(tokenAt, "method-3 match reaches before the start");
    if (length > FSize - FOut.size()) {
      throw FormatError(tokenAt, "method-3 match runs past the announced size");
    }
    // Forward, byte by byte: the match may overlap its own output.
    std::size_t from = FOut.size() - distance;
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint8_t byte = FOut[from++];
      FOut.push_back(byte);
    }
  }

  std::vector<std::uint8_t> Take() { return std::move(FOut); }
  [[nodiscard]] std::size_t Produced() const { return FOut.size(); }

 private:
  std::span<const std::uint8_t> FIn;
  std::size_t FPos;
  std::size_t FSize;
  std::vector<std::uint8_t> FOut;
};

}  // namespace

std::vector<std::uint8_t> LzoCompress(std::span<const std::uint8_t> source) {
  if (source.size() > kMaxUnpackedSize) {
    throw InvalidArgument("cannot pack " + std::to_string(source.size()) + " bytes with method 3");
  }
  const std::size_t n = source.size();
  std::vector<std::uint8_t> out;
  out.reserve(n + n / 8 + 71 + 4);
  WriteSizeHeader(out, static_cast<std::uint32_t>(n));
  if (n == 0) return out;
  // CompressCore needs n >= 14. For example, n = 5 packs as the header 05 00, the byte 22, then
  // the five bytes.
  if (n <= 13) {
    out.push_back(static_cast<std::uint8_t>(17 + n));
    out.insert(out.end(), source.begin(), source.end());
    return out;
  }
  TLzoWriter writer(out);
  const std::size_t t = CompressCore(source.data(), n, writer);
  // A tail of 1..3 bytes joins the state bits of the last match token.
  if (t > 0) writer.Literals(source.data() + (n - t), t);
  return out;
}

std::vector<std::uint8_t> LzoDecompress(std::span<const std::uint8_t> packed) {
  const TSizeHeader header = ReadSizeHeader(packed);
  if (header.Size > kMaxUnpackedSize) {
    throw FormatError(0, "method-3 stream announces " + std::to_string(header.Size) +
                             " bytes, more than the limit of " + std::to_string(kMaxUnpackedSize));
  }
  TLzoReader reader(packed, header.Length, header.Size);

  // Whether the next token may start a literal run (else it must be a match).
  bool literalAllowed = true;
  // A first byte above 17 is the short-input form written by LzoCompress; a match must follow the
  // run it starts.
  if (!reader.AtEnd() && packed[reader.Pos()] > 17) {
    reader.CopyLiterals(reader.Byte() - 17u);
    literalAllowed = false;
  }
  while (!reader.AtEnd()) {
    const std::size_t tokenAt = reader.Pos();
    const std::size_t c = reader.Byte();
    if (c < 16) {
      if (!literalAllowed)
        throw FormatError(tokenAt, "method-3 literal token where a match belongs");
      reader.CopyLiterals((c == 0 ? reader.Run(15) : c) + 3);
      literalAllowed = false;
      continue;
    }
    std::size_t length = 0;
    std::size_t distance = 0;
    std::size_t state = 0;
    // Token ranges are 64..255 short, 32..63 middle, 16..31 far and 0..15 literal, mirroring the
    // three branches of CompressCore.
    if (c >= 64) {
      length = (c >> 5) + 1;
      distance = ((c >> 2) & 7) + static_cast<std::size_t>(reader.Byte()) * 8 + 1;
      state = c & 3;
    } else if (c >= 32) {
      length = ((c & 31) == 0 ? reader.Run(31) : (c & 31)) + 2;
      const std::size_t w = reader.U16();
      distance = (w >> 2) + 1;
      state = w & 3;
    } else {
      length = ((c & 7) == 0 ? reader.Run(7) : (c & 7)) + 2;
      const std::size_t w = reader.U16();
      distance = 16384 + (c & 8) * 2048 + (w >> 2);
      state = w & 3;
    }
    reader.CopyMatch(tokenAt, distance, length);
    if (state > 0) reader.CopyLiterals(state);
    // After a nonzero state its literals are already copied, so the next token must be a match.
    literalAllowed = state == 0;
  }
  // The stream has no end marker, so only reaching the announced size exactly counts as complete.
  if (reader.Produced() != header.Size) {
    throw FormatError(reader.Pos(), "method-3 stream ends after " +
                                        std::to_string(reader.Produced()) + " of " +
                                        std::to_string(header.Size) + " bytes");
  }
  return reader.Take();
}

}  // namespace surpio::shared
