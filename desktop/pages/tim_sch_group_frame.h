#pragma once
// TFrmTimSchGroup: the time-schedules page of one output (slot 0 to 11):
// its title, add and remove buttons and two schedule rows, as many shown as
// the output's schedule count says. The rows follow the output's function
// as the output page shows it first after creation and after each read
// start. GUI thread only.

#include <array>
#include <cstdint>
#include <functional>

#include "desktop/pages/page_frame.h"

class QLabel;
class QPushButton;

namespace surpio::desk {

class TFrmTimSch;
class TQVProject;

class TFrmTimSchGroup final : public TPageFrame {
 public:
  // host outlives the page.
  explicit TFrmTimSchGroup(TPageHost& host, QWidget* parent = nullptr);
  ~TFrmTimSchGroup() override;

  // ---- Page protocol ----
  void Init(std::int32_t index) override;
  void UpdateCaptions() override;
  void SetDefaults() override;
  void ForceUpdate() override;
  void PrepareRead() override;
  bool ItemUpdated(const void* handle) override;
  void Refresh() override;
  void StoreToItems() override;
  TTimSch* GetTimSch(std::int32_t i) override;

  // The output page's schedule count item (not owned); null until set.
  void SetCountItem(TPageItem* item) noexcept { FCountItem = item; }
  [[nodiscard]] TPageItem* CountItem() const noexcept { return FCountItem; }
  void SetProject(TQVProject* project) noexcept { FProject = project; }
  // Called after the shown rows changed the page's height (the window lays
  // its schedule pages out again).
  void SetOnHeightChanged(std::function<void()> handler) { FOnHeightChanged = std::move(handler); }

  // Listener of the output page's function event.
  void OutputFunctionChanged(std::int32_t function);
  void BUAddClick();
  void BURemoveClick();

  [[nodiscard]] std::int32_t Index() const noexcept { return FIndex; }
  [[nodiscard]] std::int32_t Function() const noexcept { return FFunction; }
  [[nodiscard]] TFrmTimSch* Row(int i) const { return FRows.at(i); }

  QLabel* LBOutputName;
  QPushButton* BUAdd;
  QPushButton* BURemove;

 private:
  [[nodiscard]] std::int64_t Count() const;
  void ShowRows();

  std::int32_t FIndex = -1;
  std::array<TFrmTimSch*, 2> FRows{};
  TPageItem* FCountItem = nullptr;
  TQVProject* FProject = nullptr;
  std::int32_t FFunction = 0;
  bool FAcceptFunction = true;
  std::function<void()> FOnHeightChanged;
};

}  // namespace surpio::desk
