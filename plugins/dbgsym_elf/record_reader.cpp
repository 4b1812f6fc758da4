#include "plugins/dbgsym_elf/record_reader.h"

#include "plugins/dbgsym_elf/dwarf_constants.h"
#include "shared/plugin/debug_info_tables.h"

namespace surpio::dbgsym {

TRecordReader::TRecordReader(TDieReader& reader, TRecordLists& lists,
                             std::size_t unitIndex) noexcept
    : FReader(reader),
      FLists(lists),
      FUnitIndex(unitIndex),
      FExpression(TExpressionContext{reader.Unit().AddressSize, reader.Unit().BigEndian}) {}

bool TRecordReader::Wanted(std::uint32_t tag) noexcept {
  switch (tag) {
    case dw::kTagArrayType:
    case dw::kTagClassType:
    case dw::kTagEnumerationType:
    case dw::kTagPointerType:
    case dw::kTagReferenceType:
    case dw::kTagStructureType:
    case dw::kTagTypedef:
    case dw::kTagUnionType:
    case dw::kTagSubrangeType:
    case dw::kTagBaseType:
    case dw::kTagConstType:
    case dw::kTagConstant:
    case dw::kTagPackedType:
    case dw::kTagVariable:
    case dw::kTagVolatileType:
    case dw::kTagRestrictType:
    case dw::kTagSharedType:
      return true;
    default:
      return false;
  }
}

template <class Fn>
void TRecordReader::ForEachChild(const TAbbrev& parent, Fn&& child) {
  if (!parent.HasChildren) return;
  for (;;) {
    const std::uint64_t key = FReader.Cursor().Position();
    const std::uint64_t code = FReader.ReadCode();
    if (code == 0) return;
    const TAbbrev* abbrev = FReader.Abbrevs().Find(code);
    // A code without an abbreviation leaves the rest of the unit unreadable.
    if (abbrev == nullptr) throw LoadRefusedError(msg::InvalidEntryCode(code));
    child(key, *abbrev);
  }
}

void TRecordReader::Read(std::uint64_t key, const TAbbrev& abbrev) {
  const TDieAttributes attributes = FReader.ReadAttributes(abbrev);
  switch (abbrev.Tag) {
    case dw::kTagVariable:
    case dw::kTagConstant:
      ReadVariable(key, attributes);
      break;
    case dw::kTagBaseType:
      ReadBaseType(key, attributes);
      break;
    case dw::kTagStructureType:
    case dw::kTagUnionType:
    case dw::kTagClassType:
      ReadStruct(key, abbrev.Tag, abbrev, attributes);
      return;
    case dw::kTagArrayType:
      ReadArray(key, abbrev, attributes);
      return;
    case dw::kTagEnumerationType:
      (void)ReadEnum(key, abbrev, attributes);
      return;
    case dw::kTagSubrangeType:
      (void)ReadSubrange(key, attributes);
      break;
    default:
      ReadTypeRef(key, abbrev.Tag, attributes);
      break;
  }
  if (abbrev.HasChildren) FReader.SkipChildren();
}

std::optional<std::uint64_t> TRecordReader::Location(const TDieAttributes& attributes,
                                                     std::uint32_t name, bool member) const {
  const TAttributeValue* value = attributes.Find(name);
  if (value == nullptr) return std::nullopt;
  switch (value->Class) {
    case TValueClass::Address:
      return value->Value;
    case TValueClass::Constant:
      // Before DWARF 4, data4 and data8 of a variable's location point into
      // the location lists: no static address.
      if (!member && FReader.Unit().Version < 4 &&
          (value->Form == dw::kFormData4 || value->Form == dw::kFormData8)) {
        return std::nullopt;
      }
      return value->Value;
    case TValueClass::Block:
      return FExpression.Evaluate(value->Block,
                                  member ? std::optional<std::uint64_t>{0} : std::nullopt);
    default:
      return std::nullopt;
  }
}

void TRecordReader::ReadVariable(std::uint64_t key, const TDieAttributes& attributes) {
  TVariableRecord record;
  record.Key = key;
  record.Name = attributes.Text(dw::kAtName);
  record.Location = Location(attributes, dw::kAtLocation, false);
  record.Declaration = attributes.Flag(dw::kAtDeclaration);
  record.Type = attributes.Reference(dw::kAtType);
  record.Specification = attributes.Reference(dw::kAtSpecification);
  record.Unit = FUnitIndex;
  FLists.Variables.push_back(std::move(record));
}

void TRecordReader::ReadTypeRef(std::uint64_t key, std::uint32_t tag,
                                const TDieAttributes& attributes) {
  TTypeRefRecord record;
  record.Key = key;
  record.Tag = tag;
  record.Type = attributes.Reference(dw::kAtType);
  record.AddressSize = FReader.Unit().AddressSize;
  FLists.TypeRefs.push_back(record);
}

void TRecordReader::ReadBaseType(std::uint64_t key, const TDieAttributes& attributes) {
  TBaseTypeRecord record;
  record.Key = key;
  record.ByteSize = attributes.Constant(dw::kAtByteSize).value_or(0);
  record.BitSize = attributes.Constant(dw::kAtBitSize);
  record.BitOffset = attributes.Constant(dw::kAtBitOffset).value_or(0);
  record.Encoding = attributes.Constant(dw::kAtEncoding).value_or(0);
  FLists.BaseTypes.push_back(record);
}

TMemberRecord TRecordReader::ReadMember(const TDieAttributes& attributes) {
  TMemberRecord member;
  member.Name = attributes.Text(dw::kAtName);
  member.ByteSize = attributes.Constant(dw::kAtByteSize);
  member.BitSize = attributes.Constant(dw::kAtBitSize);
  member.BitOffset = static_cast<std::int64_t>(attributes.Constant(dw::kAtBitOffset).value_or(0));
  member.DataBitOffset = attributes.Constant(dw::kAtDataBitOffset);
  member.Offset = Location(attributes, dw::kAtDataMemberLocation, true).value_or(0);
  member.Type = attributes.Reference(dw::kAtType);
  return member;
}

void TRecordReader::ReadStruct(std::uint64_t key, std::uint32_t tag, const TAbbrev& abbrev,
                               const TDieAttributes& attributes) {
  TStructRecord record;
  record.Key = key;
  record.Kind = tag == dw::kTagUnionType   ? shared::kDebugUnionKind
                : tag == dw::kTagClassType ? shared::kDebugClassKind
                                           : shared::kDebugStructKind;
  record.ByteSize = attributes.Constant(dw::kAtByteSize).value_or(0);
  record.Name = attributes.Text(dw::kAtName);
  ForEachChild(abbrev, [&](std::uint64_t childKey, const TAbbrev& child) {
    if (child.Tag == dw::kTagMember) {
      record.Members.push_back(ReadMember(FReader.ReadAttributes(child)));
      if (child.HasChildren) FReader.SkipChildren();
    } else if (child.Tag == dw::kTagArrayType) {
      ReadArray(childKey, child, FReader.ReadAttributes(child));
    } else if (child.Tag == dw::kTagPointerType) {
      ReadTypeRef(childKey, child.Tag, FReader.ReadAttributes(child));
      if (child.HasChildren) FReader.SkipChildren();
    } else {
      FReader.SkipDie(child);
    }
  });
  FLists.Structs.push_back(std::move(record));
}

void TRecordReader::ReadArray(std::uint64_t key, const TAbbrev& abbrev,
                              const TDieAttributes& attributes) {
  TArrayRecord record;
  record.Key = key;
  record.ByteSize = attributes.Constant(dw::kAtByteSize);
  record.Type = attributes.Reference(dw::kAtType);
  ForEachChild(abbrev, [&](std::uint64_t childKey, const TAbbrev& child) {
    if (child.Tag == dw::kTagSubrangeType) {
      record.Dimensions.push_back(ReadSubrange(childKey, FReader.ReadAttributes(child)));
      if (child.HasChildren) FReader.SkipChildren();
    } else if (child.Tag == dw::kTagEnumerationType) {
      record.Dimensions.push_back(ReadEnum(childKey, child, FReader.ReadAttributes(child)));
    } else {
      FReader.SkipDie(child);
    }
  });
  FLists.Arrays.push_back(std::move(record));
}

std::uint32_t TRecordReader::ReadSubrange(std::uint64_t key, const TDieAttributes& attributes) {
  TSubrangeRecord record;
  record.Key = key;
  const auto count = attributes.Constant(dw::kAtCount);
  const auto upper = attributes.Constant(dw::kAtUpperBound);
  record.Count = count.value_or(0);
  record.LowerBound = attributes.Constant(dw::kAtLowerBound).value_or(0);
  record.UpperBound = upper.value_or(0);
  FLists.Subranges.push_back(record);
  // A stated count holds even when it is 0 (gcc's zero-length arrays); an
  // array without count or upper bound (a flexible array member) has no
  // elements we know of. Counts beyond 32 bits (an unbounded array's -1 and
  // the like) wrap; the tables hold 32-bit counts.
  if (count) return static_cast<std::uint32_t>(*count);
  if (!upper) return 0;
  return static_cast<std::uint32_t>(record.UpperBound - record.LowerBound + 1);
}

std::uint32_t TRecordReader::ReadEnum(std::uint64_t key, const TAbbrev& abbrev,
                                      const TDieAttributes& attributes) {
  TEnumRecord record;
  record.Key = key;
  record.ByteSize = attributes.Constant(dw::kAtByteSize).value_or(0);
  record.Name = attributes.Text(dw::kAtName);
  ForEachChild(abbrev, [&](std::uint64_t, const TAbbrev& child) {
    if (child.Tag == dw::kTagEnumerator) {
      const TDieAttributes values = FReader.ReadAttributes(child);
      record.Enumerators.push_back(
          {std::string(values.Text(dw::kAtName)), values.Constant(dw::kAtConstValue).value_or(0)});
      if (child.HasChildren) FReader.SkipChildren();
    } else {
      FReader.SkipDie(child);
    }
  });
  // As a dimension: the span of its values compared as unsigned 32-bit
  // numbers; none gives 0 elements.
  std::uint32_t count = 0;
  if (!record.Enumerators.empty()) {
    std::uint32_t smallest = UINT32_MAX;
    std::uint32_t largest = 0;
    for (const TEnumeratorRecord& enumerator : record.Enumerators) {
      const auto value = static_cast<std::uint32_t>(enumerator.Value);
      smallest = std::min(smallest, value);
      largest = std::max(largest, value);
    }
    count = largest - smallest + 1;
  }
  FLists.Enums.push_back(std::move(record));
  return count;
}

}  // namespace surpio::dbgsym
