#pragma once
// Builds the tables that Get hands out from the records of a walk: the
// variables of each unit that pass the symbol filter, sorted by name, and
// every structure, array, bit field, pointer and enumeration.

#include <cstdint>
#include <memory>

#include "plugins/dbgsym_elf/name_pool.h"
#include "plugins/dbgsym_elf/record_lists.h"
#include "shared/plugin/debug_info_store.h"

namespace surpio::dbgsym {

// Which variables the tables list (the setting symbol_type).
enum TSymbolFilter : std::uint8_t {
  kSymbolsAll = 0,
  kSymbolsNotConstant = 1,
  kSymbolsConstant = 2,  // any other value lists none
};

// The tables of a load, with the copies of the names they point to.
struct TBuiltTables {
  shared::TDebugInfoStore Store;
  TNamePool Names;
};

class TTableBuilder {
 public:
  // lists must be in key order. bigEndian is the target's byte order (where a
  // bit field lies depends on it once its offset does not count from its
  // own storage unit).
  TTableBuilder(const TRecordLists& lists, std::uint8_t symbolFilter, bool bigEndian) noexcept
      : FLists(lists), FSymbolFilter(symbolFilter), FBigEndian(bigEndian) {}

  // The tables point into nothing of the lists or the file image.
  [[nodiscard]] std::unique_ptr<TBuiltTables> Build() const;

 private:
  const TRecordLists& FLists;
  std::uint8_t FSymbolFilter;
  bool FBigEndian;
};

}  // namespace surpio::dbgsym
