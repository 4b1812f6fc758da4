// Pages' items in the main window: registered per page, updates routed to the
// page that holds the item, given back when the page goes.

#include <gtest/gtest.h>

#include <QPointer>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/binding/data_item_list.h"
#include "desktop/pages/page_frame.h"
#include "desktop/pages/page_item_map.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk::test {
namespace {

// A page with some items (three unless told) that notes every update it is
// asked about.
class TProbePage final : public TPageFrame {
 public:
  TProbePage(TMainForm& form, std::string name, std::vector<std::string>& asked, int items = 3)
      : TPageFrame(form, &form), FName(std::move(name)), FAsked(asked), FForm(form) {
    for (int i = 0; i < items; ++i) {
      const std::string title = FName + std::to_string(i);
      Items.push_back(AddItem(title, "../src/probe.c@x." + title, 1, 1, 0, 1, 1, 4));
    }
  }
  bool ItemUpdated(const void* handle) override {
    FAsked.push_back(FName + (FForm.InItemUpdate() ? "" : " outside update"));
    for (TPageItem* item : Items)
      if (IsItem(item, handle)) return true;
    return false;
  }
  std::vector<TPageItem*> Items;

 private:
  std::string FName;
  std::vector<std::string>& FAsked;
  TMainForm& FForm;
};

using PageItems = TRunningForm;

TEST_F(PageItems, UpdateGoesOnlyToThePageHoldingTheItem) {
  std::vector<std::string> asked;
  const std::int32_t before = Form->MainItemList()->Count();
  auto* first = new TProbePage(*Form, "P", asked);
  auto* second = new TProbePage(*Form, "Q", asked);
  Form->Pages().Outputs[0] = first;
  Form->Pages().Outputs[1] = second;
  ASSERT_EQ(Form->MainItemList()->Count(), before + 6);

  Form->EventItemUpdate(const_cast<void*>(second->Items[2]->Handle()));
  Form->EventItemUpdate(const_cast<void*>(first->Items[0]->Handle()));
  EXPECT_EQ(asked, (std::vector<std::string>{"Q", "P"}));

  // The page goes: its items leave the main list, the other page's stay routed.
  Form->Pages().Remove(first);
  delete first;
  EXPECT_EQ(Form->MainItemList()->Count(), before + 3);
  asked.clear();
  Form->EventItemUpdate(const_cast<void*>(second->Items[1]->Handle()));
  EXPECT_EQ(asked, (std::vector<std::string>{"Q"}));
}

// A benchmark, run by hand: --gtest_also_run_disabled_tests.
TEST_F(PageItems, DISABLED_Routes1272UpdatesToTheirPages) {
  std::vector<std::string> asked;
  std::vector<const void*> handles;
  for (int slot = 0; slot < 12; ++slot) {
    auto* page = new TProbePage(*Form, "R" + std::to_string(slot) + "_", asked, 106);
    Form->Pages().Outputs[slot] = page;
    for (TPageItem* item : page->Items) handles.push_back(item->Handle());
  }
  ASSERT_EQ(handles.size(), 1272u);
  const auto start = std::chrono::steady_clock::now();
  for (const void* handle : handles) Form->EventItemUpdate(const_cast<void*>(handle));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(asked.size(), 1272u);
  std::printf("1272 updates routed in %.3f ms\n",
              std::chrono::duration<double, std::milli>(took).count());
}

TEST_F(PageItems, WindowGivesPagesBackBeforeItsItemsGo) {
  std::vector<std::string> asked;
  QPointer<TProbePage> page = new TProbePage(*Form, "P", asked);
  Form->Pages().Inputs[0] = page;
  Form.reset();  // ASan reports a page that outlived the item list
  EXPECT_TRUE(page.isNull());
}

}  // namespace
}  // namespace surpio::desk::test
