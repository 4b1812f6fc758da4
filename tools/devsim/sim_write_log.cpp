/*
 * Turns each data write into one line of text: it finds the symbols whose bytes the write shares,
 * copies the span they and the write cover into two scratch memories, applies the write to one of
 * them, and prints each named symbol's value from that copy. Symbols are sorted by address at
 * construction, and FLargest bounds how far below a write the search must start. Writing formats
 * the line with Line and flushes it to the stream.
 */
#include "tools/devsim/sim_write_log.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "tools/devsim/sim_memory.h"

namespace surpio::devsim {
namespace {

std::string Quoted(const std::vector<std::uint8_t>& bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == 0) --end;
  std::string text = "\"";
  for (std::size_t i = 0; i < end; ++i) {
    const std::uint8_t c = bytes[i];
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text + "\"";
}

}  // namespace

TSimWriteLog::TSimWriteLog(std::vector<TSimSymbol> symbols, std::ostream& out)
    : FSymbols(std::move(symbols)), FOut(out) {
  // Address order lets Line search with lower_bound; the sort is stable, so bit fields of one
  // storage unit keep their listed order in the line.
  std::stable_sort(FSymbols.begin(), FSymbols.end(), [](const auto& a, const auto& b) {
    return a.Variable.Address < b.Variable.Address;
  });
  for (const TSimSymbol& s : FSymbols) FLargest = std::max(FLargest, s.Variable.ByteSize());
}

void TSimWriteLog::Advance(TSimMemory& memory, std::uint64_t ticks) {
  (void)memory;
  (void)ticks;
}

void TSimWriteLog::Writing(const TSimMemory& memory, std::uint32_t address,
                           std::span<const std::uint8_t> data) {
  FOut << Line(memory, address, data) << '\n' << std::flush;
}

std::string TSimWriteLog::Line(const TSimMemory& memory, std::uint32_t address,
                               std::span<const std::uint8_t> data) const {
  char head[32];
  std::snprintf(head, sizeof head, "0x%08X %zu", address, data.size());
  std::string line = head;

  const std::uint64_t end = std::uint64_t{address} + data.size();
  const std::uint32_t from = address > FLargest ? address - FLargest : 0;
  auto it = std::lower_bound(FSymbols.begin(), FSymbols.end(), from,
                             [](const auto& s, auto a) { return s.Variable.Address < a; });
  std::vector<const TSimSymbol*> touched;
  for (; it != FSymbols.end() && it->Variable.Address < end; ++it) {
    // The window from FLargest below can hold symbols that end before the write; Overlaps leaves
    // them out.
    if (it->Variable.Overlaps(address, data.size())) touched.push_back(&*it);
  }
  if (touched.empty()) return line;

  // Memory as it will be, over the span of the write and what it touches.
  std::uint32_t low = address;
  std::uint64_t high = end;
  // The span grows to cover each touched symbol whole, so its value can be read from the copy: a
  // 1-byte write at 0x1002 into a 4-byte symbol at 0x1000 gives the span 0x1000 to 0x1004.
  for (const TSimSymbol* s : touched) {
    low = std::min(low, s->Variable.Address);
    high =
        std::max<std::uint64_t>(high, std::uint64_t{s->Variable.Address} + s->Variable.ByteSize());
  }
  TSimMemory before;
  TSimMemory after;
  const auto old = memory.Read(low, static_cast<std::size_t>(high - low));
  if (!old) return line;  // a symbol past the written region; the device refuses such writes
  before.AddRegion(low, *old);
  after.AddRegion(low, *old);
  after.Write(address, data);

  // Bit fields by storage unit: whether the write changes any of the unit's fields.
  std::map<std::uint32_t, bool> unitChanged;
  for (const TSimSymbol* s : touched) {
    if (s->Variable.BitWidth == 0) continue;
    // A storage unit is keyed by its start address, which all its bit fields share.
    bool& changed = unitChanged[s->Variable.Address];
    changed = changed || s->Variable.Get(before) != s->Variable.Get(after);
  }
  for (const TSimSymbol* s : touched) {
    const TSimVariable& v = s->Variable;
    // Example: a unit holds fields A and B and the write changes only A, so only A is named; when
    // neither changes, both are named.
    if (v.BitWidth != 0 && unitChanged[v.Address] && v.Get(before) == v.Get(after)) continue;
    line += ' ' + s->Symbol + '=';
    // The span in after covers every touched symbol, so this read of a character array's whole
    // bytes finds them.
    line += s->Text ? Quoted(*after.Read(v.Address, v.ByteSize())) : std::to_string(v.Get(after));
  }
  return line;
}

}  // namespace surpio::devsim
