/*
 * Implements the page item seam by forwarding each call unchanged to the referenced TQVDataItem,
 * which this adapter neither owns nor frees; only TriggerRead adds an argument.
 */
#include "desktop/pages/qv_page_item.h"

#include "desktop/binding/qv_data_item.h"

namespace surpio::desk {

// The handle comes from the wrapper, so TPageItemMap keys and the handles in runtime updates are
// the same value.
const void* TQVPageItem::Handle() const noexcept { return FItem.Handle(); }
std::int64_t TQVPageItem::GetValueAsInt() { return FItem.GetValueAsInt(); }
void TQVPageItem::SetValueAsInt(std::int64_t value) { FItem.SetValueAsInt(value); }
std::string TQVPageItem::GetValueAsText() { return FItem.GetValueAsText(); }
std::int64_t TQVPageItem::GetValuesAsInt(std::int32_t index) { return FItem.GetValuesAsInt(index); }
void TQVPageItem::SetValuesAsInt(std::int32_t index, std::int64_t value) {
  FItem.SetValuesAsInt(index, value);
}
std::string TQVPageItem::GetAllValuesAsText() { return FItem.GetAllValuesAsText(); }
void TQVPageItem::SetAllValuesAsText(const std::string& text) { FItem.SetAllValuesAsText(text); }
void TQVPageItem::SetValueToWriteAsInt(std::int64_t value) { FItem.SetValueToWriteAsInt(value); }
void TQVPageItem::ForceUpdate() { FItem.ForceUpdate(); }
// The runtime's flag 1: read with the next collection read.
void TQVPageItem::TriggerRead() { FItem.TriggerRead(1); }
// Usage passes through as given; nothing here checks for 0 or 1.
void TQVPageItem::SetUsage(std::int32_t usage) { FItem.SetUsage(usage); }

}  // namespace surpio::desk
