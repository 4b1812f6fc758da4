#pragma once
// Walks the compile units of ".debug_info" and hands the entries directly
// below each unit to the record readers.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "plugins/dbgsym_elf/abbrev_table.h"
#include "plugins/dbgsym_elf/die_reader.h"
#include "plugins/dbgsym_elf/load_log.h"
#include "plugins/dbgsym_elf/record_lists.h"

namespace surpio::dbgsym {

struct TDwarfSections {
  std::span<const std::uint8_t> Info;
  std::span<const std::uint8_t> Abbrev;
  std::optional<std::span<const std::uint8_t>> Str;
};

class TDwarfReader {
 public:
  // Sections and log must outlive the reader. budget bounds what the load
  // keeps (tests give a small one).
  TDwarfReader(const TDwarfSections& sections, bool bigEndian, const TLoadLog& log,
               TEntryBudget budget = TEntryBudget()) noexcept
      : FSections(sections), FBigEndian(bigEndian), FLog(log), FBudget(budget) {}

  // Reads every unit into lists. Units of a DWARF version other than 2 to 4
  // are stepped over, and one level-2 message names them. Some faults only
  // stop the walk (logged at level 2; lists keep what was read). Throws
  // LoadRefusedError when the file is refused (a 64-bit unit, no unit of version 2
  // to 4, an unknown form, an invalid location expression, a broken subtree)
  // and shared::FormatError when data points outside its section.
  void Read(TRecordLists& lists);

 private:
  // False when the walk must stop after this unit.
  bool ReadUnit(std::size_t start, TRecordLists& lists);
  const TAbbrevTable& Abbrevs(std::uint64_t offset);

  const TDwarfSections& FSections;
  bool FBigEndian;
  const TLoadLog& FLog;
  TEntryBudget FBudget;
  // Units often share one table; each is read once.
  std::map<std::uint64_t, std::unique_ptr<TAbbrevTable>> FAbbrevCache;
  std::size_t FAbbrevBytes = 0;  // read so far, over all tables
  std::size_t FReadUnits = 0;    // of versions 2 to 4
  std::size_t FSkippedCount = 0;
  std::vector<msg::TSkippedUnit> FSkipped;  // the first kSkippedUnitsNamed
};

}  // namespace surpio::dbgsym
