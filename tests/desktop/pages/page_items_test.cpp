// Pages' items in the main window: registered per page, updates routed to the
// page that holds the item, given back when the page goes.

#include <gtest/gtest.h>

#include <QPointer>
#include <string>
#include <vector>

#include "desktop/binding/data_item_list.h"
#include "desktop/pages/page_frame.h"
#include "desktop/pages/page_item_map.h"
#include "tests/desktop/shell/shell_fixture.h"

namespace surpio::desk::test {
namespace {

// A page with three items that notes every update it is asked about.
class TProbePage final : public TPageFrame {
 public:
  TProbePage(TMainForm& form, std::string name, std::vector<std::string>& asked)
      : TPageFrame(form, &form), FName(std::move(name)), FAsked(asked), FForm(form) {
    for (const char* suffix : {"A", "B", "C"})
      Items.push_back(
          AddItem(FName + suffix, "../src/probe.c@x." + FName + suffix, 1, 1, 0, 1, 1, 4));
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

TEST_F(PageItems, WindowGivesPagesBackBeforeItsItemsGo) {
  std::vector<std::string> asked;
  QPointer<TProbePage> page = new TProbePage(*Form, "P", asked);
  Form->Pages().Inputs[0] = page;
  Form.reset();  // ASan reports a page that outlived the item list
  EXPECT_TRUE(page.isNull());
}

}  // namespace
}  // namespace surpio::desk::test
