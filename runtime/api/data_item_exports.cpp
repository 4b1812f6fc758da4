// The QVDataItem family: one data item's settings, values, flags and
// operations, forwarded to the item with the interface's code tables.

#include <cstdint>
#include <string>

#include "runtime/api/export_helpers.h"
#include "runtime/api/qv_data_item.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/qv_api/qv_exports.h"

using namespace surpio::runtime;
using surpio::shared::qv::BooleanFromCode;
using surpio::shared::qv::BooleanToCode;

namespace {

// Unlike the profile family there is no fallback here. DataItemOf resolves the handle straight to
// its TDataItemEx, and the getter's value goes to ExportGet unchanged.
template <class T, class Fn>
bool Get(void* handle, T* out, Fn&& get) noexcept {
  return ExportGet(handle, out, DataItemOf, std::forward<Fn>(get));
}

template <class Fn>
bool Set(void* handle, Fn&& set) noexcept {
  // This path also serves the operations that carry no value, such as ForceUpdate, since they too
  // only need the resolved item.
  return ExportSet(handle, DataItemOf, std::forward<Fn>(set));
}

template <class Fn>
bool Text(void* handle, TKeptText& kept, char* buffer, std::int32_t* length, Fn&& get) noexcept {
  // Text getters hand their own kept text and the caller's buffer and length to ExportText, which
  // answers with the string the getter returns.
  return ExportText(handle, kept, buffer, length, DataItemOf, std::forward<Fn>(get));
}

}  // namespace

// ---- Life and operations -------------------------------------------------------------

bool QVDataItemCreate(void** item) noexcept {
  // A default-built TQVDataItem wrapper becomes the handle that ExportCreate writes to *item.
  return ExportCreate(item, [] { return std::make_unique<TQVDataItem>(); });
}

// The type argument names the kind of object that ExportDestroy expects behind the handle.
bool QVDataItemDestroy(void* item) noexcept { return ExportDestroy<TQVDataItem>(item); }

bool QVDataItemIQVDataItemForceUpdate(void* item) noexcept {
  // Operations run through Set because they return nothing. Only the export's own success flag
  // comes back to the caller.
  return Set(item, [](TDataItemEx& i) { i.ForceUpdate(); });
}

bool QVDataItemIQVDataItemResetDataReceived(void* item) noexcept {
  return Set(item, [](TDataItemEx& i) { i.ResetDataReceived(); });
}

bool QVDataItemIQVDataItemTriggerRead(void* item, int32_t flag) noexcept {
  // flag is a boolean code, and BooleanFromCode turns it into the bool that TriggerRead takes.
  return Set(item, [&](TDataItemEx& i) { i.TriggerRead(BooleanFromCode(flag)); });
}

// ---- Address -------------------------------------------------------------------------

bool QVDataItemGetIQVDataItemAddressValue(void* item, int32_t* address) noexcept {
  // The address crosses the interface as a signed 32-bit number and is cast to int32_t on the way
  // out.
  return Get(item, address,
             [](TDataItemEx& i) { return static_cast<int32_t>(i.GetAddressValue()); });
}

bool QVDataItemSetIQVDataItemAddressValue(void* item, int32_t address) noexcept {
  // The setter casts back to uint32_t, so all 32 bits survive the round trip. For example, setting
  // -1 passes 4294967295 to SetAddressValue.
  return Set(item, [&](TDataItemEx& i) { i.SetAddressValue(static_cast<uint32_t>(address)); });
}

bool QVDataItemGetIQVDataItemAddressBitPos(void* item, int32_t* bitPos) noexcept {
  // Bit position and bit width reach the item as given. This file applies no range to them.
  return Get(item, bitPos, [](TDataItemEx& i) { return i.GetAddressBitPos(); });
}

bool QVDataItemSetIQVDataItemAddressBitPos(void* item, int32_t bitPos) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetAddressBitPos(bitPos); });
}

bool QVDataItemGetIQVDataItemAddressBitWidth(void* item, int32_t* bitWidth) noexcept {
  return Get(item, bitWidth, [](TDataItemEx& i) { return i.GetAddressBitWidth(); });
}

bool QVDataItemSetIQVDataItemAddressBitWidth(void* item, int32_t bitWidth) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetAddressBitWidth(bitWidth); });
}

// ---- Texts ---------------------------------------------------------------------------

bool QVDataItemGetIQVDataItemAllValuesAsText(void* item, char* buffer, int32_t* length) noexcept {
  // Each text getter has its own static kept text. It is shared by every item handle and every
  // call of that export, not held per item.
  static TKeptText kept;
  return Text(item, kept, buffer, length, [](TDataItemEx& i) { return i.GetAllValuesAsText(); });
}

bool QVDataItemSetIQVDataItemAllValuesAsText(void* item, const char* text) noexcept {
  // TextIn converts the caller's string first, and the item then takes all its values from that
  // one text.
  return Set(item, [&](TDataItemEx& i) { i.SetAllValuesAsText(TextIn(text)); });
}

bool QVDataItemGetIQVDataItemCompileUnit(void* item, char* buffer, int32_t* length) noexcept {
  static TKeptText kept;
  return Text(item, kept, buffer, length, [](TDataItemEx& i) { return i.GetCompileUnit(); });
}

bool QVDataItemSetIQVDataItemCompileUnit(void* item, const char* compileUnit) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetCompileUnit(TextIn(compileUnit)); });
}

bool QVDataItemGetIQVDataItemFullSymbol(void* item, char* buffer, int32_t* length) noexcept {
  static TKeptText kept;
  return Text(item, kept, buffer, length, [](TDataItemEx& i) { return i.GetFullSymbol(); });
}

bool QVDataItemSetIQVDataItemFullSymbol(void* item, const char* fullSymbol) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetFullSymbol(TextIn(fullSymbol)); });
}

bool QVDataItemGetIQVDataItemSymbol(void* item, char* buffer, int32_t* length) noexcept {
  static TKeptText kept;
  return Text(item, kept, buffer, length, [](TDataItemEx& i) { return i.GetSymbol(); });
}

bool QVDataItemSetIQVDataItemSymbol(void* item, const char* symbol) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetSymbol(TextIn(symbol)); });
}

bool QVDataItemGetIQVDataItemTitle(void* item, char* buffer, int32_t* length) noexcept {
  static TKeptText kept;
  return Text(item, kept, buffer, length, [](TDataItemEx& i) { return i.GetTitle(); });
}

bool QVDataItemSetIQVDataItemTitle(void* item, const char* title) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetTitle(TextIn(title)); });
}

bool QVDataItemGetIQVDataItemUnits(void* item, char* buffer, int32_t* length) noexcept {
  static TKeptText kept;
  return Text(item, kept, buffer, length, [](TDataItemEx& i) { return i.GetUnits(); });
}

bool QVDataItemSetIQVDataItemUnits(void* item, const char* units) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetUnits(TextIn(units)); });
}

// ---- Settings ------------------------------------------------------------------------

bool QVDataItemGetIQVDataItemCount(void* item, int32_t* count) noexcept {
  // The count is forwarded unchanged in both directions. Any limit on it belongs to the item.
  return Get(item, count, [](TDataItemEx& i) { return i.GetCount(); });
}

bool QVDataItemSetIQVDataItemCount(void* item, int32_t count) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetCount(count); });
}

bool QVDataItemGetIQVDataItemDataReceived(void* item, int32_t* received) noexcept {
  // Data received is read-only in this family: there is a getter but no setter. ResetDataReceived
  // is the only other export here that touches it.
  return Get(item, received, [](TDataItemEx& i) { return BooleanToCode(i.GetDataReceived()); });
}

bool QVDataItemGetIQVDataItemDataType(void* item, int32_t* dataType) noexcept {
  // Data type, format and usage are translated through the interface's code tables both ways, so
  // the numbers are the table's codes rather than the enums' own values.
  return Get(item, dataType,
             [](TDataItemEx& i) { return surpio::shared::qv::DataTypeToCode(i.GetDataType()); });
}

bool QVDataItemSetIQVDataItemDataType(void* item, int32_t dataType) noexcept {
  return Set(
      item, [&](TDataItemEx& i) { i.SetDataType(surpio::shared::qv::DataTypeFromCode(dataType)); });
}

bool QVDataItemGetIQVDataItemDigits(void* item, int32_t* digits) noexcept {
  return Get(item, digits, [](TDataItemEx& i) { return i.GetDigits(); });
}

bool QVDataItemSetIQVDataItemDigits(void* item, int32_t digits) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetDigits(digits); });
}

bool QVDataItemGetIQVDataItemFormat(void* item, int32_t* format) noexcept {
  return Get(item, format,
             [](TDataItemEx& i) { return surpio::shared::qv::FormatToCode(i.GetFormat()); });
}

bool QVDataItemSetIQVDataItemFormat(void* item, int32_t format) noexcept {
  return Set(item,
             [&](TDataItemEx& i) { i.SetFormat(surpio::shared::qv::FormatFromCode(format)); });
}

bool QVDataItemGetIQVDataItemMaximum(void* item, double* maximum) noexcept {
  // Maximum and minimum each have a double export and an int64_t export. Both go straight to the
  // item's own accessors; this file does no conversion between the two forms.
  return Get(item, maximum, [](TDataItemEx& i) { return i.GetMaximum(); });
}

bool QVDataItemSetIQVDataItemMaximum(void* item, double maximum) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetMaximum(maximum); });
}

bool QVDataItemGetIQVDataItemMaximumAsInt(void* item, int64_t* maximum) noexcept {
  return Get(item, maximum, [](TDataItemEx& i) { return i.GetMaximumAsInt(); });
}

bool QVDataItemSetIQVDataItemMaximumAsInt(void* item, int64_t maximum) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetMaximumAsInt(maximum); });
}

bool QVDataItemGetIQVDataItemMinimum(void* item, double* minimum) noexcept {
  return Get(item, minimum, [](TDataItemEx& i) { return i.GetMinimum(); });
}

bool QVDataItemSetIQVDataItemMinimum(void* item, double minimum) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetMinimum(minimum); });
}

bool QVDataItemGetIQVDataItemMinimumAsInt(void* item, int64_t* minimum) noexcept {
  return Get(item, minimum, [](TDataItemEx& i) { return i.GetMinimumAsInt(); });
}

bool QVDataItemSetIQVDataItemMinimumAsInt(void* item, int64_t minimum) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetMinimumAsInt(minimum); });
}

bool QVDataItemGetIQVDataItemMinMaxCheck(void* item, int32_t* check) noexcept {
  // The range-check switch crosses as a boolean code, like the other flags.
  return Get(item, check, [](TDataItemEx& i) { return BooleanToCode(i.GetMinMaxCheck()); });
}

bool QVDataItemSetIQVDataItemMinMaxCheck(void* item, int32_t check) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetMinMaxCheck(BooleanFromCode(check)); });
}

bool QVDataItemGetIQVDataItemModified(void* item, int32_t* modified) noexcept {
  // The interface's Modified reads GetValueModified. It has no setter here.
  return Get(item, modified, [](TDataItemEx& i) { return BooleanToCode(i.GetValueModified()); });
}

bool QVDataItemGetIQVDataItemMultiplier(void* item, double* multiplier) noexcept {
  // Multiplier and offset pass as doubles, unchanged in either direction.
  return Get(item, multiplier, [](TDataItemEx& i) { return i.GetMultiplier(); });
}

bool QVDataItemSetIQVDataItemMultiplier(void* item, double multiplier) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetMultiplier(multiplier); });
}

bool QVDataItemGetIQVDataItemOffset(void* item, double* offset) noexcept {
  return Get(item, offset, [](TDataItemEx& i) { return i.GetOffset(); });
}

bool QVDataItemSetIQVDataItemOffset(void* item, double offset) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetOffset(offset); });
}

bool QVDataItemGetIQVDataItemSymbolExists(void* item, int32_t* exists) noexcept {
  // Symbol existence is read-only in this family and comes back as a boolean code.
  return Get(item, exists, [](TDataItemEx& i) { return BooleanToCode(i.GetSymbolExists()); });
}

bool QVDataItemGetIQVDataItemUsage(void* item, int32_t* usage) noexcept {
  return Get(item, usage,
             [](TDataItemEx& i) { return surpio::shared::qv::UsageToCode(i.GetUsage()); });
}

bool QVDataItemSetIQVDataItemUsage(void* item, int32_t usage) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetUsage(surpio::shared::qv::UsageFromCode(usage)); });
}

bool QVDataItemGetIQVDataItemWriteDelayMS(void* item, int32_t* delayMs) noexcept {
  // The write delay is forwarded as the int32_t given, with no unit conversion here.
  return Get(item, delayMs, [](TDataItemEx& i) { return i.GetWriteDelayMS(); });
}

bool QVDataItemSetIQVDataItemWriteDelayMS(void* item, int32_t delayMs) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetWriteDelayMS(delayMs); });
}

// ---- Values --------------------------------------------------------------------------

bool QVDataItemGetIQVDataItemValue(void* item, double* value) noexcept {
  // The value getters and setters come in double, int64_t and text forms. Each form calls its own
  // item accessor, so any conversion between them is done by the item.
  return Get(item, value, [](TDataItemEx& i) { return i.GetValue(); });
}

bool QVDataItemSetIQVDataItemValue(void* item, double value) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValue(value); });
}

bool QVDataItemGetIQVDataItemValueAsInt(void* item, int64_t* value) noexcept {
  return Get(item, value, [](TDataItemEx& i) { return i.GetValueAsInt(); });
}

bool QVDataItemSetIQVDataItemValueAsInt(void* item, int64_t value) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValueAsInt(value); });
}

bool QVDataItemGetIQVDataItemValueAsText(void* item, char* buffer, int32_t* length) noexcept {
  static TKeptText kept;
  return Text(item, kept, buffer, length, [](TDataItemEx& i) { return i.GetValueAsText(); });
}

bool QVDataItemSetIQVDataItemValueAsText(void* item, const char* text) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValueAsText(TextIn(text)); });
}

bool QVDataItemGetIQVDataItemValues(void* item, int32_t index, double* value) noexcept {
  // index is captured by reference for use inside the lambda and goes to GetValues as given. Range
  // handling belongs to the item, since this file checks none.
  return Get(item, value, [&](TDataItemEx& i) { return i.GetValues(index); });
}

bool QVDataItemSetIQVDataItemValues(void* item, int32_t index, double value) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValues(index, value); });
}

bool QVDataItemGetIQVDataItemValuesAsInt(void* item, int32_t index, int64_t* value) noexcept {
  return Get(item, value, [&](TDataItemEx& i) { return i.GetValuesAsInt(index); });
}

bool QVDataItemSetIQVDataItemValuesAsInt(void* item, int32_t index, int64_t value) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValuesAsInt(index, value); });
}

bool QVDataItemGetIQVDataItemValuesAsText(void* item, int32_t index, char* buffer,
                                          int32_t* length) noexcept {
  static TKeptText kept;
  // One static kept text serves this export for every item and every index, not one text per
  // index.
  return Text(item, kept, buffer, length, [&](TDataItemEx& i) { return i.GetValuesAsText(index); });
}

bool QVDataItemSetIQVDataItemValuesAsText(void* item, int32_t index, const char* text) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValuesAsText(index, TextIn(text)); });
}

// ---- Values to write -----------------------------------------------------------------

bool QVDataItemSetIQVDataItemValueToWrite(void* item, double value) noexcept {
  // Values to write are set-only in this family. No export here reads them back.
  return Set(item, [&](TDataItemEx& i) { i.SetValueToWrite(value); });
}

bool QVDataItemSetIQVDataItemValueToWriteAsInt(void* item, int64_t value) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValueToWriteAsInt(value); });
}

bool QVDataItemSetIQVDataItemValuesToWrite(void* item, int32_t index, double value) noexcept {
  // The indexed forms pass index and value together to the item, again with no range check in this
  // file.
  return Set(item, [&](TDataItemEx& i) { i.SetValuesToWrite(index, value); });
}

bool QVDataItemSetIQVDataItemValuesToWriteAsInt(void* item, int32_t index, int64_t value) noexcept {
  return Set(item, [&](TDataItemEx& i) { i.SetValuesToWriteAsInt(index, value); });
}
