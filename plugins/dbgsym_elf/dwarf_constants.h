/*
 * Holds the numeric DWARF codes the loader compares against: entry tags, attribute names,
 * attribute forms and base type encodings. The values are fixed by the DWARF format and must match
 * the bytes in .debug_abbrev and .debug_info as read. Changing a value makes the loader misread
 * files rather than rename anything.
 */
#pragma once
// The DWARF codes the loader reads: tags, attributes, forms, encodings and
// location operations.

#include <cstdint>

namespace surpio::dbgsym::dw {

// Tags.
inline constexpr std::uint32_t kTagArrayType = 0x01;
inline constexpr std::uint32_t kTagClassType = 0x02;
inline constexpr std::uint32_t kTagEnumerationType = 0x04;
inline constexpr std::uint32_t kTagMember = 0x0D;
inline constexpr std::uint32_t kTagPointerType = 0x0F;
inline constexpr std::uint32_t kTagReferenceType = 0x10;
// ReadUnit reads the attributes of a top-level entry only when it has this tag; every other
// top-level entry is skipped whole.
inline constexpr std::uint32_t kTagCompileUnit = 0x11;
inline constexpr std::uint32_t kTagStructureType = 0x13;
inline constexpr std::uint32_t kTagTypedef = 0x16;
inline constexpr std::uint32_t kTagUnionType = 0x17;
inline constexpr std::uint32_t kTagSubrangeType = 0x21;
inline constexpr std::uint32_t kTagBaseType = 0x24;
inline constexpr std::uint32_t kTagConstType = 0x26;
inline constexpr std::uint32_t kTagConstant = 0x27;
inline constexpr std::uint32_t kTagEnumerator = 0x28;
inline constexpr std::uint32_t kTagPackedType = 0x2D;
inline constexpr std::uint32_t kTagVariable = 0x34;
inline constexpr std::uint32_t kTagVolatileType = 0x35;
inline constexpr std::uint32_t kTagRestrictType = 0x37;
inline constexpr std::uint32_t kTagSharedType = 0x40;

// Attributes.
inline constexpr std::uint32_t kAtLocation = 0x02;
// The unit name is fetched through TDieAttributes::Text, so a name in a non-string form reads as
// empty.
inline constexpr std::uint32_t kAtName = 0x03;
inline constexpr std::uint32_t kAtByteSize = 0x0B;
inline constexpr std::uint32_t kAtBitOffset = 0x0C;
inline constexpr std::uint32_t kAtBitSize = 0x0D;
inline constexpr std::uint32_t kAtLanguage = 0x13;
inline constexpr std::uint32_t kAtConstValue = 0x1C;
inline constexpr std::uint32_t kAtLowerBound = 0x22;
inline constexpr std::uint32_t kAtUpperBound = 0x2F;
inline constexpr std::uint32_t kAtCount = 0x37;
inline constexpr std::uint32_t kAtDataMemberLocation = 0x38;
inline constexpr std::uint32_t kAtDeclaration = 0x3C;
inline constexpr std::uint32_t kAtEncoding = 0x3E;
inline constexpr std::uint32_t kAtExternal = 0x3F;
inline constexpr std::uint32_t kAtSpecification = 0x47;
inline constexpr std::uint32_t kAtType = 0x49;
inline constexpr std::uint32_t kAtDataBitOffset = 0x6B;

// Forms.
inline constexpr std::uint32_t kFormAddr = 0x01;
inline constexpr std::uint32_t kFormBlock2 = 0x03;
inline constexpr std::uint32_t kFormBlock4 = 0x04;
inline constexpr std::uint32_t kFormData2 = 0x05;
inline constexpr std::uint32_t kFormData4 = 0x06;
inline constexpr std::uint32_t kFormData8 = 0x07;
inline constexpr std::uint32_t kFormString = 0x08;
inline constexpr std::uint32_t kFormBlock = 0x09;
inline constexpr std::uint32_t kFormBlock1 = 0x0A;
inline constexpr std::uint32_t kFormData1 = 0x0B;
inline constexpr std::uint32_t kFormFlag = 0x0C;
inline constexpr std::uint32_t kFormSdata = 0x0D;
inline constexpr std::uint32_t kFormStrp = 0x0E;
inline constexpr std::uint32_t kFormUdata = 0x0F;
// Its size depends on the unit version: address-sized up to version 2, 4 bytes after that.
inline constexpr std::uint32_t kFormRefAddr = 0x10;
inline constexpr std::uint32_t kFormRef1 = 0x11;
inline constexpr std::uint32_t kFormRef2 = 0x12;
inline constexpr std::uint32_t kFormRef4 = 0x13;
inline constexpr std::uint32_t kFormRef8 = 0x14;
inline constexpr std::uint32_t kFormRefUdata = 0x15;
// ActualForm resolves this form from a ULEB128 in the data before ReadValue sees it.
inline constexpr std::uint32_t kFormIndirect = 0x16;
// Read as 4 bytes, since ReadUnit refuses the 64-bit format before any value is read.
inline constexpr std::uint32_t kFormSecOffset = 0x17;
inline constexpr std::uint32_t kFormExprloc = 0x18;
inline constexpr std::uint32_t kFormFlagPresent = 0x19;
// Read and thrown away, so its attribute has class None.
inline constexpr std::uint32_t kFormRefSig8 = 0x20;

// Base type encodings.
inline constexpr std::uint32_t kAteFloat = 0x04;
inline constexpr std::uint32_t kAteSigned = 0x05;
inline constexpr std::uint32_t kAteSignedChar = 0x06;
inline constexpr std::uint32_t kAteUnsigned = 0x07;
inline constexpr std::uint32_t kAteUnsignedChar = 0x08;

}  // namespace surpio::dbgsym::dw
