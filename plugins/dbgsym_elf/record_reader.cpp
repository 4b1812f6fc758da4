/*
 * Turns debugging entries read through a TDieReader into flat records appended to TRecordLists,
 * one list per kind. Read reads an entry's attributes, then dispatches on its tag. Structures,
 * arrays and enumerations walk their own children through ForEachChild and append members,
 * dimensions and enumerators as contiguous runs, keeping each run's first index and count. Every
 * other entry has its children skipped. Each handler must leave the cursor just past the entry it
 * handled, because the next code is read straight from the cursor. Location turns location
 * attributes into addresses or member offsets, evaluating expressions with the unit's address size
 * and byte order.
 */
#include "plugins/dbgsym_elf/record_reader.h"

#include "plugins/dbgsym_elf/dwarf_constants.h"
#include "shared/plugin/debug_info_tables.h"

namespace surpio::dbgsym {

// The evaluator takes the address size and byte order of the reader's unit once, here; Location
// uses them for every expression it evaluates.
TRecordReader::TRecordReader(TDieReader& reader, TRecordLists& lists,
                             std::uint32_t unitIndex) noexcept
    : FReader(reader),
      FLists(lists),
      FUnitIndex(unitIndex),
      FExpression(TExpressionContext{reader.Unit().AddressSize, reader.Unit().BigEndian}) {}

// Member and enumerator tags are absent because they are read only as children of a structure or
// enumeration. Every Wanted tag that Read does not name falls to ReadTypeRef.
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
  // A parent without children has no terminating 0 in the stream, so nothing may be read for it.
  if (!parent.HasChildren) return;
  for (;;) {
    // The key is taken before ReadCode advances, so it is the offset of the child's code, the same
    // form of key that Read receives.
    const std::uint64_t key = FReader.Cursor().Position();
    const std::uint64_t code = FReader.ReadCode();
    // The 0 that closes the sibling list is consumed, which leaves the cursor just past the
    // parent.
    if (code == 0) return;
    const TAbbrev* abbrev = FReader.Abbrevs().Find(code);
    // A code without an abbreviation leaves the rest of the unit unreadable.
    if (abbrev == nullptr) throw LoadRefusedError(msg::InvalidEntryCode(code));
    // The callback must consume the whole child, attributes and descendants, or the next ReadCode
    // lands inside it.
    child(key, *abbrev);
  }
}

void TRecordReader::Read(std::uint64_t key, const TAbbrev& abbrev) {
  // Attributes are read before dispatching so that handlers which walk children find the cursor on
  // the first child.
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
      // Structures, arrays and enumerations consume their children through ForEachChild, so they
      // return instead of reaching the skip at the end.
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
      // Pointer, reference, typedef and qualifier tags all become type references that keep just
      // their tag and target.
      ReadTypeRef(key, abbrev.Tag, attributes);
      break;
  }
  // These entries may still have children in the stream; skipping them puts the cursor on the next
  // sibling.
  if (abbrev.HasChildren) FReader.SkipChildren();
}

std::optional<std::uint64_t> TRecordReader::Location(const TDieAttributes& attributes,
                                                     std::uint32_t name, bool member) const {
  const TAttributeValue* value = attributes.Find(name);
  // A missing attribute gives nullopt, which ReadMember turns into offset 0 and which keeps a
  // variable out of the symbol tables.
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
      // For a member, a constant is the byte offset itself, whatever the unit's version.
      return value->Value;
    case TValueClass::Block:
      // A member's offset expression starts with 0 on the stack in place of the structure's base
      // address, so its result is the offset from that base; a variable's expression starts with
      // an empty stack.
      return FExpression.Evaluate(value->Block,
                                  member ? std::optional<std::uint64_t>{0} : std::nullopt);
    default:
      // Any other value class yields no static value.
      return std::nullopt;
  }
}

void TRecordReader::ReadVariable(std::uint64_t key, const TDieAttributes& attributes) {
  // Key lets a definition find this record through its Specification later, and Unit ties the
  // variable to its compile unit.
  TVariableRecord& record = FLists.Variables.emplace_back();
  record.Key = key;
  record.Name = attributes.Text(dw::kAtName);
  record.Location = Location(attributes, dw::kAtLocation, false);
  record.Declaration = attributes.Flag(dw::kAtDeclaration);
  record.Type = attributes.Reference(dw::kAtType);
  record.Specification = attributes.Reference(dw::kAtSpecification);
  record.Unit = FUnitIndex;
}

void TRecordReader::ReadTypeRef(std::uint64_t key, std::uint32_t tag,
                                const TDieAttributes& attributes) {
  TTypeRefRecord record;
  record.Key = key;
  record.Tag = tag;
  record.Type = attributes.Reference(dw::kAtType);
  // Each reference carries the address size of the unit it was read in.
  record.AddressSize = FReader.Unit().AddressSize;
  FLists.TypeRefs.push_back(record);
}

void TRecordReader::ReadBaseType(std::uint64_t key, const TDieAttributes& attributes) {
  TBaseTypeRecord record;
  record.Key = key;
  // Byte size, bit offset and encoding become 0 when absent; the bit size alone stays optional, so
  // its absence can still be told apart.
  record.ByteSize = attributes.Constant(dw::kAtByteSize).value_or(0);
  record.BitSize = attributes.Constant(dw::kAtBitSize);
  record.BitOffset = attributes.Constant(dw::kAtBitOffset).value_or(0);
  record.Encoding = attributes.Constant(dw::kAtEncoding).value_or(0);
  FLists.BaseTypes.push_back(record);
}

void TRecordReader::ReadMember(const TDieAttributes& attributes) {
  TMemberRecord& member = FLists.Members.emplace_back();
  member.Name = attributes.Text(dw::kAtName);
  // A member without a location, as in a union, sits at offset 0.
  member.Offset = Location(attributes, dw::kAtDataMemberLocation, true).value_or(0);
  // HasType records whether Type was set, since a member may carry no type at all.
  if (const auto type = attributes.Reference(dw::kAtType)) {
    member.Type = *type;
    member.HasType = true;
  }
  const auto bitSize = attributes.Constant(dw::kAtBitSize);
  // Only a member with a bit size is a bit field; others leave BitField as it was.
  if (!bitSize) return;
  // The index is taken before emplace_back so that it names the entry about to be added.
  member.BitField = static_cast<std::uint32_t>(FLists.BitFields.size());
  TBitFieldRecord& bits = FLists.BitFields.emplace_back();
  bits.ByteSize = attributes.Constant(dw::kAtByteSize);
  bits.BitSize = *bitSize;
  // The signed cast turns a large unsigned offset into a negative one, which the table builder
  // handles as a field that crosses its unit.
  bits.BitOffset = static_cast<std::int64_t>(attributes.Constant(dw::kAtBitOffset).value_or(0));
  bits.DataBitOffset = attributes.Constant(dw::kAtDataBitOffset);
}

void TRecordReader::ReadStruct(std::uint64_t key, std::uint32_t tag, const TAbbrev& abbrev,
                               const TDieAttributes& attributes) {
  TStructRecord record;
  record.Key = key;
  // Unions and classes get their own kinds; the structure tag, and any other, becomes the
  // structure kind.
  record.Kind = tag == dw::kTagUnionType   ? shared::kDebugUnionKind
                : tag == dw::kTagClassType ? shared::kDebugClassKind
                                           : shared::kDebugStructKind;
  record.ByteSize = attributes.Constant(dw::kAtByteSize).value_or(0);
  record.Name = attributes.Text(dw::kAtName);
  // The members read below form one run from here: nested structures are skipped, and nested
  // arrays and pointers append to other lists.
  record.Members.First = FLists.Members.size();
  ForEachChild(abbrev, [&](std::uint64_t childKey, const TAbbrev& child) {
    if (child.Tag == dw::kTagMember) {
      ReadMember(FReader.ReadAttributes(child));
      if (child.HasChildren) FReader.SkipChildren();
    } else if (child.Tag == dw::kTagArrayType) {
      // ReadArray consumes its own children, so no skip follows it, unlike the member and pointer
      // branches.
      ReadArray(childKey, child, FReader.ReadAttributes(child));
    } else if (child.Tag == dw::kTagPointerType) {
      ReadTypeRef(childKey, child.Tag, FReader.ReadAttributes(child));
      if (child.HasChildren) FReader.SkipChildren();
    } else {
      // Anything else, nested structures included, is skipped whole.
      FReader.SkipDie(child);
    }
  });
  record.Members.Count = FLists.Members.size() - record.Members.First;
  FLists.Structs.push_back(record);
}

void TRecordReader::ReadArray(std::uint64_t key, const TAbbrev& abbrev,
                              const TDieAttributes& attributes) {
  TArrayRecord record;
  record.Key = key;
  // ByteSize stays optional so that the table builder computes a size only when none was stated,
  // and a stated 0 survives.
  record.ByteSize = attributes.Constant(dw::kAtByteSize);
  record.Type = attributes.Reference(dw::kAtType);
  record.Dimensions.First = FLists.Dimensions.size();
  ForEachChild(abbrev, [&](std::uint64_t childKey, const TAbbrev& child) {
    if (child.Tag == dw::kTagSubrangeType) {
      const std::uint32_t count = ReadSubrange(childKey, FReader.ReadAttributes(child));
      // Dimensions follow the order of the children; for int a[3][4] that is 3, then 4.
      FLists.Dimensions.push_back(count);
      if (child.HasChildren) FReader.SkipChildren();
    } else if (child.Tag == dw::kTagEnumerationType) {
      // An array indexed by an enumeration gets the span of that enumeration's values as its
      // dimension.
      const std::uint32_t count = ReadEnum(childKey, child, FReader.ReadAttributes(child));
      FLists.Dimensions.push_back(count);
    } else {
      FReader.SkipDie(child);
    }
  });
  record.Dimensions.Count = FLists.Dimensions.size() - record.Dimensions.First;
  FLists.Arrays.push_back(record);
}

std::uint32_t TRecordReader::ReadSubrange(std::uint64_t key, const TDieAttributes& attributes) {
  TSubrangeRecord record;
  record.Key = key;
  const auto count = attributes.Constant(dw::kAtCount);
  const auto upper = attributes.Constant(dw::kAtUpperBound);
  // Missing count and bounds are stored as 0 in the record; the optionals above still tell absence
  // apart for the returned count.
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
  // Bounds are inclusive: lower 1 and upper 10 give 10 elements, and upper 9 with no lower bound
  // gives 10.
  return static_cast<std::uint32_t>(record.UpperBound - record.LowerBound + 1);
}

std::uint32_t TRecordReader::ReadEnum(std::uint64_t key, const TAbbrev& abbrev,
                                      const TDieAttributes& attributes) {
  TEnumRecord record;
  record.Key = key;
  record.ByteSize = attributes.Constant(dw::kAtByteSize).value_or(0);
  record.Name = attributes.Text(dw::kAtName);
  record.Enumerators.First = FLists.Enumerators.size();
  // As a dimension: the span of its values compared as unsigned 32-bit
  // numbers; none gives 0 elements.
  std::uint32_t smallest = UINT32_MAX;
  std::uint32_t largest = 0;
  // Enumerator keys are ignored because no record refers to an enumerator.
  ForEachChild(abbrev, [&](std::uint64_t, const TAbbrev& child) {
    if (child.Tag == dw::kTagEnumerator) {
      const TDieAttributes values = FReader.ReadAttributes(child);
      const TEnumeratorRecord& enumerator = FLists.Enumerators.emplace_back(TEnumeratorRecord{
          values.Text(dw::kAtName), values.Constant(dw::kAtConstValue).value_or(0)});
      const auto value = static_cast<std::uint32_t>(enumerator.Value);
      smallest = std::min(smallest, value);
      largest = std::max(largest, value);
      // An enumerator's children are skipped so the cursor reaches the next enumerator.
      if (child.HasChildren) FReader.SkipChildren();
    } else {
      FReader.SkipDie(child);
    }
  });
  record.Enumerators.Count = FLists.Enumerators.size() - record.Enumerators.First;
  FLists.Enums.push_back(record);
  // Values 2, 3 and 7 give smallest 2, largest 7 and a dimension of 6.
  return record.Enumerators.Count == 0 ? 0 : largest - smallest + 1;
}

}  // namespace surpio::dbgsym
