/*
 * Packs and unpacks method 2, an LZ77 coder whose matches carry no distance, only the hash slot of
 * their source, so both sides must fill the 4096-slot position table in step. HashLzCompress
 * hashes each position with SlotOf and emits a literal or a slot-and-length match through
 * TGroupWriter, which sets a control-word bit per match for each group of 32 items.
 * HashLzDecompress reads the groups back and rebuilds the table lazily, hashing a position once
 * its three bytes exist and skipping positions inside matches, as the packer does.
 */
#include "shared/pack/hash_lz.h"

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

constexpr std::size_t kSlots = 4096;
constexpr std::int64_t kEmpty = -1;
// A token carries extra = length - 2: 1..15 in its low nibble, 16..271 as nibble 0 plus a byte of
// extra - 16, so byte 255 means 273.
constexpr std::int64_t kMaxTokenExtra = 271;  // longest match is 273 bytes

using TPositionTable = std::array<std::int64_t, kSlots>;

// The slot of the word x read at a position. Only its low three bytes count,
// so the unpacker can hash a position as soon as those three bytes exist.
std::uint32_t SlotOf(std::uint64_t x) { return static_cast<std::uint32_t>((x >> 12) ^ x) & 0xFFF; }

std::uint32_t Hash3(const std::uint8_t* p) { return SlotOf(LoadLe({p, 3}, 3)); }

std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(LoadLe({p, 4}, 4));
}

// Collects items into groups of 32 behind a control word reserved in front.
class TGroupWriter {
 public:
  explicit TGroupWriter(std::vector<std::uint8_t>& out) : FOut(out) { Reserve(); }

  void Literal(std::uint8_t byte) {
    FOut.push_back(byte);
    Next();
  }
  void Match(std::uint32_t slot, std::int64_t extra) {
    // slot has 12 bits, so slot << 4 fills the u16; extra is at least 1, which leaves nibble 0
    // free to say a length byte follows.
    const auto token = static_cast<std::uint16_t>((slot << 4) | (extra <= 15 ? extra : 0));
    AppendLe(FOut, token, 2);
    if (extra > 15) FOut.push_back(static_cast<std::uint8_t>(extra - 16));
    FControl |= std::uint32_t{1} << FBit;
    Next();
  }
  // FControlAt is an index rather than a pointer because appending to FOut may move its storage.
  void Finish() { StoreLe(FControl, 4, std::span(FOut).subspan(FControlAt)); }

 private:
  void Reserve() {
    FControlAt = FOut.size();
    FOut.insert(FOut.end(), 4, 0);
    FControl = 0;
    FBit = 0;
  }
  // A fresh control word follows the 32nd item even when nothing comes after.
  void Next() {
    if (FBit == 31) {
      Finish();
      Reserve();
    } else {
      ++FBit;
    }
  }

  std::vector<std::uint8_t>& FOut;
  std::size_t FControlAt = 0;
  std::uint32_t FControl = 0;
  int FBit = 0;
};

}  // namespace

std::vector<std::uint8_t> HashLzCompress(std::span<const std::uint8_t> source) {
  if (source.size() > kMaxUnpackedSize) {
    throw InvalidArgument("cannot pack " + std::to_string(source.size()) + " bytes with method 2");
  }
  const auto n = static_cast<std::int64_t>(source.size());
  std::vector<std::uint8_t> out;
  out.reserve(source.size() + source.size() / 8 + 16);
  WriteSizeHeader(out, static_cast<std::uint32_t>(n));
  if (n == 0) return out;

  const std::uint8_t* src = source.data();
  TPositionTable table;
  table.fill(kEmpty);
  std::array<std::uint32_t, kSlots> cache{};
  TGroupWriter writer(out);

  // An input shorter than 11 bytes makes matchEnd negative and goes out as literals only.
  const std::int64_t matchEnd = n - 11;  // last position where a match may start
  std::int64_t p = 0;
  while (p <= matchEnd) {
    const std::uint32_t x = LoadU32(src + p);
    const std::uint32_t h = SlotOf(x);
    const std::int64_t previous = table[h];
    table[h] = p;
    // cache[h] holds the word last stored with table[h], so equal low three bytes prove a match at
    // previous without reading there; a hash collision just yields a literal.
    const std::uint32_t differs = (cache[h] ^ x) & 0xFFFFFF;
    cache[h] = x;
    // The unpacker's table holds no position after p - 3 when it reads the item at p, since a
    // position is hashed only once two bytes follow it.
    if (differs != 0 || previous == kEmpty || p - previous < 3) {
      writer.Literal(src[p]);
      ++p;
      continue;
    }
    // The first three bytes are equal; t counts on from the fourth.
    const std::int64_t max = std::min(n - p - 3, kMaxTokenExtra);
    std::int64_t t = 1;
    while (t < max && src[previous + 2 + t] == src[p + 2 + t]) ++t;
    writer.Match(h, t);
    // Positions inside the match never enter the table, as the unpacker jumps lastHashed past
    // them.
    p += t + 2;
  }
  for (; p < n; ++p) writer.Literal(src[p]);
  writer.Finish();
  return out;
}

std::vector<std::uint8_t> HashLzDecompress(std::span<const std::uint8_t> packed) {
  const TSizeHeader header = ReadSizeHeader(packed);
  if (header.Size > kMaxUnpackedSize) {
    throw FormatError(0, "method-2 stream announces " + std::to_string(header.Size) +
                             " bytes, more than the limit of " + std::to_string(kMaxUnpackedSize));
  }
  const std::size_t n = header.Size;
  std::vector<std::uint8_t> out;
  // Grow with the data actually decoded, not with what the header claims.
  out.reserve(std::min<std::size_t>(n, packed.size() * 4 + 64));

  TPositionTable table;
  table.fill(kEmpty);
  std::int64_t lastHashed = -1;
  // Hashes each pending position in order; each must have two written bytes after it.
  const auto insertUpTo = [&](std::int64_t position) {
    while (lastHashed < position) {
      ++lastHashed;
      table[Hash3(out.data() + lastHashed)] = lastHashed;
    }
  };

  std::size_t pos = header.Length;
  const std::size_t end = packed.size();
  while (pos < end) {
    if (end - pos < 4) throw FormatError(pos, "method-2 stream cut inside a control word");
    const std::uint32_t control = LoadU32(packed.data() + pos);
    pos += 4;
    for (int bit = 0; bit < 32 && pos < end; ++bit) {
      if ((control & (std::uint32_t{1} << bit)) == 0) {
        if (out.size() >= n) throw FormatError(pos, "method-2 literal beyond the announced size");
        out.push_back(packed[pos++]);
        const auto written = static_cast<std::int64_t>(out.size()) - 1;
        // After a literal at w, position w - 2 has its three bytes, so at most one pending
        // position is hashed, keeping pace with the packer's table.
        if (lastHashed < written - 2) insertUpTo(lastHashed + 1);
        continue;
      }
      const std::size_t tokenAt = pos;
      if (end - pos < 2) throw FormatError(pos, "method-2 stream cut inside a match token");
      const auto token = static_cast<std::uint32_t>(LoadLe(packed.subspan(pos), 2));
      pos += 2;
      std::size_t length = (token & 0xF) + 2;
      if ((token & 0xF) == 0) {
        if (pos >= end) throw FormatError(pos, "method-2 stream cut inside a match token");
        length = static_cast<std::size_t>(packed[pos++]) + 18;
      }
      // token >> 4 is the 12-bit slot; from is correct only while this table matches the packer's
      // at the same point.
      const std::int64_t from = table[token >> 4];
      if (from == kEmpty) throw FormatError(tokenAt, "method-2 match names an empty slot");
      // Checked before copying so a bad length cannot grow out past n.
      if (length > n - out.size()) {
        throw FormatError(tokenAt, "method-2 match runs past the announced size");
      }
      const auto first = static_cast<std::int64_t>(out.size());
      // Forward, byte by byte: the match may overlap its own output.
      for (std::size_t i = 0; i < length; ++i) {
        // from is below first, so out[from + i] always reads a byte already written, even when the
        // copy overlaps itself.
        const std::uint8_t byte = out[static_cast<std::size_t>(from) + i];
        out.push_back(byte);
      }
      // The match start is hashed now its bytes exist, then lastHashed jumps to the match's last
      // byte so positions inside it are skipped.
      insertUpTo(first);
      lastHashed = first + static_cast<std::int64_t>(length) - 1;
    }
  }
  // Also catches a stream whose last group stops before n bytes were produced.
  if (out.size() != n) {
    throw FormatError(pos, "method-2 stream ends after " + std::to_string(out.size()) + " of " +
                               std::to_string(n) + " bytes");
  }
  return out;
}

}  // namespace surpio::shared
