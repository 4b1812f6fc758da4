#pragma once
// The abbreviations of one compile unit, read from ".debug_abbrev".

#include <cstdint>
#include <span>
#include <vector>

namespace surpio::dbgsym {

struct TAttributeSpec {
  std::uint32_t Attribute;
  std::uint32_t Form;
};

struct TAbbrev {
  std::uint64_t Code = 0;
  std::uint32_t Tag = 0;
  bool HasChildren = false;
  std::span<const TAttributeSpec> Attributes;  // in the table's own list
};

class TAbbrevTable {
 public:
  // Reads the table at offset of section up to its terminating code 0.
  // Throws shared::FormatError when it runs past the section. Codes may come
  // in any order and be of any size; a repeated code keeps its first entry.
  TAbbrevTable(std::span<const std::uint8_t> section, std::uint64_t offset);
  TAbbrevTable(const TAbbrevTable&) = delete;
  TAbbrevTable& operator=(const TAbbrevTable&) = delete;

  // The abbreviation with code; null when the table has none.
  [[nodiscard]] const TAbbrev* Find(std::uint64_t code) const noexcept;
  [[nodiscard]] std::size_t Size() const noexcept { return FEntries.size(); }
  // Entries and attribute specifications together.
  [[nodiscard]] std::size_t Specifications() const noexcept { return FSpecifications; }
  // Bytes of the section the table took, its terminating 0 included.
  [[nodiscard]] std::size_t Bytes() const noexcept { return FBytes; }

 private:
  std::vector<TAbbrev> FEntries;  // sorted by code
  // The attribute specifications of all entries, each entry's in one run: a
  // unit's table has dozens of entries, a firmware image a thousand units.
  std::vector<TAttributeSpec> FSpecs;
  std::size_t FBytes = 0;
  std::size_t FSpecifications = 0;
};

}  // namespace surpio::dbgsym
