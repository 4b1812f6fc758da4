/*
 * Lets tests write DWARF entries by name instead of raw bytes, on top of TDwarfBuilder. The
 * constructor registers one abbreviation per TCode. The first BeginUnit closes the abbreviation
 * table. Each entry method appends its abbreviation code, then values in the order and width that
 * abbreviation declares. Methods that define a type return the unit-relative offset taken before
 * writing, for use as a ref4 operand. Entries with children (unit, struct, enum) stay open until
 * EndChildren; EndUnit closes the unit and patches its length.
 */
#pragma once
// A small vocabulary over TDwarfBuilder for hand-made units: a fixed set of
// abbreviations and one call per entry. References are unit-relative.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "plugins/dbgsym_elf/dwarf_constants.h"
#include "tests/plugins/dbgsym_elf/elf_builder.h"

namespace surpio::dbgsym::test {

class TDwarfWriter {
 public:
  // Each value is the abbreviation code written first in an entry, counting up from 1. kLast is
  // not registered here, so it is the first free code for extra abbreviations.
  enum TCode : std::uint64_t {
    kCu = 1,
    kBase,
    kVariable,
    kStruct,
    kMember,
    kTypedef,
    kBitMember,
    kPointer,
    kArray,
    kSubrange,
    kEnum,
    kEnumerator,
    kConst,
    kDeclaration,
    kDataBitMember,
    kBitBase,
    kCount,
    kOpenSubrange,
    kLast
  };

  explicit TDwarfWriter(bool bigEndian = false, std::uint16_t version = 4,
                        std::uint8_t addressSize = 4)
      : FBuilder(bigEndian, version, addressSize), FAddressSize(addressSize) {
    using namespace dw;
    auto& d = FBuilder;
    // The compile unit has children, so every entry written before EndUnit belongs to it.
    d.Abbrev(kCu, kTagCompileUnit, true, {{kAtName, kFormString}});
    d.Abbrev(kBase, kTagBaseType, false,
             {{kAtName, kFormString}, {kAtByteSize, kFormData1}, {kAtEncoding, kFormData1}});
    d.Abbrev(kVariable, kTagVariable, false,
             {{kAtName, kFormString}, {kAtType, kFormRef4}, {kAtLocation, kFormBlock1}});
    d.Abbrev(kStruct, kTagStructureType, true, {{kAtName, kFormString}, {kAtByteSize, kFormData1}});
    d.Abbrev(kMember, kTagMember, false,
             {{kAtName, kFormString}, {kAtType, kFormRef4}, {kAtDataMemberLocation, kFormBlock1}});
    d.Abbrev(kTypedef, kTagTypedef, false, {{kAtName, kFormString}, {kAtType, kFormRef4}});
    // The bit size and bit offset here sit beside a storage byte size. kDataBitMember instead
    // gives a two-byte data bit offset from the start of the struct.
    d.Abbrev(kBitMember, kTagMember, false,
             {{kAtName, kFormString},
              {kAtType, kFormRef4},
              {kAtByteSize, kFormData1},
              {kAtBitSize, kFormData1},
              {kAtBitOffset, kFormData1},
              {kAtDataMemberLocation, kFormData1}});
    d.Abbrev(kPointer, kTagPointerType, false, {{kAtByteSize, kFormData1}, {kAtType, kFormRef4}});
    d.Abbrev(kArray, kTagArrayType, true, {{kAtType, kFormRef4}});
    d.Abbrev(kSubrange, kTagSubrangeType, false,
             {{kAtLowerBound, kFormData1}, {kAtUpperBound, kFormData1}});
    d.Abbrev(kEnum, kTagEnumerationType, true, {{kAtName, kFormString}, {kAtByteSize, kFormData1}});
    d.Abbrev(kEnumerator, kTagEnumerator, false,
             {{kAtName, kFormString}, {kAtConstValue, kFormSdata}});
    d.Abbrev(kConst, kTagConstType, false, {{kAtType, kFormRef4}});
    d.Abbrev(kDeclaration, kTagVariable, false,
             {{kAtName, kFormString}, {kAtType, kFormRef4}, {kAtDeclaration, kFormFlagPresent}});
    d.Abbrev(kDataBitMember, kTagMember, false,
             {{kAtName, kFormString},
              {kAtType, kFormRef4},
              {kAtBitSize, kFormData1},
              {kAtDataBitOffset, kFormData2}});
    d.Abbrev(kBitBase, kTagBaseType, false,
             {{kAtByteSize, kFormData1},
              {kAtEncoding, kFormData1},
              {kAtBitSize, kFormData1},
              {kAtBitOffset, kFormData1}});
    d.Abbrev(kCount, kTagSubrangeType, false,
             {{kAtCount, kFormData1}, {kAtLowerBound, kFormData1}, {kAtUpperBound, kFormData1}});
    // With no attributes, an entry for this code is the code alone: a subrange with no bounds.
    d.Abbrev(kOpenSubrange, kTagSubrangeType, false, {});
  }

  // Further abbreviations go between the constructor and BeginUnit.
  TDwarfBuilder& Builder() noexcept { return FBuilder; }
  TBytes& Info() noexcept { return FBuilder.Info(); }

  void BeginUnit(std::string_view name) {
    // Only the first unit writes the table's terminator. Abbreviations added through Builder()
    // must therefore come before the first BeginUnit.
    if (!FAbbrevsEnded) {
      FBuilder.EndAbbrevs();
      FAbbrevsEnded = true;
    }
    FBuilder.BeginUnit();
    // The unit's own entry follows the header that TDwarfBuilder::BeginUnit wrote.
    Info().ULeb(kCu).Str(name);
  }
  void EndChildren() { Info().ULeb(0); }
  // extra is added to the true length so a test can break the unit on purpose. For example, 4
  // claims four bytes past its end.
  void EndUnit(std::int64_t extra = 0) {
    EndChildren();
    FBuilder.EndUnit(extra);
  }

  std::uint32_t Base(std::string_view name, std::uint8_t size, std::uint8_t encoding) {
    // Taking Here() before writing makes the returned reference point at the entry's abbreviation
    // code.
    const std::uint32_t ref = FBuilder.Here();
    Info().ULeb(kBase).Str(name).U8(size).U8(encoding);
    return ref;
  }
  std::uint32_t Typedef(std::string_view name, std::uint32_t type) {
    const std::uint32_t ref = FBuilder.Here();
    Info().ULeb(kTypedef).Str(name).U32(type);
    return ref;
  }
  std::uint32_t Const(std::uint32_t type) {
    const std::uint32_t ref = FBuilder.Here();
    Info().ULeb(kConst).U32(type);
    return ref;
  }
  std::uint32_t Pointer(std::uint32_t type) {
    const std::uint32_t ref = FBuilder.Here();
    // The pointer's byte size is the unit's address size.
    Info().ULeb(kPointer).U8(FAddressSize).U32(type);
    return ref;
  }
  // A variable at a static address (DW_OP_addr).
  void Variable(std::string_view name, std::uint32_t type, std::uint64_t address) {
    // The opcode is followed by the address in the unit's width and byte order. For example,
    // 0x1000 with address size 4, little-endian, gives 03 00 10 00 00.
    std::vector<std::uint8_t> expression{0x03};
    TBytes operand(Info().BigEndian());
    operand.UInt(address, FAddressSize);
    expression.insert(expression.end(), operand.Data().begin(), operand.Data().end());
    VariableWith(name, type, expression);
  }
  void VariableWith(std::string_view name, std::uint32_t type,
                    const std::vector<std::uint8_t>& expression) {
    // The block1 form needs a one-byte length before the expression bytes.
    Info().ULeb(kVariable).Str(name).U32(type).U8(expression.size()).Raw(expression);
  }
  void Declaration(std::string_view name, std::uint32_t type) {
    Info().ULeb(kDeclaration).Str(name).U32(type);
  }

  std::uint32_t BeginStruct(std::string_view name, std::uint8_t size) {
    const std::uint32_t ref = FBuilder.Here();
    Info().ULeb(kStruct).Str(name).U8(size);
    return ref;
  }
  // A member whose location is DW_OP_plus_uconst offset.
  void Member(std::string_view name, std::uint32_t type, std::uint8_t offset) {
    // The block is 2 bytes: opcode 0x23, then the offset as one byte. A single byte is valid
    // ULEB128 only for offsets below 128.
    Info().ULeb(kMember).Str(name).U32(type).U8(2).U8(0x23).U8(offset);
  }
  void BitMember(std::string_view name, std::uint32_t type, std::uint8_t storage,
                 std::uint8_t bitSize, std::uint8_t bitOffset, std::uint8_t offset) {
    // Values follow kBitMember's order: storage byte size, bit size, bit offset, byte location.
    Info().ULeb(kBitMember).Str(name).U32(type).U8(storage).U8(bitSize).U8(bitOffset).U8(offset);
  }
  void DataBitMember(std::string_view name, std::uint32_t type, std::uint8_t bitSize,
                     std::uint16_t dataBitOffset) {
    Info().ULeb(kDataBitMember).Str(name).U32(type).U8(bitSize).U16(dataBitOffset);
  }

  // An array with one subrange of 0..upper per dimension.
  std::uint32_t Array(std::uint32_t element, std::initializer_list<std::uint8_t> uppers) {
    const std::uint32_t ref = FBuilder.Here();
    Info().ULeb(kArray).U32(element);
    // Each dimension gets lower bound 0. For example, uppers {3, 1} describes a 4 by 2 array.
    for (const std::uint8_t upper : uppers) Info().ULeb(kSubrange).U8(0).U8(upper);
    // The array closes its own children, so unlike BeginStruct it needs no EndChildren from the
    // caller.
    EndChildren();
    return ref;
  }

  // The caller writes Enumerator entries next, then EndChildren.
  std::uint32_t BeginEnum(std::string_view name, std::uint8_t size) {
    const std::uint32_t ref = FBuilder.Here();
    Info().ULeb(kEnum).Str(name).U8(size);
    return ref;
  }
  void Enumerator(std::string_view name, std::int64_t value) {
    // The value uses SLEB128, so -1 is the single byte 0x7F.
    Info().ULeb(kEnumerator).Str(name).SLeb(value);
  }

  // With withStr false, the image has no .debug_str section.
  [[nodiscard]] std::vector<std::uint8_t> Elf(bool withStr = true) const {
    return FBuilder.Elf(withStr);
  }

 private:
  TDwarfBuilder FBuilder;
  std::uint8_t FAddressSize;
  bool FAbbrevsEnded = false;
};

}  // namespace surpio::dbgsym::test
