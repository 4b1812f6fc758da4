#include "plugins/dbgsym_elf/dwarf_reader.h"

#include "plugins/dbgsym_elf/die_reader.h"
#include "plugins/dbgsym_elf/dwarf_constants.h"
#include "plugins/dbgsym_elf/record_reader.h"
#include "shared/base/error.h"

namespace surpio::dbgsym {
namespace {

constexpr std::uint32_t kFirstReservedLength = 0xFFFFFF00;  // includes the 64-bit escape
constexpr std::size_t kUnitHeaderSize = 11;
constexpr std::uint32_t kUnitHeaderAfterLength = 7;
constexpr std::size_t kAbbrevReadFactor = 2;
constexpr std::size_t kAbbrevReadSlack = std::size_t{1} << 20;

bool KnownAddressSize(std::uint8_t size) {
  return size == 1 || size == 2 || size == 3 || size == 4 || size == 8;
}

}  // namespace

const TAbbrevTable& TDwarfReader::Abbrevs(std::uint64_t offset) {
  auto& slot = FAbbrevCache[offset];
  if (!slot) {
    slot = std::make_unique<TAbbrevTable>(FSections.Abbrev, offset);
    // Tables of real files do not overlap, so together they take the section
    // once. Units that start tables at ever other offsets inside one long
    // table would cost time by the square of the file's size.
    FAbbrevBytes += slot->Bytes();
    if (FAbbrevBytes > kAbbrevReadFactor * FSections.Abbrev.size() + kAbbrevReadSlack) {
      throw shared::FormatError(offset, "abbreviation tables overlap too often");
    }
    FBudget.Take(slot->Specifications(), offset);
  }
  return *slot;
}

void TDwarfReader::Read(TRecordLists& lists) {
  lists.Reserve(FSections.Info.size(), FBudget.Limit());
  std::size_t position = 0;
  while (position < FSections.Info.size()) {
    if (!ReadUnit(position, lists)) break;
    TByteCursor length(FSections.Info, FBigEndian, position);
    position += 4 + std::size_t{length.U32()};
  }
  if (FSkippedCount > 0) {
    if (FReadUnits == 0) {
      throw LoadRefusedError(
          msg::UnsupportedVersion(FSkipped.front().Version, FSkipped.front().Offset));
    }
    FLog.Warning(msg::SkippedUnits(FSkippedCount, FSkipped));
  }
  lists.SortByKey();
}

bool TDwarfReader::ReadUnit(std::size_t start, TRecordLists& lists) {
  const auto info = FSections.Info;
  TByteCursor header(info, FBigEndian, start);
  const std::uint32_t unitLength = header.U32();
  if (!header.Ok()) throw shared::FormatError(start, "compile unit header cut short");
  if (unitLength >= kFirstReservedLength) throw LoadRefusedError(msg::kNo32Bit);
  const std::uint16_t version = header.U16();
  if (!header.Ok()) throw shared::FormatError(start, "compile unit header cut short");
  // Other versions lay out the header and the forms differently: such a unit
  // is stepped over whole rather than misread. C libraries built for DWARF 5
  // sit beside applications built for DWARF 4 in one image.
  if (version < 2 || version > 4) {
    // Only the first few are named, so many tiny units cost no memory.
    if (FSkippedCount++ < msg::kSkippedUnitsNamed) FSkipped.push_back({start, version});
    if (std::uint64_t{start} + 4 + unitLength > info.size()) {
      FLog.Warning(msg::UnitPastSection(start, unitLength, info.size() - start - 4));
      return false;
    }
    return true;
  }
  ++FReadUnits;
  TUnitContext unit;
  unit.Offset = start;
  unit.Version = version;
  unit.BigEndian = FBigEndian;
  const std::uint32_t abbrevOffset = header.U32();
  unit.AddressSize = header.U8();
  if (!header.Ok()) throw shared::FormatError(start, "compile unit header cut short");
  // Addresses of another size would all read as 0.
  if (!KnownAddressSize(unit.AddressSize)) {
    throw shared::FormatError(start + 10, "compile unit address size " +
                                              std::to_string(unit.AddressSize) + " not supported");
  }
  if (unitLength < kUnitHeaderAfterLength)
    throw shared::FormatError(start, "compile unit length too small");

  // The DIE area as the length gives it, and the part of it inside the section.
  const std::size_t dieStart = start + kUnitHeaderSize;
  const std::uint64_t dieEnd = std::uint64_t{start} + 4 + unitLength;
  const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(dieEnd, info.size()));
  TByteCursor cursor(info.first(limit), FBigEndian, dieStart);

  const TAbbrevTable& abbrevs = Abbrevs(abbrevOffset);
  TDieReader reader(cursor, unit, abbrevs, FSections.Str, FLog, FBudget);
  // The entry budget keeps the count of units far below 2^32.
  const auto unitIndex = static_cast<std::uint32_t>(lists.Units.size());
  TRecordReader records(reader, lists, unitIndex);
  bool haveUnit = false;
  std::string_view unitName;

  int depth = 0;
  std::uint64_t key = cursor.Position();
  std::uint64_t code = cursor.Position() < limit ? reader.ReadCode() : 0;
  while (code != 0) {
    const TAbbrev* abbrev = abbrevs.Find(code);
    if (abbrev == nullptr) {
      FLog.Warning(msg::InvalidEntryCode(code));
      return false;
    }
    if (abbrev->Attributes.empty()) {
      reader.SkipDie(*abbrev);
    } else if (depth == 0) {
      if (abbrev->Tag == dw::kTagCompileUnit) {
        const TDieAttributes attributes = reader.ReadAttributes(*abbrev);
        unitName = attributes.Text(dw::kAtName);
        if (!haveUnit) {
          lists.Units.push_back({unitName, unit.AddressSize});
          haveUnit = true;
        }
        if (abbrev->HasChildren) depth = 1;
      } else {
        reader.SkipDie(*abbrev);
      }
    } else if (TRecordReader::Wanted(abbrev->Tag)) {
      records.Read(key, *abbrev);
    } else {
      reader.SkipDie(*abbrev);
    }
    if (cursor.Position() >= limit) break;
    key = cursor.Position();
    code = reader.ReadCode();
    while (depth >= 1 && code == 0) {
      --depth;
      if (depth >= 1) {
        key = cursor.Position();
        code = reader.ReadCode();
      }
    }
  }

  // Zero padding may fill the rest of the area.
  while (cursor.Position() < limit) {
    const std::size_t before = cursor.Position();
    const std::uint64_t value = cursor.ULeb128();
    if (!cursor.Ok() || value != 0) {
      cursor = TByteCursor(info.first(limit), FBigEndian, before);
      break;
    }
  }
  if (cursor.Position() != dieEnd) {
    const std::uint64_t read = cursor.Position() - dieStart;
    FLog.Warning(msg::InvalidUnitSize(unitName, read, dieEnd - dieStart));
    return false;
  }
  return true;
}

}  // namespace surpio::dbgsym
