/*
 * Decodes the attribute values of one compile unit's DIEs and skips the entries and subtrees that
 * are not wanted. ReadCode yields the next abbreviation code. ReadAttributes or SkipAttributes
 * then walk that abbreviation's specifications: ActualForm resolves each form, and ReadValue
 * decodes it from the shared cursor, checking the cursor after every value. SkipChildren walks a
 * subtree with a depth counter and the abbreviation table. TDieAttributes holds the results, and
 * its accessors filter by value class. TEntryBudget limits how many entries are read.
 */
#include "plugins/dbgsym_elf/die_reader.h"

#include <algorithm>

#include "plugins/dbgsym_elf/dwarf_constants.h"
#include "shared/base/error.h"

namespace surpio::dbgsym {

const TAttributeValue* TDieAttributes::Find(std::uint32_t name) const noexcept {
  // Add appends in specification order, so when a name repeats, the first value wins.
  for (std::size_t i = 0; i < FCount; ++i) {
    if (FInline[i].Name == name) return &FInline[i].Value;
  }
  for (const TAttribute& item : FMore) {
    if (item.Name == name) return &item.Value;
  }
  return nullptr;
}

std::string_view TDieAttributes::Text(std::uint32_t name) const noexcept {
  const TAttributeValue* value = Find(name);
  // An absent attribute, or one of another class, gives an empty view, just as an empty string
  // does.
  return value != nullptr && value->Class == TValueClass::Text ? value->Text : std::string_view{};
}

std::optional<std::uint64_t> TDieAttributes::Constant(std::uint32_t name) const noexcept {
  const TAttributeValue* value = Find(name);
  // An sdata value comes back as its two's complement bits; cast it to a signed type to use it.
  if (value == nullptr || value->Class != TValueClass::Constant) return std::nullopt;
  return value->Value;
}

bool TDieAttributes::Flag(std::uint32_t name) const noexcept {
  const TAttributeValue* value = Find(name);
  return value != nullptr && value->Class == TValueClass::Flag && value->Value != 0;
}

std::optional<std::uint64_t> TDieAttributes::Reference(std::uint32_t name) const noexcept {
  const TAttributeValue* value = Find(name);
  if (value == nullptr || value->Class != TValueClass::Reference) return std::nullopt;
  return value->Value;
}

void TDieReader::CheckCursor(std::string_view what) const {
  // A failed read leaves the cursor failed, so one check after a value covers every read that
  // value made.
  if (!FCursor.Ok())
    throw shared::FormatError(FCursor.FailedAt(),
                              std::string(what) + " runs past its compile unit");
}

std::uint64_t TDieReader::ReadCode() {
  const std::uint64_t code = FCursor.ULeb128();
  CheckCursor("entry code");
  return code;
}

void TEntryBudget::Take(std::size_t count, std::uint64_t at) {
  // Comparing with what is left avoids overflowing FTaken + count. With limit 10 and 8 taken, a
  // count of 2 passes and a count of 3 throws.
  if (count > FLimit - FTaken) {
    throw shared::FormatError(at, "more than " + std::to_string(FLimit) + " debugging entries");
  }
  FTaken += count;
}

TAttributeValue TDieReader::ReadValue(std::uint32_t form, bool wanted) {
  TAttributeValue value;
  value.Form = form;
  auto& cur = FCursor;
  const auto block = [&](std::uint64_t length) {
    value.Class = TValueClass::Block;
    // The length is clamped so that a 64-bit length cannot wrap when converted to a narrower
    // size_t.
    value.Block = cur.Take(static_cast<std::size_t>(std::min<std::uint64_t>(length, SIZE_MAX)));
  };
  const auto constant = [&](std::uint64_t v) {
    value.Class = TValueClass::Constant;
    value.Value = v;
  };
  const auto reference = [&](std::uint64_t v) {
    value.Class = TValueClass::Reference;
    // These forms are relative to the unit. A ref4 of 0x40 in a unit at 0x1000 becomes 0x1040 in
    // .debug_info.
    value.Value = v + FUnit.Offset;
  };
  switch (form) {
    case dw::kFormAddr:
      value.Class = TValueClass::Address;
      // ReadUnit admits only address sizes of 1, 2, 3, 4 or 8 bytes.
      value.Value = cur.UInt(FUnit.AddressSize);
      break;
    case dw::kFormBlock2:
      block(cur.U16());
      break;
    case dw::kFormBlock4:
      block(cur.U32());
      break;
    case dw::kFormBlock:
    case dw::kFormExprloc:
      block(cur.ULeb128());
      break;
    case dw::kFormBlock1:
      block(cur.U8());
      break;
    case dw::kFormData1:
      constant(cur.U8());
      break;
    case dw::kFormData2:
      constant(cur.U16());
      break;
    case dw::kFormData4:
      constant(cur.U32());
      break;
    case dw::kFormData8:
      constant(cur.U64());
      break;
    case dw::kFormSdata:
      constant(static_cast<std::uint64_t>(cur.SLeb128()));
      break;
    case dw::kFormUdata:
      constant(cur.ULeb128());
      break;
    case dw::kFormString:
      value.Class = TValueClass::Text;
      value.Text = cur.CString();
      break;
    case dw::kFormStrp: {
      // The offset is always consumed so that the cursor stays in step. A skipped attribute looks
      // nothing up, so a bad offset in it raises no error.
      const std::uint32_t offset = cur.U32();
      value.Class = TValueClass::Text;
      if (!cur.Ok() || !wanted) break;
      if (!FDebugStr) {
        FLog.Warning(msg::kNoStringTable);
        // With no .debug_str the value stays Text with an empty view.
        break;
      }
      // A separate cursor is used, so an offset past the end or a missing terminator fails only
      // this cursor.
      TByteCursor strings(*FDebugStr, false);
      strings.Seek(offset);
      value.Text = strings.CString();
      if (!strings.Ok()) throw shared::FormatError(offset, "string offset outside .debug_str");
      break;
    }
    case dw::kFormFlag:
      value.Class = TValueClass::Flag;
      value.Value = cur.U8();
      break;
    case dw::kFormFlagPresent:
      value.Class = TValueClass::Flag;
      value.Value = 1;
      break;
    case dw::kFormRefAddr:
      // An address-sized offset in DWARF 2, an offset-sized one (4 bytes in
      // the 32-bit format) from DWARF 3 on.
      value.Class = TValueClass::Reference;
      value.Value = cur.UInt(FUnit.Version <= 2 ? FUnit.AddressSize : 4);
      break;
    case dw::kFormRef1:
      reference(cur.U8());
      break;
    case dw::kFormRef2:
      reference(cur.U16());
      break;
    case dw::kFormRef4:
      reference(cur.U32());
      break;
    case dw::kFormRef8:
      reference(cur.U64());
      break;
    case dw::kFormRefUdata:
      reference(cur.ULeb128());
      break;
    case dw::kFormSecOffset:
      value.Class = TValueClass::SectionOffset;
      value.Value = cur.U32();
      break;
    case dw::kFormRefSig8:
      // A type unit's signature: no entry of this unit, so no reference.
      (void)cur.U64();
      break;
    default:
      // An unknown form has no known size, so nothing after it in the unit could be read.
      throw LoadRefusedError(msg::InvalidTagFormat(form));
  }
  CheckCursor("attribute value");
  return value;
}

std::uint32_t TDieReader::ActualForm(std::uint32_t form) {
  // An indirect form names the real one in the data; a chain of them is
  // followed a few steps only.
  for (int hops = 0; form == dw::kFormIndirect; ++hops) {
    // At most four forms are read from the data before the chain is refused.
    if (hops == 4) throw LoadRefusedError(msg::InvalidTagFormat(form));
    const std::uint64_t real = FCursor.ULeb128();
    CheckCursor("indirect form");
    if (real == dw::kFormString || real == dw::kFormStrp)
      throw LoadRefusedError(msg::kIndirectStrings);
    // Clamping keeps a huge value from truncating to a valid form; ReadValue's default refuses it
    // instead.
    form = static_cast<std::uint32_t>(std::min<std::uint64_t>(real, UINT32_MAX));
  }
  return form;
}

TDieAttributes TDieReader::ReadAttributes(const TAbbrev& abbrev) {
  // Only entries whose attributes are read count against the budget; skipped ones do not.
  FBudget.Take(1, FCursor.Position());
  TDieAttributes attributes;
  for (const TAttributeSpec& spec : abbrev.Attributes) {
    attributes.Add(spec.Attribute, ReadValue(ActualForm(spec.Form), true));
  }
  return attributes;
}

void TDieReader::SkipAttributes(const TAbbrev& abbrev) {
  for (const TAttributeSpec& spec : abbrev.Attributes) {
    (void)ReadValue(ActualForm(spec.Form), false);
  }
}

void TDieReader::SkipDie(const TAbbrev& abbrev) {
  SkipAttributes(abbrev);
  if (abbrev.HasChildren) SkipChildren();
}

void TDieReader::SkipChildren() {
  // Iterative, so a deep tree costs no stack.
  std::size_t depth = 1;
  // A code whose abbreviation has children raises the depth, and each 0 lowers it. For a subtree
  // coded B(children), 0, 0 the depth goes 1, 2, 1, 0.
  while (depth > 0) {
    const std::uint64_t code = ReadCode();
    if (code == 0) {
      --depth;
      continue;
    }
    const TAbbrev* child = FAbbrevs.Find(code);
    if (child == nullptr) throw LoadRefusedError(msg::InvalidEntryCode(code));
    SkipAttributes(*child);
    if (child->HasChildren) {
      if (++depth > kMaxNesting)
        throw shared::FormatError(FCursor.Position(), "entries nested too deeply");
    }
  }
}

}  // namespace surpio::dbgsym
