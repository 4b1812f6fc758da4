#pragma once
// Turns the DIEs the loader keeps (variables and the types they need) into
// records, reading their children where the record needs them.

#include <cstdint>
#include <optional>

#include "plugins/dbgsym_elf/die_reader.h"
#include "plugins/dbgsym_elf/location_expression.h"
#include "plugins/dbgsym_elf/record_lists.h"

namespace surpio::dbgsym {

class TRecordReader {
 public:
  // Records go to lists, variables with unitIndex. reader and lists must
  // outlive the object.
  TRecordReader(TDieReader& reader, TRecordLists& lists, std::uint32_t unitIndex) noexcept;

  // True for the tags read directly below a compile unit.
  [[nodiscard]] static bool Wanted(std::uint32_t tag) noexcept;

  // Reads the DIE whose code was just read (key: the code's offset), its
  // attributes and children. The tag must be Wanted. Throws as TDieReader,
  // and LoadRefusedError(msg::kInvalidStackOp) for a location expression that
  // cannot be evaluated.
  void Read(std::uint64_t key, const TAbbrev& abbrev);

 private:
  void ReadVariable(std::uint64_t key, const TDieAttributes& attributes);
  void ReadTypeRef(std::uint64_t key, std::uint32_t tag, const TDieAttributes& attributes);
  void ReadBaseType(std::uint64_t key, const TDieAttributes& attributes);
  void ReadStruct(std::uint64_t key, std::uint32_t tag, const TAbbrev& abbrev,
                  const TDieAttributes& attributes);
  void ReadArray(std::uint64_t key, const TAbbrev& abbrev, const TDieAttributes& attributes);
  // The enumeration's element count as an array dimension.
  std::uint32_t ReadEnum(std::uint64_t key, const TAbbrev& abbrev,
                         const TDieAttributes& attributes);
  [[nodiscard]] std::uint32_t ReadSubrange(std::uint64_t key, const TDieAttributes& attributes);
  void ReadMember(const TDieAttributes& attributes);

  // Calls child(key, abbrev) for every child of the DIE just read, up to
  // the 0 that ends them; child reads or skips the whole child.
  template <class Fn>
  void ForEachChild(const TAbbrev& parent, Fn&& child);

  // The static address (variables) or byte offset (members) of a location
  // attribute; nullopt when it has none.
  [[nodiscard]] std::optional<std::uint64_t> Location(const TDieAttributes& attributes,
                                                      std::uint32_t name, bool member) const;

  TDieReader& FReader;
  TRecordLists& FLists;
  std::uint32_t FUnitIndex;
  TLocationExpression FExpression;
};

}  // namespace surpio::dbgsym
