#pragma once
// TQVStatOwnList: the statistics page's own list served by a runtime item
// list of the window's project, read only when asked. GUI thread only.

#include <memory>
#include <vector>

#include "desktop/stats/stat_host.h"

namespace surpio::desk {

class TQVPageItem;
class TQVProject;

class TQVStatOwnList final : public TStatOwnList {
 public:
  explicit TQVStatOwnList(TQVProject& project);
  ~TQVStatOwnList() override;

  TPageItem* AddItem(const std::string& title, const std::string& symbol, std::int32_t usage,
                     std::int32_t digits, std::int32_t format, double multiplier,
                     std::int32_t count, std::int32_t dataType) override;
  [[nodiscard]] bool DataReceived() override;
  void ResetDataReceived() override;
  void TriggerRead() override;
  void TriggerWrite() override;
  void ForceUpdate() override;
  [[nodiscard]] TDataItemList* Items() override { return FList.get(); }

 private:
  std::unique_ptr<TDataItemList> FList;
  std::vector<std::unique_ptr<TQVPageItem>> FItems;
};

}  // namespace surpio::desk
