#pragma once
// TQVPageItem: the page item seam served by a runtime item wrapper (which
// outlives it: the main item list owns the wrapper, TPageItemMap this).
// GUI thread only.

#include "desktop/pages/page_item.h"

namespace surpio::desk {

class TQVDataItem;

class TQVPageItem final : public TPageItem {
 public:
  explicit TQVPageItem(TQVDataItem& item) : FItem(item) {}

  [[nodiscard]] TQVDataItem& Wrapped() const noexcept { return FItem; }

  [[nodiscard]] const void* Handle() const noexcept override;
  [[nodiscard]] std::int64_t GetValueAsInt() override;
  void SetValueAsInt(std::int64_t value) override;
  [[nodiscard]] std::string GetValueAsText() override;
  [[nodiscard]] std::int64_t GetValuesAsInt(std::int32_t index) override;
  void SetValuesAsInt(std::int32_t index, std::int64_t value) override;
  [[nodiscard]] std::string GetAllValuesAsText() override;
  void SetAllValuesAsText(const std::string& text) override;
  void SetValueToWriteAsInt(std::int64_t value) override;
  void ForceUpdate() override;
  void TriggerRead() override;
  void SetUsage(std::int32_t usage) override;

 private:
  TQVDataItem& FItem;
};

}  // namespace surpio::desk
