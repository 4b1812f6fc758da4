/*
 * Maps each TQVDataItem method onto one runtime export, always passing the item handle first.
 * Setters and commands use Call, numeric getters use CallGet with the result type named, and text
 * getters use CallText, which returns a std::string. String arguments are passed as c_str pointers
 * that are valid only for the duration of the call.
 */
#include "desktop/binding/qv_data_item.h"

namespace surpio::desk {

using detail::Call;
using detail::CallGet;
using detail::CallText;
using enum TExportId;

// Takes no argument beyond the handle; any effect on the item happens inside the runtime.
void TQVDataItem::ForceUpdate() { Call<QVDataItemIQVDataItemForceUpdate>(Handle()); }

void TQVDataItem::TriggerRead(std::int32_t flag) {
  Call<QVDataItemIQVDataItemTriggerRead>(Handle(), flag);
}

std::int32_t TQVDataItem::GetAddressValue() {
  return CallGet<QVDataItemGetIQVDataItemAddressValue, std::int32_t>(Handle());
}

// Gives all elements as one text; SetAllValuesAsText below sends text in the same form back.
std::string TQVDataItem::GetAllValuesAsText() {
  return CallText<QVDataItemGetIQVDataItemAllValuesAsText>(Handle());
}

void TQVDataItem::SetAllValuesAsText(const std::string& text) {
  // The pointer comes from text, so the runtime must not keep it past this call.
  Call<QVDataItemSetIQVDataItemAllValuesAsText>(Handle(), text.c_str());
}

std::int32_t TQVDataItem::GetCount() {
  return CallGet<QVDataItemGetIQVDataItemCount, std::int32_t>(Handle());
}

std::int32_t TQVDataItem::GetDataReceived() {
  return CallGet<QVDataItemGetIQVDataItemDataReceived, std::int32_t>(Handle());
}

// AddDataItem calls this after SetDataType and before SetFullSymbol.
void TQVDataItem::SetCount(std::int32_t count) {
  Call<QVDataItemSetIQVDataItemCount>(Handle(), count);
}

std::int32_t TQVDataItem::GetDataType() {
  return CallGet<QVDataItemGetIQVDataItemDataType, std::int32_t>(Handle());
}

void TQVDataItem::SetDataType(std::int32_t dataType) {
  Call<QVDataItemSetIQVDataItemDataType>(Handle(), dataType);
}

void TQVDataItem::SetDigits(std::int32_t digits) {
  Call<QVDataItemSetIQVDataItemDigits>(Handle(), digits);
}

std::int32_t TQVDataItem::GetFormat() {
  return CallGet<QVDataItemGetIQVDataItemFormat, std::int32_t>(Handle());
}

void TQVDataItem::SetFormat(std::int32_t format) {
  Call<QVDataItemSetIQVDataItemFormat>(Handle(), format);
}

void TQVDataItem::SetFullSymbol(const std::string& fullSymbol) {
  Call<QVDataItemSetIQVDataItemFullSymbol>(Handle(), fullSymbol.c_str());
}

void TQVDataItem::SetMinMaxCheck(std::int32_t check) {
  Call<QVDataItemSetIQVDataItemMinMaxCheck>(Handle(), check);
}

void TQVDataItem::SetMultiplier(double multiplier) {
  Call<QVDataItemSetIQVDataItemMultiplier>(Handle(), multiplier);
}

std::string TQVDataItem::GetTitle() { return CallText<QVDataItemGetIQVDataItemTitle>(Handle()); }

void TQVDataItem::SetTitle(const std::string& title) {
  Call<QVDataItemSetIQVDataItemTitle>(Handle(), title.c_str());
}

void TQVDataItem::SetUsage(std::int32_t usage) {
  Call<QVDataItemSetIQVDataItemUsage>(Handle(), usage);
}

// Value getters come in double, 64-bit integer and text forms of the same item value, each its own
// export.
double TQVDataItem::GetValue() { return CallGet<QVDataItemGetIQVDataItemValue, double>(Handle()); }

void TQVDataItem::SetValue(double value) { Call<QVDataItemSetIQVDataItemValue>(Handle(), value); }

std::int64_t TQVDataItem::GetValueAsInt() {
  return CallGet<QVDataItemGetIQVDataItemValueAsInt, std::int64_t>(Handle());
}

void TQVDataItem::SetValueAsInt(std::int64_t value) {
  Call<QVDataItemSetIQVDataItemValueAsInt>(Handle(), value);
}

std::string TQVDataItem::GetValueAsText() {
  return CallText<QVDataItemGetIQVDataItemValueAsText>(Handle());
}

void TQVDataItem::SetValueAsText(const std::string& text) {
  Call<QVDataItemSetIQVDataItemValueAsText>(Handle(), text.c_str());
}

// Indexed getters pass the index after the handle; the runtime checks its range.
double TQVDataItem::GetValues(std::int32_t index) {
  return CallGet<QVDataItemGetIQVDataItemValues, double>(Handle(), index);
}

std::int64_t TQVDataItem::GetValuesAsInt(std::int32_t index) {
  return CallGet<QVDataItemGetIQVDataItemValuesAsInt, std::int64_t>(Handle(), index);
}

// The index comes before the value, matching the order of the export's arguments.
void TQVDataItem::SetValuesAsInt(std::int32_t index, std::int64_t value) {
  Call<QVDataItemSetIQVDataItemValuesAsInt>(Handle(), index, value);
}

std::string TQVDataItem::GetValuesAsText(std::int32_t index) {
  return CallText<QVDataItemGetIQVDataItemValuesAsText>(Handle(), index);
}

// A separate export from SetValueAsInt.
void TQVDataItem::SetValueToWriteAsInt(std::int64_t value) {
  Call<QVDataItemSetIQVDataItemValueToWriteAsInt>(Handle(), value);
}

void TQVDataItem::SetWriteDelayMS(std::int32_t delayMs) {
  Call<QVDataItemSetIQVDataItemWriteDelayMS>(Handle(), delayMs);
}

}  // namespace surpio::desk
