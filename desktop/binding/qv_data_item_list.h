#pragma once
// TQVDataItemList: the desktop's wrapper of one runtime data-item list.

#include <cstdint>

#include "desktop/binding/runtime_call.h"

namespace surpio::desk {

class TQVDataItemList {
 public:
  // Wraps a list handle (not null), such as TQVProject::AddDataItems's.
  explicit TQVDataItemList(void* handle) : FHandle(handle) {}
  // A new list of no project.
  explicit TQVDataItemList(TNewRuntimeObject) : FHandle(kNewRuntimeObject) {}

  [[nodiscard]] void* Handle() const noexcept { return FHandle.Get(); }

  // A new item of the list; the caller wraps the handle in a TQVDataItem.
  [[nodiscard]] void* AddItem();
  void ForceUpdate();
  void ResetDataReceived();
  void TriggerRead(std::int32_t flag);
  void TriggerWrite();
  [[nodiscard]] std::int32_t GetCount();
  [[nodiscard]] std::int32_t GetDataReceived();
  void SetReadMode(std::int32_t mode);

 private:
  detail::TOwnedHandle<TExportId::QVDataItemListCreate, TExportId::QVDataItemListDestroy> FHandle;
};

}  // namespace surpio::desk
