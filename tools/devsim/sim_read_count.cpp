/*
 * Builds a table of each firmware variable's byte range once, sorted by address, and for each
 * answered data read adds to per-variable counts how many reads touched a variable and how many of
 * the read's bytes fell on it. ReadAnswered starts its search FLargest bytes below the read, so a
 * range that begins earlier but reaches into the read is still found. Counts build up in a map
 * keyed by variable, which Reset clears and Write prints.
 */
#include "tools/devsim/sim_read_count.h"

#include <algorithm>
#include <set>

namespace surpio::devsim {
namespace {

// The symbol without its element indexes.
std::string VariableKey(const std::string& symbol) {
  std::string key;
  key.reserve(symbol.size());
  bool inIndex = false;
  // A '[' starts skipping and the matching ']' ends it, brackets included: "a[3].b[1]" gives
  // "a.b", so every element of an array counts under one key.
  for (const char c : symbol) {
    if (c == '[') inIndex = true;
    if (!inIndex) key += c;
    if (c == ']') inIndex = false;
  }
  return key;
}

}  // namespace

TSimReadCount::TSimReadCount(const std::vector<TSimSymbol>& symbols) {
  FRanges.reserve(symbols.size());
  for (const TSimSymbol& s : symbols) {
    const std::uint32_t size = s.Variable.ByteSize();
    // Zero-size symbols are left out, so they never match a read and never widen the search
    // window.
    if (size == 0) continue;
    FRanges.push_back({s.Variable.Address, size, VariableKey(s.Symbol)});
    FLargest = std::max(FLargest, size);
  }
  // Stable, so among ranges at one address the first listed symbol stays first and is the one
  // unique keeps.
  std::stable_sort(FRanges.begin(), FRanges.end(),
                   [](const TRange& a, const TRange& b) { return a.Address < b.Address; });
  // Bit fields share their storage: each byte counts once, under the first.
  FRanges.erase(std::unique(FRanges.begin(), FRanges.end(),
                            [](const TRange& a, const TRange& b) {
                              // Only ranges equal in both address and size merge; a larger range
                              // at the same address stays as its own entry.
                              return a.Address == b.Address && a.Size == b.Size;
                            }),
                FRanges.end());
}

// Counting depends only on reads, so the passing of time changes nothing.
void TSimReadCount::Advance(TSimMemory& memory, std::uint64_t ticks) {
  (void)memory;
  (void)ticks;
}

void TSimReadCount::ReadAnswered(const TSimMemory& memory, std::uint32_t address,
                                 std::size_t length) {
  (void)memory;
  // In 64 bits, so an address near the top of the 32-bit space plus a length does not wrap.
  const std::uint64_t end = std::uint64_t{address} + length;
  // Example: FLargest 8 and a read at 0x100 start the search at 0xF8, so an 8-byte range at 0xFA,
  // which ends at 0x102, is found.
  const std::uint32_t from = address > FLargest ? address - FLargest : 0;
  auto it = std::lower_bound(FRanges.begin(), FRanges.end(), from,
                             [](const TRange& r, std::uint32_t a) { return r.Address < a; });
  std::uint64_t counted = 0;
  std::set<TCount*> touched;
  for (; it != FRanges.end() && it->Address < end; ++it) {
    const std::uint64_t first = std::max<std::uint64_t>(it->Address, address);
    const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t{it->Address} + it->Size, end);
    if (last <= first) continue;
    TCount& count = FCounts[it->Key];
    // The set makes a read over several ranges of one key count once: a 4-byte read over two
    // 2-byte elements of one array adds 4 bytes and 1 read.
    touched.insert(&count);
    count.Bytes += last - first;
    counted += last - first;
  }
  for (TCount* count : touched) ++count->Reads;
  // The bytes no range covered count as one read under "-".
  if (counted < length) {
    TCount& rest = FCounts["-"];
    ++rest.Reads;
    rest.Bytes += length - counted;
  }
}

void TSimReadCount::Write(std::ostream& out) const {
  for (const auto& [key, count] : FCounts)
    out << key << ' ' << count.Reads << ' ' << count.Bytes << '\n';
}

}  // namespace surpio::devsim
