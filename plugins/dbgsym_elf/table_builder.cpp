#include "plugins/dbgsym_elf/table_builder.h"

#include <algorithm>
#include <string_view>

#include "plugins/dbgsym_elf/type_resolver.h"

namespace surpio::dbgsym {
namespace {

constexpr std::uint32_t kTablesVersion = 2;
constexpr int kMaxSizeDepth = TTypeResolver::kMaxDepth;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Upper(x) < Upper(y); });
}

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
  for (int hops = 0; next && hops < TTypeResolver::kMaxDepth; ++hops) {
    const TVariableRecord* declaration = FindVariable(list, *next);
    if (declaration == nullptr) break;
    if (result.Name.empty()) result.Name = declaration->Name;
    if (!result.Type) result.Type = declaration->Type;
    next = declaration->Specification;
  }
  return result;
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
    if (depth > kMaxSizeDepth) return 0;
    switch (kind) {
      case shared::kDebugTypeStruct:
      case shared::kDebugTypeUnion:
      case shared::kDebugTypeClass:
        return index < FStructs.size() ? FStructs[index].ByteSize : 0;
      case shared::kDebugTypeEnum:
        return index < FEnums.size() ? FEnums[index].ByteSize : 0;
      case shared::kDebugTypePointer:
        return index < FResolver.Pointers().size() ? FResolver.Pointers()[index].Size : 0;
      case shared::kDebugTypeBitField:
        return index < FResolver.BitFields().size()
                   ? TTypeResolver::BaseKindSize(FResolver.BitFields()[index].StorageKind)
                   : 0;
      case shared::kDebugTypeArray: {
        if (index >= FArrays.size()) return 0;
        const shared::TDebugInfoArray& array = FArrays[index];
        if (array.ByteSize != 0) return array.ByteSize;
        std::uint64_t size = Of(array.ElementKind, array.ElementIndex, depth + 1);
        for (std::uint32_t d = 0; d < array.DimensionCount; ++d) {
          size *= array.Dimensions[d];
          if (size > UINT32_MAX) return 0;
        }
        return size;
      }
      default:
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

std::unique_ptr<TLoaderTables> TTableBuilder::Build() const {
  auto tables = std::make_unique<TLoaderTables>();
  TTypeResolver resolver(FLists);

  // Compile units with their listed variables.
  std::vector<shared::TDebugInfoUnit> units;
  for (std::size_t unitIndex = 0; unitIndex < FLists.Units.size(); ++unitIndex) {
    struct TListed {
      std::string Name;
      shared::TDebugInfoSymbol Symbol;
    };
    std::vector<TListed> listed;
    for (const TVariableRecord& raw : FLists.Variables) {
      if (raw.Unit != unitIndex) continue;
      const TVariableRecord variable = Completed(FLists.Variables, raw);
      const TResolvedType type = resolver.Resolve(variable.Type);
      if (!variable.Location || variable.Declaration || variable.Name.empty()) continue;
      if (!PassesFilter(FSymbolFilter, type.Constant)) continue;
      shared::TDebugInfoSymbol symbol{};
      symbol.Address = static_cast<std::uint32_t>(*variable.Location);
      symbol.Constant = type.Constant ? 1 : 0;
      symbol.TypeKind = type.Kind;
      symbol.TypeIndex = type.Index;
      listed.push_back({variable.Name, symbol});
    }
    if (listed.empty()) continue;
    std::stable_sort(listed.begin(), listed.end(), [](const TListed& a, const TListed& b) {
      return LessIgnoringCase(a.Name, b.Name);
    });
    std::vector<shared::TDebugInfoSymbol> symbols;
    symbols.reserve(listed.size());
    for (TListed& entry : listed) {
      entry.Symbol.Name = tables->Name(entry.Name);
      symbols.push_back(entry.Symbol);
    }
    shared::TDebugInfoUnit unit{};
    unit.Name = tables->Name(FLists.Units[unitIndex].Name);
    unit.SymbolCount = static_cast<std::uint32_t>(symbols.size());
    unit.Symbols = tables->Symbols(std::move(symbols));
    units.push_back(unit);
  }

  // Structures with their members; bit-field members get entries of their own.
  std::vector<shared::TDebugInfoStruct> structs;
  structs.reserve(FLists.Structs.size());
  for (const TStructRecord& record : FLists.Structs) {
    std::vector<shared::TDebugInfoMember> members;
    members.reserve(record.Members.size());
    for (const TMemberRecord& member : record.Members) {
      const TResolvedType type = resolver.Resolve(member.Type);
      shared::TDebugInfoMember entry{};
      entry.TypeKind = type.Kind;
      entry.TypeIndex = type.Index;
      std::uint64_t offset = member.Offset;
      if (member.BitSize) {
        const std::int64_t bits =
            8 * static_cast<std::int64_t>(TTypeResolver::BaseKindSize(type.Kind));
        const auto size = static_cast<std::int64_t>(*member.BitSize);
        std::int64_t position = static_cast<std::int64_t>(member.BitOffset);
        if (member.DataBitOffset && bits > 0) {
          // Counted from the structure's start: find the storage unit that
          // holds the field, then count from its least significant bit.
          const auto fromStart = static_cast<std::int64_t>(*member.DataBitOffset);
          const std::int64_t unitStart = fromStart / bits * bits;
          offset = member.Offset + static_cast<std::uint64_t>(unitStart / 8);
          position = FBigEndian ? bits - (fromStart - unitStart) - size : fromStart - unitStart;
        } else if (bits > 0) {
          // DWARF counts from the storage unit's most significant bit.
          position = bits - position - size;
        }
        entry.TypeIndex = resolver.BitField(
            type.Kind, static_cast<std::uint32_t>(std::max<std::int64_t>(position, 0)),
            static_cast<std::uint32_t>(size));
        entry.TypeKind = shared::kDebugTypeBitField;
      }
      entry.Offset = static_cast<std::uint32_t>(offset);
      entry.Name = tables->Name(member.Name);
      members.push_back(entry);
    }
    shared::TDebugInfoStruct entry{};
    entry.Kind = record.Kind;
    entry.ByteSize = static_cast<std::uint32_t>(record.ByteSize);
    entry.MemberCount = static_cast<std::uint32_t>(members.size());
    entry.Members = tables->Members(std::move(members));
    entry.Name = tables->Name(record.Name);
    structs.push_back(entry);
  }

  std::vector<shared::TDebugInfoEnum> enums;
  enums.reserve(FLists.Enums.size());
  for (const TEnumRecord& record : FLists.Enums) {
    std::vector<shared::TDebugInfoEnumerator> enumerators;
    enumerators.reserve(record.Enumerators.size());
    for (const TEnumeratorRecord& enumerator : record.Enumerators) {
      enumerators.push_back(
          {static_cast<std::uint32_t>(enumerator.Value), tables->Name(enumerator.Name)});
    }
    shared::TDebugInfoEnum entry{};
    entry.ByteSize = static_cast<std::uint32_t>(record.ByteSize);
    entry.EnumeratorCount = static_cast<std::uint32_t>(enumerators.size());
    entry.Enumerators = tables->Enumerators(std::move(enumerators));
    entry.Name = tables->Name(record.Name);
    enums.push_back(entry);
  }

  std::vector<shared::TDebugInfoArray> arrays;
  arrays.reserve(FLists.Arrays.size());
  for (const TArrayRecord& record : FLists.Arrays) {
    const TResolvedType element = resolver.Resolve(record.Type);
    shared::TDebugInfoArray entry{};
    entry.ElementKind = element.Kind;
    entry.ElementIndex = element.Index;
    entry.ByteSize = static_cast<std::uint32_t>(record.ByteSize.value_or(0));
    entry.DimensionCount = static_cast<std::uint32_t>(record.Dimensions.size());
    entry.Dimensions = tables->Dimensions(record.Dimensions);
    arrays.push_back(entry);
  }
  // Compilers seldom state an array's size; work it out from its element.
  const TSizes sizes(structs, enums, resolver, arrays);
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    if (!FLists.Arrays[i].ByteSize) {
      arrays[i].ByteSize = static_cast<std::uint32_t>(
          sizes.Of(shared::kDebugTypeArray, static_cast<std::uint32_t>(i)));
    }
  }

  shared::TDebugInfoTables* record = tables->Record();
  record->Version = kTablesVersion;
  tables->SetUnits(std::move(units));
  tables->SetStructs(std::move(structs));
  tables->SetEnums(std::move(enums));
  tables->SetArrays(std::move(arrays));
  tables->SetBitFields(resolver.BitFields());
  tables->SetPointers(resolver.Pointers());
  return tables;
}

}  // namespace surpio::dbgsym
