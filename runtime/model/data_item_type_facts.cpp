// What a data item's type says: element size, range, sign, enumeration size,
// and the facts its project adds (byte order, address widths, connection).

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/model/data_item.h"
#include "shared/base/bit_field.h"

namespace surpio::runtime {

std::int32_t TDataItem::GetElementSize() const {
  switch (FDataType) {
    case shared::idtI8:
    case shared::idtU8:
      return 1;
    case shared::idtI16:
    case shared::idtU16:
      return 2;
    case shared::idtI32:
    case shared::idtU32:
    case shared::idtF32:
    case shared::idtOther:
      return 4;
    case shared::idtI64:
    case shared::idtU64:
    case shared::idtF64:
      return 8;
    case shared::idtBitField: {
      // A bit field is as wide as its base type or as the bytes its bits span, whichever is
      // larger; so a field too wide for a 1-byte base still gets enough bytes.
      const std::int32_t base =
          FBaseType == shared::idtU16 ? 2 : (FBaseType == shared::idtU32 ? 4 : 1);
      const auto field = static_cast<std::int32_t>(
          shared::BitFieldByteSize(shared::BitPosOf(FAddress), shared::BitWidthOf(FAddress)));
      return std::max(base, field);
    }
    case shared::idtEnumeration:
      // The size follows the alias values, so it changes when the aliases change.
      return GetEnumSize();
  }
  // Reached only for a type value none of the cases name.
  return 4;
}

// Every sample buffer is sized to this product.
std::int32_t TDataItem::GetTotalSize() const { return GetElementSize() * FCount; }

TItemNumber TDataItem::GetTypeMinimum() const {
  switch (FDataType) {
    case shared::idtI8:
      return TItemNumber::OfInt(-128);
    case shared::idtI16:
      return TItemNumber::OfInt(-32768);
    case shared::idtI32:
      return TItemNumber::OfInt(std::numeric_limits<std::int32_t>::min());
    case shared::idtI64:
      return TItemNumber::OfInt(std::numeric_limits<std::int64_t>::min());
    case shared::idtF32:
      return TItemNumber::OfFloat(-3.4e38);
    case shared::idtF64:
      return TItemNumber::OfFloat(-1.7e308);
    case shared::idtEnumeration:
      // Without aliases the element is one unsigned byte.
      return TItemNumber::OfInt(FAliases.Empty() ? 0 : GetEnumMinimum());
    default:
      // Unsigned types, bit fields and idtOther start at 0.
      return TItemNumber::OfInt(0);
  }
}

TItemNumber TDataItem::GetTypeMaximum() const {
  switch (FDataType) {
    case shared::idtI8:
      return TItemNumber::OfInt(127);
    case shared::idtU8:
      return TItemNumber::OfInt(255);
    case shared::idtI16:
      return TItemNumber::OfInt(32767);
    case shared::idtU16:
      return TItemNumber::OfInt(65535);
    case shared::idtI32:
      return TItemNumber::OfInt(std::numeric_limits<std::int32_t>::max());
    case shared::idtU32:
      return TItemNumber::OfInt(0xFFFFFFFFll);
    // GetOtherBytes is between 1 and 4, so the maximum is 255, 65535, 16777215 or 4294967295, and
    // the shift stays below 64.
    case shared::idtOther:
      // An untyped element holds only its OtherWidth bytes.
      return TItemNumber::OfInt((std::int64_t{1} << (8 * GetOtherBytes())) - 1);
    case shared::idtI64:
      return TItemNumber::OfInt(std::numeric_limits<std::int64_t>::max());
    case shared::idtU64:
      return TItemNumber::OfInt(-1);  // all bits, compared unsigned
    case shared::idtF32:
      return TItemNumber::OfFloat(3.4e38);
    case shared::idtF64:
      return TItemNumber::OfFloat(1.7e308);
    case shared::idtBitField: {
      const int width = shared::BitWidthOf(FAddress);
      // A shift of 64 is undefined for a 64-bit value, so a full-width field returns all bits set
      // instead.
      if (width >= 64) return TItemNumber::OfInt(-1);
      // For example, a field 5 bits wide gives (1 << 5) - 1 = 31.
      return TItemNumber::OfInt(static_cast<std::int64_t>((std::uint64_t{1} << width) - 1));
    }
    case shared::idtEnumeration:
      return TItemNumber::OfInt(FAliases.Empty() ? 255 : GetEnumMaximum());
  }
  return TItemNumber::OfInt(0);
}

bool TDataItem::GetIsSigned() const {
  switch (FDataType) {
    case shared::idtI8:
    case shared::idtI16:
    case shared::idtI32:
    case shared::idtI64:
    case shared::idtF32:
    case shared::idtF64:
      return true;
    case shared::idtEnumeration:
      // An enumeration is signed only if at least one alias value is negative.
      return !FAliases.Empty() && GetEnumMinimum() < 0;
    default:
      return false;
  }
}

bool TDataItem::GetIsInteger() const noexcept {
  return FDataType != shared::idtF32 && FDataType != shared::idtF64;
}

bool TDataItem::GetIsScaled() const noexcept {
  // Both values are clamped into float range, so the cast is defined, and rounded to float
  // precision before the 5e-5 tolerance test; a multiplier of 1.00001 with offset 0 therefore
  // counts as unscaled.
  const double multiplier = static_cast<float>(std::clamp(FMultiplier, -3.4e38, 3.4e38));
  const double offset = static_cast<float>(std::clamp(FOffset, -3.4e38, 3.4e38));
  return std::fabs(multiplier - 1.0) > 5e-5 || std::fabs(offset) > 5e-5;
}

std::int32_t TDataItem::GetEnumSize() const {
  if (FAliases.Empty()) return 1;
  const std::int64_t max = GetEnumMaximum();
  const std::int64_t min = GetEnumMinimum();
  // Negative values choose the smallest signed width that holds both ends. For example, aliases
  // -1..200 need 2 bytes, because 200 is above 127.
  if (min < 0) {
    if (min >= -128 && max <= 127) return 1;
    if (min >= -32768 && max <= 32767) return 2;
    return 4;
  }
  // Without negative values the width is unsigned; for example, 0..300 needs 2 bytes.
  if (max <= 0xFF) return 1;
  if (max <= 0xFFFF) return 2;
  return 4;
}

std::int32_t TDataItem::GetEnumMaximum() const {
  // An empty list returns a sentinel; every caller shown here checks FAliases.Empty() before
  // relying on it.
  if (FAliases.Empty()) return -2147483647;
  std::int32_t result = std::numeric_limits<std::int32_t>::min();
  for (const TValueAlias& alias : FAliases) result = std::max(result, alias.Value());
  return result;
}

std::int32_t TDataItem::GetEnumMinimum() const {
  if (FAliases.Empty()) return 2147483647;
  std::int32_t result = std::numeric_limits<std::int32_t>::max();
  for (const TValueAlias& alias : FAliases) result = std::min(result, alias.Value());
  return result;
}

std::int32_t TDataItem::GetOtherWidth() const {
  // An explicit pointer size wins, capped at 8 bytes; then the project's address width if it is
  // nonzero; otherwise 1.
  if (FPointerSize != 0) return static_cast<std::int32_t>(std::min<std::uint32_t>(FPointerSize, 8));
  if (const TItemProject* project = GetProject()) {
    const std::int32_t width = project->GetAddressWidth();
    if (width != 0) return width;
  }
  return 1;
}

std::int32_t TDataItem::GetBytesPerAddress() const {
  const TItemProject* project = GetProject();
  // With no project, each address holds one byte.
  return project != nullptr ? project->GetBytesPerAddress() : 1;
}

bool TDataItem::GetBigEndian() const {
  const TItemProject* project = GetProject();
  // With no project, byte order is little-endian; this feeds every Swap call.
  return project != nullptr && project->GetBigEndian();
}

bool TDataItem::GetConnected() const {
  const TItemProject* project = GetProject();
  return project != nullptr && project->GetConnected();
}

bool TDataItem::GetCanRead() const {
  // A caption is never read; an item without a project is never read; an item without a symbol is
  // read by its address. A symbol needs to have been found and the debug info to have tables.
  if (FUsage == shared::iuCaption) return false;
  const TItemProject* project = GetProject();
  if (project == nullptr) return false;
  if (FSymbol.empty()) return true;
  const TSymbolResolver* debugInfo = project->GetDebugInfo();
  return FSymbolExists && debugInfo != nullptr && debugInfo->HasTables();
}

}  // namespace surpio::runtime
