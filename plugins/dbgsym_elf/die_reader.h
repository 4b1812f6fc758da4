#pragma once
// Reads the debugging information entries (DIEs) of one compile unit: their
// abbreviation codes, their attribute values form by form, and the subtrees
// that nobody wants.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "plugins/dbgsym_elf/abbrev_table.h"
#include "plugins/dbgsym_elf/load_log.h"
#include "shared/base/byte_cursor.h"

namespace surpio::dbgsym {

// The readers of the loader walk their sections with the base cursor.
using shared::TByteCursor;

// What the unit header says that the forms depend on.
struct TUnitContext {
  std::uint64_t Offset = 0;  // the unit's start within .debug_info
  std::uint16_t Version = 4;
  std::uint8_t AddressSize = 4;
  bool BigEndian = false;
};

enum class TValueClass : std::uint8_t {
  None,
  Address,
  Constant,
  Text,
  Flag,
  Reference,
  Block,
  SectionOffset
};

struct TAttributeValue {
  std::uint32_t Form = 0;
  TValueClass Class = TValueClass::None;
  // Address, constant (sdata sign-extended), flag, reference (an offset
  // within .debug_info) or section offset.
  std::uint64_t Value = 0;
  std::string_view Text;                // points into the file image
  std::span<const std::uint8_t> Block;  // block and exprloc contents
};

struct TAttribute {
  std::uint32_t Name = 0;
  TAttributeValue Value;
};

// The attribute values of one DIE, each typed by the class a reader asks for:
// a value of another class counts as absent.
class TDieAttributes {
 public:
  void Add(std::uint32_t name, const TAttributeValue& value) {
    if (FCount < kInline) {
      FInline[FCount++] = {name, value};
    } else {
      FMore.push_back({name, value});
    }
  }
  [[nodiscard]] const TAttributeValue* Find(std::uint32_t name) const noexcept;
  [[nodiscard]] std::string_view Text(std::uint32_t name) const noexcept;
  [[nodiscard]] std::optional<std::uint64_t> Constant(std::uint32_t name) const noexcept;
  [[nodiscard]] bool Flag(std::uint32_t name) const noexcept;
  [[nodiscard]] std::optional<std::uint64_t> Reference(std::uint32_t name) const noexcept;

 private:
  // A DIE the loader reads has fewer than a dozen attributes; they stay on
  // the stack, which saves an allocation for every one of them.
  static constexpr std::size_t kInline = 12;
  std::array<TAttribute, kInline> FInline{};
  std::size_t FCount = 0;
  std::vector<TAttribute> FMore;
};

// Bounds what one load keeps in memory, whatever the file holds: every entry
// whose attributes are read, and every abbreviation and attribute
// specification, counts once. Real firmware stays far below the limit.
class TEntryBudget {
 public:
  static constexpr std::size_t kDefaultLimit = std::size_t{1} << 23;

  explicit TEntryBudget(std::size_t limit = kDefaultLimit) noexcept : FLimit(limit) {}
  [[nodiscard]] std::size_t Limit() const noexcept { return FLimit; }
  // Throws shared::FormatError (at: where in the section) beyond the limit.
  void Take(std::size_t count, std::uint64_t at);

 private:
  std::size_t FLimit;
  std::size_t FTaken = 0;
};

class TDieReader {
 public:
  // Deepest nesting of entries that a skip follows.
  static constexpr std::size_t kMaxNesting = 1024;

  // cursor spans .debug_info up to the unit's end at most, so that no read
  // leaves the unit; positions are offsets within .debug_info. debugStr is
  // null when the file has no ".debug_str". Everything referenced must
  // outlive the reader.
  // budget counts the entries whose attributes are read.
  TDieReader(TByteCursor& cursor, const TUnitContext& unit, const TAbbrevTable& abbrevs,
             const std::optional<std::span<const std::uint8_t>>& debugStr, const TLoadLog& log,
             TEntryBudget& budget) noexcept
      : FCursor(cursor),
        FUnit(unit),
        FAbbrevs(abbrevs),
        FDebugStr(debugStr),
        FLog(log),
        FBudget(budget) {}

  [[nodiscard]] TByteCursor& Cursor() noexcept { return FCursor; }
  [[nodiscard]] const TUnitContext& Unit() const noexcept { return FUnit; }
  [[nodiscard]] const TAbbrevTable& Abbrevs() const noexcept { return FAbbrevs; }

  // The next abbreviation code. Throws shared::FormatError at the unit's end.
  [[nodiscard]] std::uint64_t ReadCode();

  // The values of the DIE's attributes. Throws LoadRefusedError for an unknown
  // form or a string form behind DW_FORM_indirect, shared::FormatError when
  // a value runs past the unit or points outside its section.
  [[nodiscard]] TDieAttributes ReadAttributes(const TAbbrev& abbrev);
  void SkipAttributes(const TAbbrev& abbrev);

  // Skips the DIE's attributes and, when it has children, its whole subtree.
  void SkipDie(const TAbbrev& abbrev);
  // Skips the children of a DIE whose attributes were read, up to and
  // including the 0 that ends them. Throws LoadRefusedError for a code without an
  // abbreviation.
  void SkipChildren();

 private:
  [[nodiscard]] std::uint32_t ActualForm(std::uint32_t form);
  // wanted: a strp text is looked up (a skipped one is not).
  [[nodiscard]] TAttributeValue ReadValue(std::uint32_t form, bool wanted);
  void CheckCursor(std::string_view what) const;

  TByteCursor& FCursor;
  const TUnitContext& FUnit;
  const TAbbrevTable& FAbbrevs;
  const std::optional<std::span<const std::uint8_t>>& FDebugStr;
  const TLoadLog& FLog;
  TEntryBudget& FBudget;
};

}  // namespace surpio::dbgsym
