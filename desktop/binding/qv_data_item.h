#pragma once
// TQVDataItem: the desktop's wrapper of one runtime data item (a device
// variable). Codes of data type, format and usage are those of
// shared/qv_api/qv_codes.h; element indexes are zero-based.

#include <cstdint>
#include <string>

#include "desktop/binding/runtime_call.h"

namespace surpio::desk {

class TQVDataItem {
 public:
  // Wraps an item handle (not null), such as TQVDataItemList::AddItem's.
  explicit TQVDataItem(void* handle) : FHandle(handle) {}
  // A new item of no list.
  explicit TQVDataItem(TNewRuntimeObject) : FHandle(kNewRuntimeObject) {}

  [[nodiscard]] void* Handle() const noexcept { return FHandle.Get(); }

  void ForceUpdate();
  void TriggerRead(std::int32_t flag);
  [[nodiscard]] std::int32_t GetAddressValue();
  [[nodiscard]] std::string GetAllValuesAsText();
  void SetAllValuesAsText(const std::string& text);
  [[nodiscard]] std::int32_t GetCount();
  // 1 once the device's value arrived (since the last reset of the flag).
  [[nodiscard]] std::int32_t GetDataReceived();
  void SetCount(std::int32_t count);
  [[nodiscard]] std::int32_t GetDataType();
  void SetDataType(std::int32_t dataType);
  void SetDigits(std::int32_t digits);
  [[nodiscard]] std::int32_t GetFormat();
  void SetFormat(std::int32_t format);
  void SetFullSymbol(const std::string& fullSymbol);
  void SetMinMaxCheck(std::int32_t check);
  void SetMultiplier(double multiplier);
  [[nodiscard]] std::string GetTitle();
  void SetTitle(const std::string& title);
  void SetUsage(std::int32_t usage);
  [[nodiscard]] double GetValue();
  void SetValue(double value);
  [[nodiscard]] std::int64_t GetValueAsInt();
  void SetValueAsInt(std::int64_t value);
  [[nodiscard]] std::string GetValueAsText();
  void SetValueAsText(const std::string& text);
  [[nodiscard]] double GetValues(std::int32_t index);
  [[nodiscard]] std::int64_t GetValuesAsInt(std::int32_t index);
  void SetValuesAsInt(std::int32_t index, std::int64_t value);
  [[nodiscard]] std::string GetValuesAsText(std::int32_t index);
  void SetValueToWriteAsInt(std::int64_t value);
  void SetWriteDelayMS(std::int32_t delayMs);

 private:
  detail::TOwnedHandle<TExportId::QVDataItemCreate, TExportId::QVDataItemDestroy> FHandle;
};

}  // namespace surpio::desk
