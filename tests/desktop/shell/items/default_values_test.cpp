// The default values through the device pages, and the action that asks
// before setting them.
#include "desktop/shell/items/default_values.h"

#include <gtest/gtest.h>

#include <QAction>
#include <memory>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/items/page_seam.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// Records which of its default routines ran.
class TDefaultsPage final : public TPageSeam {
 public:
  // Logs SetDefaults and ClearValues calls by page name into a log the caller owns.
  TDefaultsPage(std::string name, std::vector<std::string>& log)
      : FName(std::move(name)), FLog(log) {}
  void SetDefaults() override { FLog.push_back(FName + " defaults"); }
  void ClearValues() override { FLog.push_back(FName + " clear"); }

 private:
  std::string FName;
  std::vector<std::string>& FLog;
};

TEST(DefaultValues, AskEachPageInOrderAndSkipEmptySlots) {
  std::vector<std::string> log;
  std::vector<std::unique_ptr<TDefaultsPage>> kept;
  const auto page = [&](const char* name) {
    kept.push_back(std::make_unique<TDefaultsPage>(name, log));
    return kept.back().get();
  };
  // Slots are filled out of order to show that the call order comes from the slot layout, not from
  // assignment.
  TPageSlots pages;
  pages.Statistics = page("statistics");
  pages.Stations = page("stations");
  pages.Outputs[6] = page("output 6");
  pages.ScheduleGroups[0] = page("schedule 0");
  pages.Outputs[0] = page("output 0");
  pages.InputStat = page("input statistics");
  for (int i = 0; i < TPageSlots::kInputs; ++i) {
    pages.Inputs[i] = page(("input " + std::to_string(i)).c_str());
  }
  pages.OutputStatus[7] = page("status 7");
  pages.OutputStatus[0] = page("status 0");

  // Output-status pages are cleared first, then inputs get defaults and input statistics is
  // cleared. Each channel's output comes before its schedule group, then statistics before
  // stations. Empty slots, such as status 1 to 6, are skipped.
  SetDefaultValues(TMainItems{}, pages);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "status 0 clear", "status 7 clear", "input 0 defaults", "input 1 defaults",
                     "input 2 defaults", "input 3 defaults", "input statistics clear",
                     "output 0 defaults", "schedule 0 defaults", "output 6 defaults",
                     "statistics defaults", "stations defaults"}));
}

class SetDefaultsAction : public test::TRunningForm {};

TEST_F(SetDefaultsAction, AsksFirstAndSetsThemOnlyOnYes) {
  std::vector<std::string> log;
  TDefaultsPage output("output 0", log);
  Form->Pages().Outputs[0] = &output;
  TQVDataItem& offset = Form->Items().Get("PowerOffset");
  TQVDataItem& longitude = Form->Items().Get("Longitude");
  offset.SetValueAsInt(300);
  longitude.SetValueAsInt(-3);
  QAction* action = Form->Actions().ACSetDefaults;
  ASSERT_TRUE(action->isEnabled());

  // The stubbed message box replies with the queued answer. Answer 2 changes nothing: no page is
  // asked and PowerOffset stays 300.
  Boxes.Answers = {2};
  action->trigger();
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "Back to default settings?");
  EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Question);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(offset.GetValueAsInt(), 300);

  Boxes.Answers = {1};
  // Answer 1 applies the defaults.
  action->trigger();
  EXPECT_EQ(log, std::vector<std::string>{"output 0 defaults"});
  // The window's own items get their defaults as well: PowerOffset goes from 300 to -5 and
  // Longitude from -3 to 15.
  EXPECT_EQ(offset.GetValueAsInt(), -5);
  EXPECT_EQ(longitude.GetValueAsInt(), 15);
  // The page lives on the stack, so it is taken out of the window's slots before it is destroyed.
  Form->Pages().Remove(&output);
}

}  // namespace
}  // namespace surpio::desk
