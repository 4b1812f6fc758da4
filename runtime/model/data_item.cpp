/*
 * Holds one data item's settings (title, symbol, types, count, address, scaling, bounds, aliases)
 * and sends every change down one path: a setter compares, asks the owning list for an undo text,
 * stores the value, then calls SettingsChanged or DisplayChanged, which flag the kind of change,
 * call Changed and hand the undo text back to the list. DoChanged leads to ProcessChange, which,
 * outside updates and re-entry, resolves the symbol and checks or widens the bounds after a
 * settings change and then calls the change hook. Setters that alter the element layout (types,
 * count, address, aliases) refit the sample sizes first. Text and choice accessors convert to and
 * from these setters and keep the setting when a text cannot be read.
 */
#include "runtime/model/data_item.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "runtime/model/flag_guard.h"
#include "runtime/model/format_settings.h"
#include "shared/base/error.h"
#include "shared/base/integer_text.h"
#include "shared/base/item_id.h"

namespace surpio::runtime {

using shared::TItemDataType;
using shared::TItemFormat;
using shared::TItemUsage;

namespace {

bool SameDouble(double a, double b) { return a == b; }  // a NaN equals nothing

// A bound equals a new one only of the same kind: an integer bound 0 must
// still take the float 0.4 (Equal alone would round it to 0).
bool SameBound(const TItemNumber& bound, const TItemNumber& value) {
  return bound.IsInt == value.IsInt && bound.Equal(value);
}

}  // namespace

// ---- Life and ownership ----------------------------------------------------

void TItemOwner::ExtractItem(TDataItem& item) {
  // Default extraction refuses by throwing, so a SetList move away from an owner that does not
  // extract fails before FOwningList changes.
  throw shared::InvalidArgument("data item \"" + item.GetTitle() +
                                "\" still belongs to another list; extract it first");
}

// Each new item gets a fresh id before its settings are defaulted.
TDataItem::TDataItem() : FItemId(shared::NewItemId()) { SetDefaults(); }

TDataItem::~TDataItem() = default;

// Fields are written directly with no undo capture and no change notification; the item id and the
// owning list are left as they are.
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
  // Sample sizes are fitted last, after the count, types, address and aliases they depend on have
  // been set.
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
    // SetCount has already made FCount equal to the source's count, so every index is in range,
    // and SetDataType and the aliases already define how each value is encoded.
    for (int i = 0; i < other->FCount; ++i) SetNumber(i, other->GetNumber(i));
    // The symbol lookup results are copied directly, without undo capture or notification.
    FSymbolExists = other->FSymbolExists;
    FSymbolArrayCount = other->FSymbolArrayCount;
    FSymbolDataType = other->FSymbolDataType;
  });
}

// Each mask bit resets one setting through its setter; values are reset after the count, so for
// kResetCount and kResetValues together exactly one element is reset.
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
  // Setting the same list again is a no-op; setting null only clears the pointer below.
  if (list == FOwningList) return;
  // Ownership moves by extracting from the old list first; an item still held
  // elsewhere would end up owned twice. The old list's extraction calls
  // SetList(nullptr) back.
  if (FOwningList != nullptr && list != nullptr && FOwningList->IndexOfItem(*this) >= 0) {
    FOwningList->ExtractItem(*this);
    // Extraction may clear FOwningList through that callback; if the old list still holds the item
    // afterwards, the move is refused and the item stays where it was.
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
  // The id is normalized by ToItemId first, and a change is stored without undo capture or
  // notification.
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
  // E.g. compile unit "main.c" and symbol "speed" give "main.c@speed"; with no compile unit the
  // symbol alone is returned.
  if (FCompileUnit.empty()) return FSymbol;
  return FCompileUnit + "@" + FSymbol;
}

// Both fields change under one undo capture and one SettingsChanged, instead of the two that
// SetCompileUnit followed by SetSymbol would raise.
void TDataItem::SetFullSymbol(const std::string& value) {
  if (value == GetFullSymbol()) return;
  CaptureUndo();
  // Only the first '@' splits: "a@b@c" gives compile unit "a" and symbol "b@c"; without '@' the
  // compile unit becomes empty.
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
  // Clamping before the comparison means an out-of-range value that clamps to the current usage
  // changes nothing.
  value = shared::ClampUsage(value);
  if (value == FUsage) return;
  CaptureUndo();
  FUsage = value;
  SettingsChanged();
}

void TDataItem::SetDataType(TItemDataType value) {
  value = shared::ClampDataType(value);
  if (value == FDataType) return;
  CaptureUndo();
  FDataType = value;
  // Sample sizes are refitted before SettingsChanged, so ProcessChange works on samples of the new
  // type.
  FitSampleSizes();
  SettingsChanged();
}

void TDataItem::SetBaseType(TItemDataType value) {
  value = shared::ClampDataType(value);
  if (value == FBaseType) return;
  CaptureUndo();
  FBaseType = value;
  FitSampleSizes();
  SettingsChanged();
}

void TDataItem::SetCount(std::int32_t value) {
  if (value == FCount) return;
  // The range check runs only for a real change; 0 elements is accepted, and a rejected count
  // throws before any undo is captured.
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
  // A format number outside 0..kLastItemFormat is pinned to the nearest end before the comparison.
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
  // Unlike the multiplier, an offset of 0 is accepted; non-finite values are ignored.
  if (!std::isfinite(value) || SameDouble(value, FOffset)) return;
  CaptureUndo();
  FOffset = value;
  SettingsChanged();
}

void TDataItem::SetScale(double value) {
  // Scale is a display setting, so it raises DisplayChanged rather than SettingsChanged.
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

// A double bound becomes a float bound and an int64 bound an integer bound; SameBound makes that
// kind part of the comparison.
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
  // No undo text is captured here, so the CommitUndo inside SettingsChanged records nothing for
  // this change.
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
  // Assigning the item's own aliases to itself is skipped before Assign could run on the same
  // object.
  if (&value == &FAliases || FAliases.IsEqual(value)) return;
  CaptureUndo();
  FAliases.Assign(value);
  // An enumeration's element size follows its aliases.
  FitSampleSizes();
  DisplayChanged();
}

// ---- Settings as text ----------------------------------------------------------

std::string TDataItem::GetAddressText() const {
  // Only a bit field's address text includes the bit layout.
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
  // Only the low byte counts: "1" gives true, while "256" gives false.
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
  // An ASCII item has no numeric bounds, so "-" is shown and BoundFromText refuses every text.
  if (FFormat == shared::ifAscii) return "-";
  return NumberText(FMinimum, ".");
}

std::optional<TItemNumber> TDataItem::BoundFromText(std::string_view text) const {
  if (FFormat == shared::ifAscii) return std::nullopt;
  try {
    // TextToRaw reads the text as this item converts it; its shared::Error becomes "no value", so
    // the setters below leave the bound unchanged.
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
  return shared::UsageDisplayName(shared::ClampUsage(index));
}

void TDataItem::SetUsageChoice(int index) {
  const TItemUsage usage = shared::ClampUsage(index);
  // Comparing first keeps a choice of the current usage from reaching the setter at all.
  if (usage == FUsage) return;
  SetUsage(usage);
}

int TDataItem::GetDataTypeChoiceCount() const noexcept {
  // A caption has no data type to choose, so every choice accessor returns 0 or empty for it.
  return FUsage == shared::iuCaption ? 0 : static_cast<int>(shared::kLastItemDataType) + 1;
}

int TDataItem::GetDataTypeChoice() const noexcept {
  return FUsage == shared::iuCaption ? 0 : static_cast<int>(FDataType);
}

std::string TDataItem::GetDataTypeChoiceName(int index) const {
  if (FUsage == shared::iuCaption) return {};
  return shared::DataTypeDisplayName(shared::ClampDataType(index));
}

void TDataItem::SetDataTypeChoice(int index) {
  if (FUsage == shared::iuCaption) return;
  const TItemDataType dataType = shared::ClampDataType(index);
  if (dataType == FDataType) return;
  SetDataType(dataType);
}

int TDataItem::GetFormatChoiceCount() const noexcept {
  if (FUsage == shared::iuCaption) return 0;
  // The choices are the data type's format range, e.g. first format 3 and last 6 give 4 choices.
  return shared::LastFormat(FDataType) - shared::FirstFormat(FDataType) + 1;
}

int TDataItem::GetFormatChoice() const noexcept {
  if (FUsage == shared::iuCaption) return 0;
  // The choice index is the format's offset from the data type's first format.
  return FFormat - shared::FirstFormat(FDataType);
}

std::string TDataItem::GetFormatChoiceName(int index) const {
  if (FUsage == shared::iuCaption) return {};
  const int first = shared::FirstFormat(FDataType);
  const int last = shared::LastFormat(FDataType);
  // Adding in long keeps a very large index from overflowing int before the clamp pins it into
  // first..last.
  const long wanted = static_cast<long>(first) + index;
  return shared::FormatDisplayName(static_cast<TItemFormat>(std::clamp<long>(wanted, first, last)));
}

void TDataItem::SetFormatChoice(int index) {
  if (FUsage == shared::iuCaption) return;
  const int first = shared::FirstFormat(FDataType);
  const int last = shared::LastFormat(FDataType);
  const long wanted = static_cast<long>(first) + index;
  // E.g. first 2, last 5 and index 7 give 9, clamped to format 5; a negative index gives the first
  // format.
  const auto format = static_cast<TItemFormat>(std::clamp<long>(wanted, first, last));
  if (format == FFormat) return;
  SetFormat(format);
}

// ---- Change flow ---------------------------------------------------------------------------

void TDataItem::SettingsChanged() {
  // The flag stays set while ProcessChange returns early, so it is reported by the next
  // ProcessChange that passes its checks; CommitUndo runs after Changed.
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
  // Nothing is processed without samples, during re-entry or inside an update, and in each of
  // these cases the change flags are kept.
  if (FSamples.empty() || FChangeGuard || !NotUpdating()) return;
  // The guard holds FChangeGuard for the rest of the call, so a change raised by ResolveSymbol or
  // the bound steps returns at the check above instead of recursing.
  const TFlagGuard guard(FChangeGuard);
  bool clamped = false;
  bool minMaxChanged = false;
  if (FSettingsChangedFlag) {
    FDataReceived = false;
    ResolveSymbol();
    // A parameter's first sample is clamped into the bounds; any other usage widens the bounds
    // instead, and its pending read request is dropped.
    if (FUsage == shared::iuParam) {
      clamped = CheckMinMax(FSamples[0], -1);
    } else {
      minMaxChanged = WidenMinMax();
      FReadRequested = false;
    }
  }
  // The flags are copied and cleared before the hook runs, so a change raised from the hook starts
  // from clean flags.
  const bool settingsChanged = FSettingsChangedFlag;
  const bool displayChanged = FDisplayChangedFlag;
  FSettingsChangedFlag = false;
  FDisplayChangedFlag = false;
  // A clamped parameter is reported as a value change, and then the settings and display flags are
  // not passed to the hook.
  if (clamped) {
    DoValueChange(true, minMaxChanged);
  } else if (FChangeHook) {
    FChangeHook(*this, settingsChanged, displayChanged, false, false);
  }
}

void TDataItem::DoValueChange(bool valueChanged, bool minMaxChanged) {
  // Inside an update neither the hook nor FOnValueChange is called; FOnValueChange runs only for a
  // value change.
  if (!NotUpdating()) return;
  if (FChangeHook) FChangeHook(*this, false, false, valueChanged, minMaxChanged);
  if (valueChanged && FOnValueChange) FOnValueChange(*this);
}

void TDataItem::CaptureUndo() {
  // Only an item in a list captures undo text; a standalone item records nothing.
  if (FOwningList != nullptr) FUndoText = FOwningList->CaptureItemUndo(*this);
}

void TDataItem::CommitUndo() {
  if (!FUndoText.empty() && FOwningList != nullptr) {
    // The text is taken out and cleared before RecordItemChange runs, so each captured text is
    // recorded at most once.
    const std::string oldText = std::move(FUndoText);
    FUndoText.clear();
    FOwningList->RecordItemChange(*this, oldText);
  }
  FUndoText.clear();
}

}  // namespace surpio::runtime
