#include "runtime/model/data_item.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "runtime/model/format_settings.h"
#include "shared/base/bit_field.h"
#include "shared/base/error.h"
#include "shared/base/integer_text.h"
#include "shared/base/item_id.h"

namespace surpio::runtime {

using shared::TItemDataType;
using shared::TItemFormat;
using shared::TItemUsage;

namespace {

// Clears a flag when the scope ends, also on an exception.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
};

bool SameDouble(double a, double b) { return a == b; }  // a NaN equals nothing

// A bound equals a new one only of the same kind: an integer bound 0 must
// still take the float 0.4 (Equal alone would round it to 0).
bool SameBound(const TItemNumber& bound, const TItemNumber& value) {
  return bound.IsInt == value.IsInt && bound.Equal(value);
}

TItemDataType ClampDataType(int value) {
  return static_cast<TItemDataType>(
      std::clamp(value, 0, static_cast<int>(shared::kLastItemDataType)));
}

TItemUsage ClampUsage(int value) {
  return static_cast<TItemUsage>(std::clamp(value, 0, static_cast<int>(shared::kLastItemUsage)));
}

// Characters (UTF-8 code points) of a text.
std::int32_t CharCount(std::string_view text) {
  std::int32_t n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

// ---- Life and ownership ----------------------------------------------------

void TItemOwner::ExtractItem(TDataItem& item) {
  throw shared::InvalidArgument("data item \"" + item.GetTitle() +
                                "\" still belongs to another list; extract it first");
}

TDataItem::TDataItem() : FItemId(shared::NewItemId()) { SetDefaults(); }

TDataItem::~TDataItem() = default;

void TDataItem::SetDefaults() {
  FAddress = shared::MakeAddress(0, 0, 0);
  FAddressOffset = 0;
  FBaseType = shared::idtU8;
  FSampleCount = 1;
  FCompileUnit.clear();
  FCount = 1;
  FDataType = shared::idtI16;
  FDigits = -1;
  FFormat = shared::ifDec;
  FMaximum = TItemNumber::Init(true);
  FMinimum = TItemNumber::Init(true);
  FMinMaxCheck = true;
  FMultiplier = 1.0;
  FOffset = 0.0;
  FRetyped = false;
  FScale = 1.0;
  FSymbol.clear();
  FSymbolArrayCount = 1;
  FSymbolDataType = shared::idtI16;
  FSymbolExists = false;
  FTitle.clear();
  FSpareSampleTimes.clear();
  FUnits.clear();
  FUsage = shared::iuValue;
  FAliases.Clear();
  FSpareSamples.clear();
  FVisible = true;
  FDisplayChangedFlag = false;
  FPointerSize = 0;
  FSettingsChangedFlag = false;
  FReadRequested = false;
  FChangeGuard = false;
  FXmlFlag = false;
  ResizeSamples();
  FitSampleSizes();
}

void TDataItem::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TDataItem*>(&source);
  if (other == nullptr || other == this) return;
  WithUpdate([&] {
    SetTitle(other->FTitle);
    SetSymbol(other->FSymbol);
    SetUsage(other->FUsage);
    SetBaseType(other->FBaseType);
    SetCompileUnit(other->FCompileUnit);
    SetCount(other->FCount);
    SetDataType(other->FDataType);
    SetFormat(other->FFormat);
    SetAddress(other->FAddress);
    SetAddressOffset(other->FAddressOffset);
    SetMultiplier(other->FMultiplier);
    SetOffset(other->FOffset);
    SetDigits(other->FDigits);
    SetMinimumNumber(other->FMinimum);
    SetMaximumNumber(other->FMaximum);
    SetRetyped(other->FRetyped);
    SetScale(other->FScale);
    SetUnits(other->FUnits);
    SetVisible(other->FVisible);
    // The aliases decide an enumeration's element size, so they come before
    // the values are encoded.
    if (!FAliases.IsEqual(other->FAliases)) {
      FAliases.Assign(other->FAliases);
      FitSampleSizes();
    }
    for (int i = 0; i < other->FCount; ++i) SetNumber(i, other->GetNumber(i));
    FSymbolExists = other->FSymbolExists;
    FSymbolArrayCount = other->FSymbolArrayCount;
    FSymbolDataType = other->FSymbolDataType;
  });
}

void TDataItem::ResetSettings(std::uint32_t mask) {
  WithUpdate([&] {
    if (mask & kResetTitle) SetTitle("");
    if (mask & kResetUsage) SetUsage(shared::iuValue);
    if (mask & kResetSymbol) SetSymbol("");
    if (mask & kResetCount) SetCount(1);
    if (mask & kResetDataType) SetDataType(shared::idtI16);
    if (mask & kResetFormat) SetFormat(shared::ifDec);
    if (mask & kResetAddress) SetAddress(shared::MakeAddress(0, 0, 0));
    if (mask & kResetAddressOffset) SetAddressOffset(0);
    if (mask & kResetMultiplier) SetMultiplier(1.0);
    if (mask & kResetOffset) SetOffset(0.0);
    if (mask & kResetDigits) SetDigits(-1);
    if (mask & kResetMinimum) SetMinimumNumber(TItemNumber::Init(true));
    if (mask & kResetMaximum) SetMaximumNumber(TItemNumber::Init(true));
    if (mask & kResetRetyped) SetRetyped(false);
    if (mask & kResetUnits) SetUnits("");
    if (mask & kResetVisible) SetVisible(true);
    if (mask & kResetValues) {
      for (int i = 0; i < FCount; ++i) SetNumber(i, TItemNumber::Init(true));
    }
  });
}

void TDataItem::SetList(TItemOwner* list) {
  if (list == FOwningList) return;
  // Ownership moves by extracting from the old list first; an item still held
  // elsewhere would end up owned twice. The old list's extraction calls
  // SetList(nullptr) back.
  if (FOwningList != nullptr && list != nullptr && FOwningList->IndexOfItem(*this) >= 0) {
    FOwningList->ExtractItem(*this);
    if (FOwningList != nullptr && FOwningList->IndexOfItem(*this) >= 0) {
      throw shared::InvalidArgument("data item \"" + FTitle +
                                    "\" still belongs to another list; extract it first");
    }
  }
  FOwningList = list;
}

TItemProject* TDataItem::GetProject() const {
  return FOwningList != nullptr ? FOwningList->GetItemProject() : nullptr;
}

int TDataItem::GetIndexInList() const {
  return FOwningList != nullptr ? FOwningList->IndexOfItem(*this) : -1;
}

void TDataItem::SetItemId(std::string_view text) {
  std::string id = shared::ToItemId(text);
  if (id != FItemId) FItemId = std::move(id);
}

// ---- Settings ----------------------------------------------------------------

void TDataItem::SetTitle(const std::string& value) {
  if (value == FTitle) return;
  CaptureUndo();
  FTitle = value;
  DisplayChanged();
}

void TDataItem::SetSymbol(const std::string& value) {
  if (value == FSymbol) return;
  CaptureUndo();
  FSymbol = value;
  SettingsChanged();
}

void TDataItem::SetCompileUnit(const std::string& value) {
  if (value == FCompileUnit) return;
  CaptureUndo();
  FCompileUnit = value;
  SettingsChanged();
}

std::string TDataItem::GetFullSymbol() const {
  if (FCompileUnit.empty()) return FSymbol;
  return FCompileUnit + "@" + FSymbol;
}

void TDataItem::SetFullSymbol(const std::string& value) {
  if (value == GetFullSymbol()) return;
  CaptureUndo();
  const std::size_t at = value.find('@');
  if (at == std::string::npos) {
    FCompileUnit.clear();
    FSymbol = value;
  } else {
    FCompileUnit = value.substr(0, at);
    FSymbol = value.substr(at + 1);
  }
  SettingsChanged();
}

void TDataItem::SetUsage(TItemUsage value) {
  value = ClampUsage(value);
  if (value == FUsage) return;
  CaptureUndo();
  FUsage = value;
  SettingsChanged();
}

void TDataItem::SetDataType(TItemDataType value) {
  value = ClampDataType(value);
  if (value == FDataType) return;
  CaptureUndo();
  FDataType = value;
  FitSampleSizes();
  SettingsChanged();
}

void TDataItem::SetBaseType(TItemDataType value) {
  value = ClampDataType(value);
  if (value == FBaseType) return;
  CaptureUndo();
  FBaseType = value;
  FitSampleSizes();
  SettingsChanged();
}

void TDataItem::SetCount(std::int32_t value) {
  if (value == FCount) return;
  if (value < 0 || value > kMaxCount) {
    throw shared::InvalidArgument("element count " + std::to_string(value) + " is outside 0.." +
                                  std::to_string(kMaxCount));
  }
  CaptureUndo();
  FCount = value;
  FitSampleSizes();
  SettingsChanged();
}

void TDataItem::SetFormat(TItemFormat value) {
  value = static_cast<TItemFormat>(
      std::clamp(static_cast<int>(value), 0, static_cast<int>(shared::kLastItemFormat)));
  if (value == FFormat) return;
  CaptureUndo();
  FFormat = value;
  SettingsChanged();
}

void TDataItem::SetDigits(std::int32_t value) {
  if (value == FDigits) return;
  CaptureUndo();
  FDigits = value;
  SettingsChanged();
}

void TDataItem::SetAddress(shared::TAddressValue value) {
  if (shared::SameAddress(value, FAddress)) return;
  CaptureUndo();
  FAddress = value;
  FitSampleSizes();  // a bit field's element size follows its bit layout
  SettingsChanged();
}

std::uint32_t TDataItem::GetAddressValue() const noexcept { return shared::AddressOf(FAddress); }

std::int32_t TDataItem::GetAddressBitPos() const noexcept { return shared::BitPosOf(FAddress); }

std::int32_t TDataItem::GetAddressBitWidth() const noexcept { return shared::BitWidthOf(FAddress); }

void TDataItem::SetAddressValue(std::uint32_t value) {
  SetAddress(shared::MakeAddress(value, shared::BitPosOf(FAddress), shared::BitWidthOf(FAddress)));
}

void TDataItem::SetAddressBitPos(std::int32_t value) {
  SetAddress(shared::MakeAddress(shared::AddressOf(FAddress), static_cast<std::uint8_t>(value),
                                 shared::BitWidthOf(FAddress)));
}

void TDataItem::SetAddressBitWidth(std::int32_t value) {
  SetAddress(shared::MakeAddress(shared::AddressOf(FAddress), shared::BitPosOf(FAddress),
                                 static_cast<std::uint8_t>(value)));
}

void TDataItem::SetAddressOffset(std::int32_t value) {
  if (value == FAddressOffset) return;
  CaptureUndo();
  FAddressOffset = value;
  SettingsChanged();
}

void TDataItem::SetMultiplier(double value) {
  // A multiplier of 0 would make every text read as a division by zero.
  if (value == 0.0 || !std::isfinite(value) || SameDouble(value, FMultiplier)) return;
  CaptureUndo();
  FMultiplier = value;
  SettingsChanged();
}

void TDataItem::SetOffset(double value) {
  if (!std::isfinite(value) || SameDouble(value, FOffset)) return;
  CaptureUndo();
  FOffset = value;
  SettingsChanged();
}

void TDataItem::SetScale(double value) {
  if (value == 0.0 || !std::isfinite(value) || SameDouble(value, FScale)) return;
  CaptureUndo();
  FScale = value;
  DisplayChanged();
}

void TDataItem::SetMinimumNumber(const TItemNumber& value) {
  if (SameBound(FMinimum, value)) return;
  CaptureUndo();
  FMinimum = value;
  SettingsChanged();
}

void TDataItem::SetMaximumNumber(const TItemNumber& value) {
  if (SameBound(FMaximum, value)) return;
  CaptureUndo();
  FMaximum = value;
  SettingsChanged();
}

void TDataItem::SetMinimum(double value) { SetMinimumNumber(TItemNumber::OfFloat(value)); }
void TDataItem::SetMaximum(double value) { SetMaximumNumber(TItemNumber::OfFloat(value)); }
void TDataItem::SetMinimumAsInt(std::int64_t value) { SetMinimumNumber(TItemNumber::OfInt(value)); }
void TDataItem::SetMaximumAsInt(std::int64_t value) { SetMaximumNumber(TItemNumber::OfInt(value)); }

void TDataItem::SetUnits(const std::string& value) {
  if (value == FUnits) return;
  CaptureUndo();
  FUnits = value;
  DisplayChanged();
}

void TDataItem::SetRetyped(bool value) {
  if (value == FRetyped) return;
  FRetyped = value;
  SettingsChanged();
}

void TDataItem::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  DisplayChanged();
}

void TDataItem::SetAliases(const TValueAliases& value) {
  if (&value == &FAliases || FAliases.IsEqual(value)) return;
  CaptureUndo();
  FAliases.Assign(value);
  // An enumeration's element size follows its aliases.
  FitSampleSizes();
  DisplayChanged();
}

// ---- Settings as text ----------------------------------------------------------

std::string TDataItem::GetAddressText() const {
  return shared::AddressToText(FAddress, FDataType == shared::idtBitField);
}

void TDataItem::SetAddressText(std::string_view text) { SetAddress(shared::TextToAddress(text)); }

std::string TDataItem::GetAddressOffsetText() const { return std::to_string(FAddressOffset); }

void TDataItem::SetAddressOffsetText(std::string_view text) {
  if (const auto v = shared::TextToInt32(text)) SetAddressOffset(*v);
}

std::string TDataItem::GetCountText() const { return std::to_string(FCount); }

void TDataItem::SetCountText(std::string_view text) {
  // A settings text that is no usable count keeps the count.
  if (const auto v = shared::TextToInt32(text); v && *v >= 0 && *v <= kMaxCount) SetCount(*v);
}

std::string TDataItem::GetDigitsText() const { return std::to_string(FDigits); }

void TDataItem::SetDigitsText(std::string_view text) {
  if (const auto v = shared::TextToInt32(text)) SetDigits(*v);
}

std::string TDataItem::GetRetypedText() const { return FRetyped ? "1" : "0"; }

void TDataItem::SetRetypedText(std::string_view text) {
  if (const auto v = shared::TextToInt32(text)) SetRetyped((*v & 0xFF) != 0);
}

std::string TDataItem::GetMultiplierText() const { return FloatToXmlText(FMultiplier); }

void TDataItem::SetMultiplierText(std::string_view text) {
  if (const auto v = TextToFloat(text)) SetMultiplier(*v);
}

std::string TDataItem::GetOffsetText() const { return FloatToXmlText(FOffset); }

void TDataItem::SetOffsetText(std::string_view text) {
  if (const auto v = TextToFloat(text)) SetOffset(*v);
}

std::string TDataItem::GetScaleText() const { return FloatToXmlText(FScale); }

void TDataItem::SetScaleText(std::string_view text) {
  if (const auto v = TextToFloat(text)) SetScale(*v);
}

std::string TDataItem::GetMinimumText() const {
  if (FFormat == shared::ifAscii) return "-";
  return NumberText(FMinimum, ".");
}

std::optional<TItemNumber> TDataItem::BoundFromText(std::string_view text) const {
  if (FFormat == shared::ifAscii) return std::nullopt;
  try {
    return TextToRaw(text);
  } catch (const shared::Error&) {
    return std::nullopt;  // a setting text that is no value keeps the setting
  }
}

void TDataItem::SetMinimumText(std::string_view text) {
  if (const auto number = BoundFromText(text)) SetMinimumNumber(*number);
}

std::string TDataItem::GetMaximumText() const {
  if (FFormat == shared::ifAscii) return "-";
  return NumberText(FMaximum, ".");
}

void TDataItem::SetMaximumText(std::string_view text) {
  if (const auto number = BoundFromText(text)) SetMaximumNumber(*number);
}

std::string TDataItem::GetUsageXmlName() const { return shared::UsageToXmlName(FUsage); }
std::string TDataItem::GetDataTypeXmlName() const { return shared::DataTypeToXmlName(FDataType); }
std::string TDataItem::GetBaseTypeXmlName() const { return shared::DataTypeToXmlName(FBaseType); }
std::string TDataItem::GetFormatXmlName() const { return shared::FormatToXmlName(FFormat); }

void TDataItem::SetUsageText(std::string_view text) { SetUsage(shared::UsageFromXmlName(text)); }
void TDataItem::SetDataTypeText(std::string_view text) {
  SetDataType(shared::DataTypeFromXmlName(text));
}
void TDataItem::SetBaseTypeText(std::string_view text) {
  SetBaseType(shared::DataTypeFromXmlName(text));
}
void TDataItem::SetFormatText(std::string_view text) { SetFormat(shared::FormatFromXmlName(text)); }

std::string TDataItem::GetUsageName() const { return shared::UsageDisplayName(FUsage); }
std::string TDataItem::GetDataTypeName() const { return shared::DataTypeDisplayName(FDataType); }
std::string TDataItem::GetFormatName() const { return shared::FormatDisplayName(FFormat); }

// ---- Choice lists ----------------------------------------------------------------

std::string TDataItem::GetUsageChoiceName(int index) const {
  return shared::UsageDisplayName(ClampUsage(index));
}

void TDataItem::SetUsageChoice(int index) {
  const TItemUsage usage = ClampUsage(index);
  if (usage == FUsage) return;
  SetUsage(usage);
}

int TDataItem::GetDataTypeChoiceCount() const noexcept {
  return FUsage == shared::iuCaption ? 0 : static_cast<int>(shared::kLastItemDataType) + 1;
}

int TDataItem::GetDataTypeChoice() const noexcept {
  return FUsage == shared::iuCaption ? 0 : static_cast<int>(FDataType);
}

std::string TDataItem::GetDataTypeChoiceName(int index) const {
  if (FUsage == shared::iuCaption) return {};
  return shared::DataTypeDisplayName(ClampDataType(index));
}

void TDataItem::SetDataTypeChoice(int index) {
  if (FUsage == shared::iuCaption) return;
  const TItemDataType dataType = ClampDataType(index);
  if (dataType == FDataType) return;
  SetDataType(dataType);
}

int TDataItem::GetFormatChoiceCount() const noexcept {
  if (FUsage == shared::iuCaption) return 0;
  return shared::LastFormat(FDataType) - shared::FirstFormat(FDataType) + 1;
}

int TDataItem::GetFormatChoice() const noexcept {
  if (FUsage == shared::iuCaption) return 0;
  return FFormat - shared::FirstFormat(FDataType);
}

std::string TDataItem::GetFormatChoiceName(int index) const {
  if (FUsage == shared::iuCaption) return {};
  const int first = shared::FirstFormat(FDataType);
  const int last = shared::LastFormat(FDataType);
  const long wanted = static_cast<long>(first) + index;
  return shared::FormatDisplayName(static_cast<TItemFormat>(std::clamp<long>(wanted, first, last)));
}

void TDataItem::SetFormatChoice(int index) {
  if (FUsage == shared::iuCaption) return;
  const int first = shared::FirstFormat(FDataType);
  const int last = shared::LastFormat(FDataType);
  const long wanted = static_cast<long>(first) + index;
  const auto format = static_cast<TItemFormat>(std::clamp<long>(wanted, first, last));
  if (format == FFormat) return;
  SetFormat(format);
}

// ---- Type facts ----------------------------------------------------------------------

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
      const std::int32_t base =
          FBaseType == shared::idtU16 ? 2 : (FBaseType == shared::idtU32 ? 4 : 1);
      const auto field = static_cast<std::int32_t>(
          shared::BitFieldByteSize(shared::BitPosOf(FAddress), shared::BitWidthOf(FAddress)));
      return std::max(base, field);
    }
    case shared::idtEnumeration:
      return GetEnumSize();
  }
  return 4;
}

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
      if (width >= 64) return TItemNumber::OfInt(-1);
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
      return !FAliases.Empty() && GetEnumMinimum() < 0;
    default:
      return false;
  }
}

bool TDataItem::GetIsInteger() const noexcept {
  return FDataType != shared::idtF32 && FDataType != shared::idtF64;
}

bool TDataItem::GetIsScaled() const noexcept {
  const double multiplier = static_cast<float>(std::clamp(FMultiplier, -3.4e38, 3.4e38));
  const double offset = static_cast<float>(std::clamp(FOffset, -3.4e38, 3.4e38));
  return std::fabs(multiplier - 1.0) > 5e-5 || std::fabs(offset) > 5e-5;
}

std::int32_t TDataItem::GetEnumSize() const {
  if (FAliases.Empty()) return 1;
  const std::int64_t max = GetEnumMaximum();
  const std::int64_t min = GetEnumMinimum();
  if (min < 0) {
    if (min >= -128 && max <= 127) return 1;
    if (min >= -32768 && max <= 32767) return 2;
    return 4;
  }
  if (max <= 0xFF) return 1;
  if (max <= 0xFFFF) return 2;
  return 4;
}

std::int32_t TDataItem::GetEnumMaximum() const {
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
  if (FPointerSize != 0) return static_cast<std::int32_t>(std::min<std::uint32_t>(FPointerSize, 8));
  if (const TItemProject* project = GetProject()) {
    const std::int32_t width = project->GetAddressWidth();
    if (width != 0) return width;
  }
  return 1;
}

std::int32_t TDataItem::GetBytesPerAddress() const {
  const TItemProject* project = GetProject();
  return project != nullptr ? project->GetBytesPerAddress() : 1;
}

bool TDataItem::GetBigEndian() const {
  const TItemProject* project = GetProject();
  return project != nullptr && project->GetBigEndian();
}

bool TDataItem::GetConnected() const {
  const TItemProject* project = GetProject();
  return project != nullptr && project->GetConnected();
}

bool TDataItem::GetCanRead() const {
  if (FUsage == shared::iuCaption) return false;
  const TItemProject* project = GetProject();
  if (project == nullptr) return false;
  if (FSymbol.empty()) return true;
  const TSymbolResolver* debugInfo = project->GetDebugInfo();
  return FSymbolExists && debugInfo != nullptr && debugInfo->HasTables();
}

// ---- Symbol resolution -------------------------------------------------------------

bool TDataItem::ResolveSymbol() {
  bool changed = false;

  if (FDataType == shared::idtBitField) {
    const int position = std::clamp<int>(shared::BitPosOf(FAddress), 0, 63);
    const int width = std::clamp<int>(shared::BitWidthOf(FAddress), 1, 64 - position);
    FAddress = shared::MakeAddress(shared::AddressOf(FAddress), static_cast<std::uint8_t>(position),
                                   static_cast<std::uint8_t>(width));
  } else {
    FAddress = shared::MakeAddress(shared::AddressOf(FAddress), 0, 0);
  }

  if (FSymbol.empty()) {
    FSymbolExists = false;
    if (FRetyped) changed = true;
    FRetyped = false;
  } else if (TItemProject* project = GetProject()) {
    TSymbolResolver* debugInfo = project->GetDebugInfo();
    if (debugInfo != nullptr && debugInfo->HasTables()) {
      TValueAliases fresh;
      TSymbolResolution result;
      result.Address = FAddress;
      result.DataType = FSymbolDataType;
      result.StorageType = FBaseType;
      result.CompileUnit = FCompileUnit;
      result.PointerSize = FPointerSize;
      result.ElementCount = static_cast<std::uint32_t>(std::max(FSymbolArrayCount, 0));
      const bool ok = debugInfo->ResolveSymbol(GetFullSymbol(), result, &fresh);
      FSymbolDataType = ClampDataType(result.DataType);
      FPointerSize = result.PointerSize;
      FSymbolArrayCount =
          static_cast<std::int32_t>(std::min<std::uint32_t>(result.ElementCount, kMaxCount));

      const bool aliasesChanged = !FRetyped && !FAliases.IsEqual(fresh);
      const bool addressChanged =
          FRetyped ? shared::AddressOf(result.Address) != shared::AddressOf(FAddress)
                   : !shared::SameAddress(FAddress, result.Address);
      if (ok != FSymbolExists) changed = true;
      if (ok && ((!FRetyped && (FDataType != FSymbolDataType || FCount != FSymbolArrayCount)) ||
                 FCompileUnit != result.CompileUnit || addressChanged || aliasesChanged)) {
        changed = true;
      }
      FSymbolExists = ok;
      if (ok) {
        FCompileUnit = result.CompileUnit;
        if (aliasesChanged) FAliases.Assign(fresh);
        if (FDataType == FSymbolDataType && shared::SameAddress(FAddress, result.Address) &&
            FSymbolArrayCount == FCount) {
          FRetyped = false;
        }
        if (FRetyped) {
          FAddress = shared::MakeAddress(shared::AddressOf(result.Address),
                                         shared::BitPosOf(FAddress), shared::BitWidthOf(FAddress));
        } else {
          FAddress = result.Address;
          FDataType = FSymbolDataType;
          FCount = FSymbolArrayCount;
        }
      }
    }
  }
  // The bit layout, the type, the count and the aliases may all have moved.
  FitSampleSizes();

  if (FFormat < shared::FirstFormat(FDataType) || FFormat > shared::LastFormat(FDataType)) {
    FFormat = shared::FirstFormat(FDataType);
  }

  const bool isSigned = GetIsSigned();
  const TItemNumber typeMin = GetTypeMinimum();
  const TItemNumber typeMax = GetTypeMaximum();
  FMinimum.Clamp(typeMin, typeMax, isSigned);
  FMaximum.Clamp(typeMin, typeMax, isSigned);
  if (FMinimum.Greater(FMaximum, isSigned)) FMaximum = FMinimum;
  return changed;
}

// ---- Text width -------------------------------------------------------------------------

std::int32_t TDataItem::GetTextWidth() const {
  std::int32_t width = 1;
  bool sign = false;
  if (FDataType == shared::idtF32) {
    width = 14;
  } else if (FDataType == shared::idtF64) {
    width = 22;
  } else if (FDataType == shared::idtEnumeration) {
    width = 12;
    for (const TValueAlias& alias : FAliases) width = std::max(width, CharCount(alias.Text()));
  } else {
    // Rows: 0 8-bit, 1 16-bit, 2 32-bit, 3 64-bit.
    int row = 0;
    switch (FDataType) {
      case shared::idtI8:
      case shared::idtU8:
        row = 0;
        break;
      case shared::idtI16:
      case shared::idtU16:
        row = 1;
        break;
      case shared::idtI64:
      case shared::idtU64:
        row = 3;
        break;
      case shared::idtBitField:
        row = FBaseType == shared::idtU16 ? 1 : (FBaseType == shared::idtU32 ? 2 : 0);
        break;
      default:
        row = 2;
    }
    static constexpr std::int32_t kDec[] = {3, 5, 10, 20};
    static constexpr std::int32_t kDecScaled[] = {14, 14, 14, 24};
    static constexpr std::int32_t kHex[] = {4, 6, 10, 18};
    static constexpr std::int32_t kBin[] = {9, 17, 33, 65};
    static constexpr std::int32_t kOct[] = {4, 7, 12, 24};
    static constexpr std::int32_t kAscii[] = {1, 2, 4, 8};
    const bool time = row == 2;
    switch (FFormat) {
      case shared::ifDec:
        width = GetIsScaled() ? kDecScaled[row] : kDec[row];
        break;
      case shared::ifHex:
        width = kHex[row] - (FCount > 1 ? 2 : 0);
        break;
      case shared::ifBin:
        width = kBin[row];
        break;
      case shared::ifOct:
        width = kOct[row];
        break;
      case shared::ifAscii:
        width = kAscii[row];
        break;
      case shared::ifDate:
        width = time ? 10 : 1;
        break;
      case shared::ifTime:
        width = time ? 8 : 1;
        break;
      case shared::ifDateTime:
        width = time ? 19 : 1;
        break;
      case shared::ifHMS:
        width = time ? 12 : 1;
        break;
      default:
        width = 1;
    }
    const bool signedInteger = FDataType == shared::idtI8 || FDataType == shared::idtI16 ||
                               FDataType == shared::idtI32 || FDataType == shared::idtI64;
    sign = signedInteger && FFormat != shared::ifHex && FFormat != shared::ifBin &&
           FFormat != shared::ifAscii;
  }
  if (sign) ++width;
  if (!FUnits.empty()) width += CharCount(FUnits) + 1;
  return width;
}

// ---- Change flow ---------------------------------------------------------------------------

void TDataItem::SettingsChanged() {
  FSettingsChangedFlag = true;
  Changed();
  CommitUndo();
}

void TDataItem::DisplayChanged() {
  FDisplayChangedFlag = true;
  Changed();
  CommitUndo();
}

void TDataItem::DoChanged() { ProcessChange(); }

void TDataItem::ProcessChange() {
  if (FSamples.empty() || FChangeGuard || !NotUpdating()) return;
  const TFlagGuard guard(FChangeGuard);
  bool clamped = false;
  bool minMaxChanged = false;
  if (FSettingsChangedFlag) {
    FDataReceived = false;
    ResolveSymbol();
    if (FUsage == shared::iuParam) {
      clamped = CheckMinMax(FSamples[0], -1);
    } else {
      minMaxChanged = WidenMinMax();
      FReadRequested = false;
    }
  }
  const bool settingsChanged = FSettingsChangedFlag;
  const bool displayChanged = FDisplayChangedFlag;
  FSettingsChangedFlag = false;
  FDisplayChangedFlag = false;
  if (clamped) {
    DoValueChange(true, minMaxChanged);
  } else if (FChangeHook) {
    FChangeHook(*this, settingsChanged, displayChanged, false, false);
  }
}

void TDataItem::DoValueChange(bool valueChanged, bool minMaxChanged) {
  if (!NotUpdating()) return;
  if (FChangeHook) FChangeHook(*this, false, false, valueChanged, minMaxChanged);
  if (valueChanged && FOnValueChange) FOnValueChange(*this);
}

void TDataItem::CaptureUndo() {
  if (FOwningList != nullptr) FUndoText = FOwningList->CaptureItemUndo(*this);
}

void TDataItem::CommitUndo() {
  if (!FUndoText.empty() && FOwningList != nullptr) {
    const std::string oldText = std::move(FUndoText);
    FUndoText.clear();
    FOwningList->RecordItemChange(*this, oldText);
  }
  FUndoText.clear();
}

}  // namespace surpio::runtime
