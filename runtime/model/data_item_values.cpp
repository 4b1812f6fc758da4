// Raw bytes of a data item and the numbers they hold: byte order, element
// encoding, bounds and the sample buffers.

#include <time.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/model/data_item.h"
#include "shared/base/bit_field.h"
#include "shared/base/byte_order.h"
#include "shared/base/date_time.h"
#include "shared/base/error.h"

namespace surpio::runtime {

// Elements lie in target memory in ascending address order, independent of
// the host; Swap16 and friends then apply the target's byte order.
using shared::LoadLe;
using shared::StoreLe;

namespace {

// The local date and time as a date-time value: days since 1899-12-30.
double NowAsDateTime() {
  // The wall clock supplies seconds and nanoseconds; the seconds are then split into local
  // calendar fields.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::int64_t days =
      shared::DateToDays(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // Integer division truncates the nanoseconds to whole milliseconds. For example, 12:00:00.5
  // gives 43200.5 seconds, which is 0.5000058 of a day added to the day count.
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
  return static_cast<double>(days) + seconds / 86400.0;
}

}  // namespace

// ---- Byte order family ------------------------------------------------------------

std::uint16_t TDataItem::Swap16(std::uint16_t value) const {
  // Each swap takes the project's current byte order on every call, so results change when the
  // project's order changes.
  return shared::ByteOrder16(value, GetBigEndian());
}

std::uint32_t TDataItem::Swap24(std::uint32_t value) const {
  return shared::ByteOrder24(value, GetBigEndian());
}

std::uint32_t TDataItem::Swap32(std::uint32_t value) const {
  return shared::ByteOrder32(value, GetBigEndian());
}

std::uint64_t TDataItem::Swap64(std::uint64_t value) const {
  return shared::ByteOrder64(value, GetBigEndian());
}

// Byte order is applied to the integer first; only then are the bits reinterpreted as a float.
float TDataItem::RawToF32(std::uint32_t raw) const { return std::bit_cast<float>(Swap32(raw)); }

std::uint32_t TDataItem::F32ToRaw(float value) const {
  return Swap32(std::bit_cast<std::uint32_t>(value));
}

double TDataItem::RawToF64(std::uint64_t raw) const { return std::bit_cast<double>(Swap64(raw)); }

std::uint64_t TDataItem::F64ToRaw(double value) const {
  return Swap64(std::bit_cast<std::uint64_t>(value));
}

// ---- Bit fields of any width up to 64 ---------------------------------------------

// The shared routines move 32 bits at a time; a wider field goes in two
// parts, its low 32 bits and the rest above them.
std::uint64_t TDataItem::BitFieldGet(std::span<const std::uint8_t> element) const {
  const std::uint32_t position = shared::BitPosOf(FAddress);
  const std::uint32_t width = shared::BitWidthOf(FAddress);
  const bool bigEndian = GetBigEndian();
  const std::size_t size = element.size();
  // The mask is skipped at width 32 because shifting a 32-bit value by 32 is undefined.
  if (width <= 32) {
    const auto bits =
        static_cast<std::uint32_t>(shared::GetBitField(element, size, position, width, bigEndian));
    return width == 32 ? bits : (bits & ((std::uint32_t{1} << width) - 1));
  }
  // Big-endian fields place their low 32 bits last. For example, position 0 and width 40 read the
  // low part at bit 8 and the high 8 bits at bit 0; little-endian reads the low part at 0 and the
  // high part at 32.
  const std::uint32_t lowPos = bigEndian ? position + width - 32 : position;
  const std::uint32_t highPos = bigEndian ? position : position + 32;
  const auto low =
      static_cast<std::uint32_t>(shared::GetBitField(element, size, lowPos, 32, bigEndian));
  const auto high = static_cast<std::uint32_t>(
      shared::GetBitField(element, size, highPos, width - 32, bigEndian));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

void TDataItem::BitFieldSet(std::uint64_t value, std::span<std::uint8_t> element) const {
  const std::uint32_t position = shared::BitPosOf(FAddress);
  const std::uint32_t width = shared::BitWidthOf(FAddress);
  const bool bigEndian = GetBigEndian();
  const std::size_t size = element.size();
  if (width <= 32) {
    // The low 32 bits are passed as an int32 bit pattern, which is the type the shared routine
    // takes.
    shared::SetBitField(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), size,
                        position, width, bigEndian, element);
    return;
  }
  const std::uint32_t lowPos = bigEndian ? position + width - 32 : position;
  const std::uint32_t highPos = bigEndian ? position : position + 32;
  shared::SetBitField(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), size, lowPos,
                      32, bigEndian, element);
  shared::SetBitField(static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32)), size,
                      highPos, width - 32, bigEndian, element);
}

// ---- Raw numbers ----------------------------------------------------------------------

std::optional<std::size_t> TDataItem::ElementStart(std::size_t bufferSize, int i) const {
  if (i < 0 || i >= FCount) return std::nullopt;
  const auto size = static_cast<std::size_t>(GetElementSize());
  const std::size_t start = static_cast<std::size_t>(i) * size;
  // Checking start > bufferSize first keeps bufferSize - start from wrapping. For example, count
  // 3, element size 4 and a buffer of 10: i = 2 starts at 8, only 2 bytes remain, so there is no
  // element.
  if (start > bufferSize || bufferSize - start < size) return std::nullopt;
  return start;
}

std::int32_t TDataItem::GetOtherBytes() const {
  const std::int32_t width = GetOtherWidth();
  // Widths outside 1..3, including pointer sizes 5 to 8, are handled as 4 bytes.
  return width >= 1 && width <= 3 ? width : 4;
}

TItemNumber TDataItem::GetRawNumber(std::span<const std::uint8_t> buffer, int i) const {
  // A missing element yields the initial value of the item's kind, integer or float, rather than
  // an error.
  TItemNumber number = TItemNumber::Init(GetIsInteger());
  const auto start = ElementStart(buffer.size(), i);
  if (!start) return number;
  const auto size = static_cast<std::size_t>(GetElementSize());
  const std::span<const std::uint8_t> element = buffer.subspan(*start, size);

  switch (FDataType) {
    case shared::idtI8:
      // The cast to int8 sign-extends; for example, byte 0xFF reads as -1.
      number.SetInt(static_cast<std::int8_t>(element[0]));
      break;
    case shared::idtU8:
      number.SetInt(element[0]);
      break;
    case shared::idtI16:
      number.SetInt(
          static_cast<std::int16_t>(Swap16(static_cast<std::uint16_t>(LoadLe(element, 2)))));
      break;
    case shared::idtU16:
      number.SetInt(Swap16(static_cast<std::uint16_t>(LoadLe(element, 2))));
      break;
    case shared::idtI32:
      number.SetInt(
          static_cast<std::int32_t>(Swap32(static_cast<std::uint32_t>(LoadLe(element, 4)))));
      break;
    case shared::idtU32:
      number.SetInt(Swap32(static_cast<std::uint32_t>(LoadLe(element, 4))));
      break;
    case shared::idtI64:
    case shared::idtU64:
      // idtU64 keeps its bit pattern in the int64, so values above 2^63 - 1 look negative;
      // comparisons take signedness as a separate argument.
      number.SetInt(static_cast<std::int64_t>(Swap64(LoadLe(element, 8))));
      break;
    case shared::idtF32:
      number.SetFloat(RawToF32(static_cast<std::uint32_t>(LoadLe(element, 4))));
      break;
    case shared::idtF64:
      number.SetFloat(RawToF64(LoadLe(element, 8)));
      break;
    case shared::idtBitField:
      number.SetInt(static_cast<std::int64_t>(BitFieldGet(element)));
      break;
    case shared::idtEnumeration: {
      std::uint64_t value = shared::ReadOrdinal(element, size, GetBigEndian());
      // Sign extension by xor and subtract. For example, size 1 and byte 0xFF: signBit 0x80, 0xFF
      // ^ 0x80 = 0x7F, 0x7F - 0x80 wraps to all ones, which is -1.
      if (GetIsSigned() && size < 8) {
        const std::uint64_t signBit = std::uint64_t{1} << (size * 8 - 1);
        value = (value ^ signBit) - signBit;
      }
      number.SetInt(static_cast<std::int64_t>(value));
      break;
    }
    case shared::idtOther:
      switch (GetOtherBytes()) {
        case 1:
          number.SetInt(element[0]);
          break;
        case 2:
          number.SetInt(Swap16(static_cast<std::uint16_t>(LoadLe(element, 2))));
          break;
        case 3:
          // Four bytes are loaded, which the 4-byte idtOther element always holds; Swap24 then
          // orders the 24-bit value.
          number.SetInt(Swap24(static_cast<std::uint32_t>(LoadLe(element, 4))));
          break;
        default:
          number.SetInt(Swap32(static_cast<std::uint32_t>(LoadLe(element, 4))));
      }
      break;
  }
  return number;
}

namespace {

// The 64 bits an element stores of number (0 for a float element). An integer
// element takes the number clamped into the range its bytes hold, as it does
// from text: a value beyond it becomes the nearest bound, never its low bits.
// A bit field takes the low bits of the number, as many as it has. Refuses a
// number that the element cannot take at all (a NaN in an integer element, a
// float beyond the 4-byte range in an idtF32 one), which would otherwise be
// stored as 0 or an undefined value.
std::uint64_t StorableBits(const TDataItem& item, const TItemNumber& number) {
  const shared::TItemDataType type = item.GetDataType();
  // Float elements are written from the number itself, not from these bits. Only an idtF32 value
  // that is finite but beyond FLT_MAX is refused; NaN and infinities pass.
  if (type == shared::idtF32 || type == shared::idtF64) {
    const double x = number.AsFloat();
    if (type == shared::idtF32 && std::isfinite(x) && std::fabs(x) > FLT_MAX) {
      throw shared::InvalidArgument("value beyond the range of a 4-byte float");
    }
    return 0;
  }
  // A bit field takes the unsigned integer bits. Other integers are fitted to their width in bits
  // and signedness; idtOther uses its own byte count, not its 4-byte element size.
  const std::optional<std::uint64_t> bits =
      type == shared::idtBitField
          ? number.IntegerBits(false)
          : number.ElementBits(
                8 * (type == shared::idtOther ? item.GetOtherBytes() : item.GetElementSize()),
                item.GetIsSigned());
  if (!bits) {
    throw shared::InvalidArgument(std::isnan(number.Float)
                                      ? "not a number cannot be stored in an integer element"
                                      : "value beyond the 64-bit integer range");
  }
  return *bits;
}

}  // namespace

bool TDataItem::SetRawNumber(std::span<std::uint8_t> buffer, int i,
                             const TItemNumber& number) const {
  const auto start = ElementStart(buffer.size(), i);
  if (!start) return false;
  // Validation comes after the index check but before any byte is written, so a refused number
  // leaves the buffer unchanged.
  const std::uint64_t bits = StorableBits(*this, number);
  const auto size = static_cast<std::size_t>(GetElementSize());
  const std::span<std::uint8_t> element = buffer.subspan(*start, size);

  switch (FDataType) {
    case shared::idtI8:
    case shared::idtU8:
      element[0] = static_cast<std::uint8_t>(bits);
      break;
    case shared::idtI16:
    case shared::idtU16:
      StoreLe(Swap16(static_cast<std::uint16_t>(bits)), 2, element);
      break;
    case shared::idtI32:
    case shared::idtU32:
      StoreLe(Swap32(static_cast<std::uint32_t>(bits)), 4, element);
      break;
    case shared::idtI64:
    case shared::idtU64:
      StoreLe(Swap64(bits), 8, element);
      break;
    case shared::idtF32:
      // The narrowing is defined here because StorableBits has already refused finite values
      // beyond FLT_MAX.
      StoreLe(F32ToRaw(static_cast<float>(number.AsFloat())), 4, element);
      break;
    case shared::idtF64:
      StoreLe(F64ToRaw(number.AsFloat()), 8, element);
      break;
    case shared::idtBitField:
      BitFieldSet(bits, element);
      break;
    case shared::idtEnumeration:
      shared::WriteOrdinal(bits, size, GetBigEndian(), element);
      break;
    case shared::idtOther:
      switch (GetOtherBytes()) {
        case 1:
          element[0] = static_cast<std::uint8_t>(bits);
          break;
        case 2:
          StoreLe(Swap16(static_cast<std::uint16_t>(bits)), 2, element);
          break;
        case 3:
          // Only 3 bytes are written; the element's fourth byte keeps its old content.
          StoreLe(Swap24(static_cast<std::uint32_t>(bits)), 3, element);
          break;
        default:
          StoreLe(Swap32(static_cast<std::uint32_t>(bits)), 4, element);
      }
      break;
  }
  return true;
}

bool TDataItem::SetRawMask(std::span<std::uint8_t> buffer, int i) const {
  const auto start = ElementStart(buffer.size(), i);
  if (!start) return false;
  const auto size = static_cast<std::size_t>(GetElementSize());
  const std::span<std::uint8_t> element = buffer.subspan(*start, size);
  if (FDataType == shared::idtBitField) {
    // Only the field's own bits are set to ones; the other bits of the element are left as they
    // were.
    BitFieldSet(~std::uint64_t{0}, element);
    return true;
  }
  const std::size_t bytes =
      FDataType == shared::idtOther ? static_cast<std::size_t>(GetOtherBytes()) : size;
  std::fill_n(element.begin(), bytes, std::uint8_t{0xFF});
  return true;
}

// ---- Elements ---------------------------------------------------------------------------

TItemNumber TDataItem::GetNumber(int i) const {
  // Sample 0 holds the item's current values; an item with no samples yields the initial value.
  if (FSamples.empty()) return TItemNumber::Init(GetIsInteger());
  return GetRawNumber(FSamples[0], i);
}

void TDataItem::SetNumber(int i, const TItemNumber& number) {
  if (i < 0 || i >= FCount) return;  // an element that does not exist changes nothing
  // Refused before anything changes.
  (void)StorableBits(*this, number);
  const TItemNumber old = GetNumber(i);
  // An equal value writes nothing and sends no notification.
  if (FSamples.empty() || old.Equal(number)) return;
  if (!SetRawNumber(FSamples[0], i, number)) return;
  // While an update is in progress the new bytes stay, but bounds handling and the change
  // notification are skipped.
  if (!NotUpdating()) return;
  bool minMaxChanged = false;
  // A parameter is clamped into its bounds, which may alter the value just written; any other
  // usage instead widens its bounds to cover all elements.
  if (FUsage == shared::iuParam) {
    CheckMinMax(FSamples[0], i);
  } else {
    minMaxChanged = WidenMinMax();
  }
  // Re-reading after clamping lets the notification report the real change. For example, max 100,
  // old value 10, setting 200 stores 100 and reports a change; with an old value of 100 it reports
  // none.
  const TItemNumber now = GetNumber(i);
  DoValueChange(!old.Equal(now), minMaxChanged);
}

void TDataItem::SetValuesAsText(int i, std::string_view text) {
  if (i < 0 || i >= FCount) return;  // no element: its text is not even read
  SetNumber(i, TextToRaw(text));
}

// ---- Bounds -------------------------------------------------------------------------------

bool TDataItem::CheckMinMax(std::span<std::uint8_t> buffer, int i) const {
  // No clamping happens when checking is off or the format is ASCII.
  if (!FMinMaxCheck || FFormat == shared::ifAscii) return false;
  const bool isSigned = GetIsSigned();
  bool changed = false;
  const auto clampElement = [&](int k) {
    const TItemNumber n = GetRawNumber(buffer, k);
    TItemNumber c = n;
    c.Clamp(FMinimum, FMaximum, isSigned);
    if (!c.Equal(n) && SetRawNumber(buffer, k, c)) changed = true;
  };
  // An index outside the elements means every element is clamped.
  if (i >= 0 && i < FCount) {
    clampElement(i);
  } else {
    for (int k = 0; k < FCount; ++k) clampElement(k);
  }
  return changed;
}

bool TDataItem::WidenMinMax() {
  const bool isSigned = GetIsSigned();
  bool moved = false;
  for (int i = 0; i < FCount; ++i) {
    const TItemNumber number = GetNumber(i);
    // At most one bound moves per element, and each bound moves only outward.
    if (number.Greater(FMaximum, isSigned)) {
      FMaximum = number;
      moved = true;
    } else if (number.Less(FMinimum, isSigned)) {
      FMinimum = number;
      moved = true;
    }
  }
  return moved;
}

// ---- Samples --------------------------------------------------------------------------------

void TDataItem::SetSampleCount(std::int32_t value) {
  if (value == FSampleCount) return;
  // Re-setting the current count returns before the range check, so it never throws.
  if (value < 0 || value > kMaxSampleCount) {
    throw shared::InvalidArgument("sample count " + std::to_string(value) + " is outside 0.." +
                                  std::to_string(kMaxSampleCount));
  }
  FSampleCount = value;
  ResizeSamples();
}

void TDataItem::ResizeSamples() {
  const auto count = static_cast<std::size_t>(FSampleCount);
  // resize only appends zero-filled buffers of the current total size or drops buffers at the end;
  // buffers that remain keep their size, which FitSampleSizes adjusts.
  FSamples.resize(count, std::vector<std::uint8_t>(static_cast<std::size_t>(GetTotalSize()), 0));
  FSampleTimes.resize(count, 0.0);
}

void TDataItem::FitSampleSizes() {
  const auto size = static_cast<std::size_t>(GetTotalSize());
  for (std::vector<std::uint8_t>& sample : FSamples) {
    // Existing bytes are kept as a prefix; growth pads with zeros.
    if (sample.size() != size) sample.resize(size, 0);
  }
}

std::vector<std::uint8_t>* TDataItem::GetSampleBytes(int i) {
  // The returned pointer is valid only until FSamples is next resized.
  if (i < 0 || static_cast<std::size_t>(i) >= FSamples.size()) return nullptr;
  return &FSamples[static_cast<std::size_t>(i)];
}

std::vector<std::uint8_t> TDataItem::GetSampleBytesCopy(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= FSamples.size()) return {};
  return FSamples[static_cast<std::size_t>(i)];
}

double TDataItem::GetSampleTime(int i) const {
  // A sample without a stored time reports the current local time, not 0.
  if (i < 0 || static_cast<std::size_t>(i) >= FSampleTimes.size()) return NowAsDateTime();
  return FSampleTimes[static_cast<std::size_t>(i)];
}

void TDataItem::SetSampleTime(int i, double time) {
  if (i >= 0 && static_cast<std::size_t>(i) < FSampleTimes.size()) {
    FSampleTimes[static_cast<std::size_t>(i)] = time;
  }
}

double TDataItem::GetSampleValue(int i, int j) const {
  // A missing sample gives 0.0; a missing element gives the initial value's float.
  if (i < 0 || static_cast<std::size_t>(i) >= FSamples.size()) return 0.0;
  return GetRawNumber(FSamples[static_cast<std::size_t>(i)], j).AsFloat();
}

void TDataItem::SetSampleValue(int i, int j, double x) {
  if (i < 0 || static_cast<std::size_t>(i) >= FSamples.size()) return;
  // The value is not clamped to the bounds, and the notification always reports a change, even
  // when the new value equals the old one; StorableBits may throw.
  if (SetRawNumber(FSamples[static_cast<std::size_t>(i)], j, TItemNumber::OfFloat(x))) {
    DoValueChange(true, false);
  }
}

}  // namespace surpio::runtime
