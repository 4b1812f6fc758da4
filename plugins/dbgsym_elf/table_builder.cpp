/*
 * Converts the record lists of a walk into the shared debug-info tables: symbols for each compile
 * unit, structures with members, enumerations with enumerators, arrays with dimensions, and the
 * bit-field and pointer entries that TTypeResolver collects. Build gathers each kind in a local
 * vector, hands it to the store, which returns one contiguous block, and only then sets each
 * entry's pointer from a saved first index and count. One TTypeResolver serves all passes, so its
 * bit-field and pointer lists are stored last. Names are copied into a TNamePool as entries are
 * made, so the tables refer to neither the lists nor the file image.
 */
#include "plugins/dbgsym_elf/table_builder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "plugins/dbgsym_elf/dwarf_constants.h"
#include "plugins/dbgsym_elf/type_resolver.h"

namespace surpio::dbgsym {
namespace {

constexpr std::uint32_t kTablesVersion = 2;
// Array sizes recurse through element types no deeper than the resolver follows type chains.
constexpr int kMaxSizeDepth = TTypeResolver::kMaxDepth;

// Only ASCII a to z are folded; other bytes, including those above 127, compare by their char
// value, whose sign depends on the platform.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Upper(x) < Upper(y); });
}

// Binary search by Key, so the list must be sorted by key, as the builder requires of its lists;
// nullptr when no record has the key.
const TVariableRecord* FindVariable(const std::vector<TVariableRecord>& list, std::uint64_t key) {
  const auto it = std::lower_bound(
      list.begin(), list.end(), key,
      [](const TVariableRecord& record, std::uint64_t value) { return record.Key < value; });
  return it != list.end() && it->Key == key ? &*it : nullptr;
}

// A definition that completes a declaration (DW_AT_specification) carries
// only its location; name and type come from the declaration.
TVariableRecord Completed(const std::vector<TVariableRecord>& list,
                          const TVariableRecord& variable) {
  TVariableRecord result = variable;
  std::optional<std::uint64_t> next = variable.Specification;
  // At most kMaxDepth hops, so a chain that loops still ends. Fields already set are never
  // overwritten, so the nearest declaration wins; Location, Declaration and Unit stay those of the
  // definition.
  for (int hops = 0; next && hops < TTypeResolver::kMaxDepth; ++hops) {
    const TVariableRecord* declaration = FindVariable(list, *next);
    // A specification that names no variable ends the chain with whatever has been filled so far.
    if (declaration == nullptr) break;
    if (result.Name.empty()) result.Name = declaration->Name;
    if (!result.Type) result.Type = declaration->Type;
    next = declaration->Specification;
  }
  return result;
}

// A bit-field member as the tables hold it: the storage unit's byte offset
// in the structure, the unit's kind and the field's lowest bit counted from
// the unit's least significant bit.
struct TBitFieldPlace {
  std::uint64_t Offset;
  std::uint32_t StorageKind;
  std::uint32_t Position;
};

// nullopt when the field fits no storage unit (only damaged files hold such).
std::optional<TBitFieldPlace> PlaceBitField(const TMemberRecord& member,
                                            const TBitFieldRecord& record,
                                            const TResolvedType& type, bool bigEndian) {
  // The storage: an integer type's own; for _Bool and enumerations, which
  // have no integer kind, an unsigned integer of the member's storage size.
  std::uint32_t storageKind = type.Kind;
  std::uint64_t storageBytes = TTypeResolver::BaseKindSize(type.Kind);
  if (storageBytes == 0) {
    // The member's own stated byte size wins over its type's; an enumeration member of 4 bytes
    // gets a 4-byte unsigned unit.
    storageBytes = record.ByteSize.value_or(type.ByteSize);
    storageKind = TTypeResolver::BaseKind(dw::kAteUnsigned, storageBytes);
    // A size that matches no unsigned kind leaves the field unplaceable.
    if (storageKind == shared::kDebugTypeUnresolved) return std::nullopt;
  }
  const auto bits = static_cast<std::int64_t>(storageBytes * 8);
  const auto size = static_cast<std::int64_t>(record.BitSize);
  // A field needs at least one bit and must fit its unit, and its byte offset must fit the 32-bit
  // offset of a table entry.
  if (size <= 0 || size > bits || member.Offset > UINT32_MAX) return std::nullopt;

  // The field's first bit from the structure's start: counted upwards from
  // the least significant bit of byte 0 in a little-endian target, onwards
  // from the most significant bit of byte 0 in a big-endian one.
  const auto base = static_cast<std::int64_t>(member.Offset) * 8;
  std::int64_t start = 0;
  std::int64_t preferred = 0;  // the unit tried first, in bytes
  if (record.DataBitOffset) {
    if (*record.DataBitOffset > UINT32_MAX) return std::nullopt;
    start = base + static_cast<std::int64_t>(*record.DataBitOffset);
    // The preferred unit is the aligned one holding the first bit: with a 32-bit unit and start 37
    // it is byte 4, and the field lies 5 bits into it.
    preferred = start / bits * bits / 8;
  } else {
    // DWARF counts the offset from the unit's most significant bit.
    if (record.BitOffset < -bits || record.BitOffset > bits) return std::nullopt;
    // With a 32-bit unit at offset 0, bit offset 29 and size 3, little-endian start is 32 - 29 - 3
    // = 0 and big-endian start is 29; both come out at position 0 below.
    start = bigEndian ? base + record.BitOffset : base + bits - record.BitOffset - size;
    preferred = static_cast<std::int64_t>(member.Offset);
  }
  // A field of a packed structure may cross its unit (gcc then writes a
  // negative bit offset): it moves to the unit at the byte where it starts.
  for (const std::int64_t unit : {preferred, start >= 0 ? start / 8 : -1}) {
    const std::int64_t within = start - unit * 8;
    if (unit < 0 || within < 0 || within + size > bits) continue;
    // In a big-endian target the start counts from the most significant bit, so the position is
    // flipped to count from the least significant one.
    const std::int64_t position = bigEndian ? bits - within - size : within;
    return TBitFieldPlace{static_cast<std::uint64_t>(unit), storageKind,
                          static_cast<std::uint32_t>(position)};
  }
  // Build then gives the member an unresolved type and keeps its plain byte offset.
  return std::nullopt;
}

bool PassesFilter(std::uint8_t filter, bool constant) {
  switch (filter) {
    case kSymbolsAll:
      return true;
    case kSymbolsNotConstant:
      return !constant;
    case kSymbolsConstant:
      return constant;
    default:
      return false;
  }
}

// Byte sizes of types by (kind, index), for arrays that do not state theirs.
class TSizes {
 public:
  TSizes(const std::vector<shared::TDebugInfoStruct>& structs,
         const std::vector<shared::TDebugInfoEnum>& enums, const TTypeResolver& resolver,
         const std::vector<shared::TDebugInfoArray>& arrays)
      : FStructs(structs), FEnums(enums), FResolver(resolver), FArrays(arrays) {}

  // 0 when unknown or beyond 32 bits.
  [[nodiscard]] std::uint64_t Of(std::uint32_t kind, std::uint32_t index, int depth = 0) const {
    // The depth limit bounds recursion through arrays of arrays; beyond it the size counts as
    // unknown.
    if (depth > kMaxSizeDepth) return 0;
    switch (kind) {
      case shared::kDebugTypeStruct:
      case shared::kDebugTypeUnion:
      case shared::kDebugTypeClass:
        // Out-of-range indices give 0 rather than reading past the vector.
        return index < FStructs.size() ? FStructs[index].ByteSize : 0;
      case shared::kDebugTypeEnum:
        return index < FEnums.size() ? FEnums[index].ByteSize : 0;
      case shared::kDebugTypePointer:
        return index < FResolver.Pointers().size() ? FResolver.Pointers()[index].Size : 0;
      case shared::kDebugTypeBitField:
        // A bit field occupies its whole storage unit.
        return index < FResolver.BitFields().size()
                   ? TTypeResolver::BaseKindSize(FResolver.BitFields()[index].StorageKind)
                   : 0;
      case shared::kDebugTypeArray: {
        if (index >= FArrays.size()) return 0;
        const shared::TDebugInfoArray& array = FArrays[index];
        // A non-zero size is returned as is; since Build fills sizes into this same vector in
        // index order, an array reused as an element of a later one is usually not recomputed.
        if (array.ByteSize != 0) return array.ByteSize;
        // int[3][4] with a 4-byte int gives 4 × 3 = 12, then 48. An element of unknown size or a
        // zero dimension gives 0, as does any product past 32 bits.
        std::uint64_t size = Of(array.ElementKind, array.ElementIndex, depth + 1);
        for (std::uint32_t d = 0; d < array.DimensionCount; ++d) {
          size *= array.Dimensions[d];
          if (size > UINT32_MAX) return 0;
        }
        return size;
      }
      default:
        // All other kinds take their base-kind size, 0 for kinds without one.
        return TTypeResolver::BaseKindSize(kind);
    }
  }

 private:
  const std::vector<shared::TDebugInfoStruct>& FStructs;
  const std::vector<shared::TDebugInfoEnum>& FEnums;
  const TTypeResolver& FResolver;
  const std::vector<shared::TDebugInfoArray>& FArrays;
};

}  // namespace

std::unique_ptr<TBuiltTables> TTableBuilder::Build() const {
  auto built = std::make_unique<TBuiltTables>();
  shared::TDebugInfoStore& tables = built->Store;
  TNamePool& names = built->Names;
  // The resolver is shared by every pass below; the bit-field and pointer entries it gathers on
  // the way are stored together at the end.
  TTypeResolver resolver(FLists);
  // Entries of one kind share one block: a table of this many structures,
  // members and symbols would otherwise cost an allocation for each run.
  const auto at = [](auto* block, std::size_t first, std::size_t count) {
    // An empty run gets nullptr instead of a pointer into the block.
    return count == 0 ? nullptr : block + first;
  };

  // Compile units with their listed variables. The variables of each unit, in
  // file order: one pass, however many units.
  const std::size_t unitCount = FLists.Units.size();
  // Counting sort by unit: unitStart[u + 1] first counts unit u's variables, then the prefix sum
  // makes it a start offset. Variables of units 1, 0, 1 give counts 0, 1, 2, starts 0, 1, 3 and
  // unitVariables 1, 0, 2.
  std::vector<std::size_t> unitStart(unitCount + 1, 0);
  for (const TVariableRecord& raw : FLists.Variables) {
    // A variable whose unit index is out of range belongs to no unit and is never listed.
    if (raw.Unit < unitCount) ++unitStart[raw.Unit + 1];
  }
  for (std::size_t u = 0; u < unitCount; ++u) unitStart[u + 1] += unitStart[u];
  std::vector<std::uint32_t> unitVariables(unitStart[unitCount]);
  {
    // One write cursor per unit, starting at its first slot; scanning variables in index order
    // keeps file order within each unit.
    std::vector<std::size_t> next(unitStart.begin(), unitStart.end() - 1);
    for (std::size_t i = 0; i < FLists.Variables.size(); ++i) {
      const std::uint32_t unit = FLists.Variables[i].Unit;
      if (unit < unitCount) unitVariables[next[unit]++] = static_cast<std::uint32_t>(i);
    }
  }
  struct TListed {
    std::string_view Name;
    shared::TDebugInfoSymbol Symbol;
  };
  std::vector<TListed> listed;
  std::vector<shared::TDebugInfoSymbol> symbols;
  symbols.reserve(unitVariables.size());
  // A unit's run in symbols, recorded before the block exists and turned into a pointer once it
  // does.
  struct TUnitRun {
    std::size_t Unit;
    TChildren Symbols;
  };
  std::vector<TUnitRun> unitRuns;
  for (std::size_t unitIndex = 0; unitIndex < unitCount; ++unitIndex) {
    listed.clear();
    for (std::size_t v = unitStart[unitIndex]; v < unitStart[unitIndex + 1]; ++v) {
      const TVariableRecord variable =
          Completed(FLists.Variables, FLists.Variables[unitVariables[v]]);
      const TResolvedType type = resolver.Resolve(variable.Type);
      // Variables without a static address, declarations and nameless ones are never listed.
      if (!variable.Location || variable.Declaration || variable.Name.empty()) continue;
      if (!PassesFilter(FSymbolFilter, type.Constant)) continue;
      shared::TDebugInfoSymbol symbol{};
      // The table keeps 32-bit addresses, so only the low 32 bits are stored.
      symbol.Address = static_cast<std::uint32_t>(*variable.Location);
      symbol.Constant = type.Constant ? 1 : 0;
      symbol.TypeKind = type.Kind;
      symbol.TypeIndex = type.Index;
      listed.push_back({variable.Name, symbol});
    }
    // A unit with no listed variable gets no unit entry at all.
    if (listed.empty()) continue;
    // The sort is stable, so names equal apart from case keep file order: Foo stays before foo if
    // it came first.
    std::stable_sort(listed.begin(), listed.end(), [](const TListed& a, const TListed& b) {
      return LessIgnoringCase(a.Name, b.Name);
    });
    unitRuns.push_back({unitIndex, {symbols.size(), listed.size()}});
    for (TListed& entry : listed) {
      entry.Symbol.Name = names.Add(entry.Name);
      symbols.push_back(entry.Symbol);
    }
  }
  // The store takes all symbols as one block, so unit entries can point into it only from here on.
  shared::TDebugInfoSymbol* symbolBlock = tables.Symbols(std::move(symbols));
  std::vector<shared::TDebugInfoUnit> units;
  units.reserve(unitRuns.size());
  for (const TUnitRun& run : unitRuns) {
    shared::TDebugInfoUnit unit{};
    unit.Name = names.Add(FLists.Units[run.Unit].Name);
    unit.SymbolCount = static_cast<std::uint32_t>(run.Symbols.Count);
    unit.Symbols = at(symbolBlock, run.Symbols.First, run.Symbols.Count);
    units.push_back(unit);
  }

  // Structures with their members; bit-field members get entries of their own.
  std::vector<shared::TDebugInfoStruct> structs;
  structs.reserve(FLists.Structs.size());
  std::vector<shared::TDebugInfoMember> members;
  members.reserve(FLists.Members.size());
  std::vector<std::size_t> firstMember;  // of each structure, in members
  firstMember.reserve(FLists.Structs.size());
  for (const TStructRecord& record : FLists.Structs) {
    const std::size_t first = members.size();
    firstMember.push_back(first);
    // Each member record yields exactly one member entry, so MemberCount equals the record's
    // count.
    for (std::size_t m = 0; m < record.Members.Count; ++m) {
      const TMemberRecord& member = FLists.Members[record.Members.First + m];
      const TResolvedType type = resolver.Resolve(member.TypeRef());
      shared::TDebugInfoMember entry{};
      entry.TypeKind = type.Kind;
      entry.TypeIndex = type.Index;
      std::uint64_t offset = member.Offset;
      // A placed bit field gets the offset of its storage unit and a bit-field entry as its type;
      // one that cannot be placed keeps an unresolved type and its plain byte offset.
      if (member.BitField != TMemberRecord::kNoBitField) {
        const TBitFieldRecord& bits = FLists.BitFields[member.BitField];
        entry.TypeKind = shared::kDebugTypeUnresolved;
        entry.TypeIndex = 0;
        if (const auto field = PlaceBitField(member, bits, type, FBigEndian)) {
          offset = field->Offset;
          entry.TypeKind = shared::kDebugTypeBitField;
          entry.TypeIndex = resolver.BitField(field->StorageKind, field->Position,
                                              static_cast<std::uint32_t>(bits.BitSize));
        }
      }
      // Offsets and sizes are kept in 32 bits in the tables; wider values lose their high bits.
      entry.Offset = static_cast<std::uint32_t>(offset);
      entry.Name = names.Add(member.Name);
      members.push_back(entry);
    }
    shared::TDebugInfoStruct entry{};
    entry.Kind = record.Kind;
    entry.ByteSize = static_cast<std::uint32_t>(record.ByteSize);
    entry.MemberCount = static_cast<std::uint32_t>(members.size() - first);
    entry.Name = names.Add(record.Name);
    structs.push_back(entry);
  }
  shared::TDebugInfoMember* memberBlock = tables.Members(std::move(members));
  // Member pointers are set only after the store holds the block, from the first index saved for
  // each structure.
  for (std::size_t s = 0; s < structs.size(); ++s) {
    structs[s].Members = at(memberBlock, firstMember[s], structs[s].MemberCount);
  }

  std::vector<shared::TDebugInfoEnum> enums;
  enums.reserve(FLists.Enums.size());
  std::vector<shared::TDebugInfoEnumerator> enumerators;
  enumerators.reserve(FLists.Enumerators.size());
  for (const TEnumRecord& record : FLists.Enums) {
    // Each enumeration's enumerators are appended as one run in enumeration order, which lets the
    // running total below recover each run's start.
    for (std::size_t i = 0; i < record.Enumerators.Count; ++i) {
      const TEnumeratorRecord& enumerator = FLists.Enumerators[record.Enumerators.First + i];
      enumerators.push_back(
          {static_cast<std::uint32_t>(enumerator.Value), names.Add(enumerator.Name)});
    }
    shared::TDebugInfoEnum entry{};
    entry.ByteSize = static_cast<std::uint32_t>(record.ByteSize);
    entry.EnumeratorCount = static_cast<std::uint32_t>(record.Enumerators.Count);
    entry.Name = names.Add(record.Name);
    enums.push_back(entry);
  }
  shared::TDebugInfoEnumerator* enumeratorBlock = tables.Enumerators(std::move(enumerators));
  {
    std::size_t first = 0;
    for (shared::TDebugInfoEnum& entry : enums) {
      // first advances by each count in the same order the runs were appended, so it always holds
      // the current enumeration's start.
      entry.Enumerators = at(enumeratorBlock, first, entry.EnumeratorCount);
      first += entry.EnumeratorCount;
    }
  }

  std::vector<shared::TDebugInfoArray> arrays;
  arrays.reserve(FLists.Arrays.size());
  // The dimension list goes to the store in record order, so each array's First indexes the block
  // directly.
  std::uint32_t* dimensionBlock = tables.Dimensions(FLists.Dimensions);
  for (const TArrayRecord& record : FLists.Arrays) {
    const TResolvedType element = resolver.Resolve(record.Type);
    shared::TDebugInfoArray entry{};
    entry.ElementKind = element.Kind;
    entry.ElementIndex = element.Index;
    // A missing size is stored as 0 for now and worked out after all arrays exist.
    entry.ByteSize = static_cast<std::uint32_t>(record.ByteSize.value_or(0));
    entry.DimensionCount = static_cast<std::uint32_t>(record.Dimensions.Count);
    entry.Dimensions = at(dimensionBlock, record.Dimensions.First, record.Dimensions.Count);
    arrays.push_back(entry);
  }
  // Compilers seldom state an array's size; work it out from its element.
  const TSizes sizes(structs, enums, resolver, arrays);
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    // Only arrays whose record states no size are computed; a stated 0 is kept.
    if (!FLists.Arrays[i].ByteSize) {
      // TSizes reads this same vector, so a later array whose element is an earlier array uses the
      // size just filled in.
      arrays[i].ByteSize = static_cast<std::uint32_t>(
          sizes.Of(shared::kDebugTypeArray, static_cast<std::uint32_t>(i)));
    }
  }

  shared::TDebugInfoTables* record = tables.Record();
  record->Version = kTablesVersion;
  tables.SetUnits(std::move(units));
  tables.SetStructs(std::move(structs));
  tables.SetEnums(std::move(enums));
  tables.SetArrays(std::move(arrays));
  // Both resolver lists are stored last because every Resolve and BitField call above may have
  // added to them.
  tables.SetBitFields(resolver.BitFields());
  tables.SetPointers(resolver.Pointers());
  return built;
}

}  // namespace surpio::dbgsym
