/*
 * Parses one abbreviation table from .debug_abbrev into entries sorted by code, which Find
 * searches by binary search. The constructor reads entries in file order until code 0, collects
 * all attribute specifications into one shared vector, then points each entry at its run and
 * sorts.
 */
#include "plugins/dbgsym_elf/abbrev_table.h"

#include <algorithm>

#include "shared/base/byte_cursor.h"
#include "shared/base/error.h"

namespace surpio::dbgsym {

using shared::TByteCursor;

TAbbrevTable::TAbbrevTable(std::span<const std::uint8_t> section, std::uint64_t offset) {
  if (offset > section.size())
    throw shared::FormatError(offset, "abbreviation offset outside .debug_abbrev");
  TByteCursor cur(section, false, static_cast<std::size_t>(offset));
  // Where each entry's run of specifications starts; the runs become spans
  // once the list no longer grows.
  std::vector<std::size_t> firstSpec;
  for (;;) {
    const std::uint64_t code = cur.ULeb128();
    if (!cur.Ok()) break;
    if (code == 0) break;
    TAbbrev entry;
    entry.Code = code;
    entry.Tag = static_cast<std::uint32_t>(cur.ULeb128());
    entry.HasChildren = cur.U8() != 0;
    const std::size_t first = FSpecs.size();
    for (;;) {
      const std::uint64_t attribute = cur.ULeb128();
      const std::uint64_t form = cur.ULeb128();
      // A failed read, or a 0 in either the attribute or the form, ends the entry's list; the
      // ending pair is not stored.
      if (!cur.Ok() || attribute == 0 || form == 0) break;
      // Values that do not fit 32 bits match no known attribute or form.
      FSpecs.push_back({static_cast<std::uint32_t>(std::min<std::uint64_t>(attribute, UINT32_MAX)),
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(form, UINT32_MAX))});
    }
    if (!cur.Ok()) break;
    // The entry counts once plus once per specification, so an entry with three attributes adds 4.
    FSpecifications += 1 + FSpecs.size() - first;
    firstSpec.push_back(first);
    FEntries.push_back(entry);
  }
  if (!cur.Ok())
    throw shared::FormatError(cur.FailedAt(), "abbreviation table runs past .debug_abbrev");
  FBytes = cur.Position() - static_cast<std::size_t>(offset);
  // Spans are made only after FSpecs stops growing, since a push_back may move its storage. Entry
  // i's run ends where entry i+1's begins: starts {0, 3, 3} with 5 specifications give runs of 3,
  // 0 and 2.
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    const std::size_t end = i + 1 < FEntries.size() ? firstSpec[i + 1] : FSpecs.size();
    FEntries[i].Attributes = std::span(FSpecs).subspan(firstSpec[i], end - firstSpec[i]);
  }
  // Stable sorting keeps file order among equal codes, and unique keeps the first of each run.
  // Reordering entries does not move FSpecs, so their spans stay valid.
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const TAbbrev& a, const TAbbrev& b) { return a.Code < b.Code; });
  FEntries.erase(std::unique(FEntries.begin(), FEntries.end(),
                             [](const TAbbrev& a, const TAbbrev& b) { return a.Code == b.Code; }),
                 FEntries.end());
}

const TAbbrev* TAbbrevTable::Find(std::uint64_t code) const noexcept {
  const auto it = std::lower_bound(
      FEntries.begin(), FEntries.end(), code,
      [](const TAbbrev& entry, std::uint64_t value) { return entry.Code < value; });
  return it != FEntries.end() && it->Code == code ? &*it : nullptr;
}

}  // namespace surpio::dbgsym
