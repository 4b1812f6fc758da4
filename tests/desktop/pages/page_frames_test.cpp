// The window's page frames: made at start, outputs 7 to 12 shown and hidden.

#include "desktop/pages/page_frames.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "desktop/binding/data_item_list.h"
#include "tests/desktop/pages/fake_page_items.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk::test {
namespace {

using PageFramesInWindow = TRunningForm;

// Collects the objectName of each channel page in visit order; the reference dynamic_cast throws
// std::bad_cast for a page that is not a QObject.
std::vector<std::string> Names(const TPageSlots& pages) {
  std::vector<std::string> names;
  pages.ForEachChannelPage([&](TPageSeam& page) {
    names.push_back(dynamic_cast<QObject&>(page).objectName().toStdString());
  });
  return names;
}

// With remote outputs off there are 4 inputs, the FB status page, and 6 each of status, output and
// schedule pages, 23 in all, in the order ForEachChannelPage visits them.
TEST_F(PageFramesInWindow, StartsWithSixOutputsAndTheirPages) {
  EXPECT_FALSE(Form->RemoteOutputs());
  EXPECT_EQ(Names(Form->Pages()),
            (std::vector<std::string>{
                "FrmInput0",       "FrmInput1",       "FrmInput2",       "FrmInput3",
                "FrmInStat0",      "FrmOutStat0",     "FrmOutStat1",     "FrmOutStat2",
                "FrmOutStat3",     "FrmOutStat4",     "FrmOutStat5",     "FrmOutput0",
                "FrmOutput1",      "FrmOutput2",      "FrmOutput3",      "FrmOutput4",
                "FrmOutput5",      "FrmTimSchGroup0", "FrmTimSchGroup1", "FrmTimSchGroup2",
                "FrmTimSchGroup3", "FrmTimSchGroup4", "FrmTimSchGroup5"}));
  EXPECT_EQ(Form->Frames()->Input(3)->parentWidget()->objectName(), "PNANDISettings");
  EXPECT_EQ(Form->Frames()->Output(5)->parentWidget()->objectName(), "SBOSContent");
  // Side by side, one column apart.
  EXPECT_EQ(Form->Frames()->Output(1)->x() - Form->Frames()->Output(0)->x(),
            Form->Frames()->Schedule(1)->x() - Form->Frames()->Schedule(0)->x());
  EXPECT_GT(Form->Frames()->OutStat(1)->y(), Form->Frames()->OutStat(0)->geometry().bottom());
}

TEST_F(PageFramesInWindow, RemoteOutputsComeAndGoOnceEach) {
  const std::int32_t items = Form->MainItemList()->Count();
  Form->ShowRemoteOutputs();
  ASSERT_TRUE(Form->RemoteOutputs());
  // Showing adds frames for outputs 7 to 12 (slots 6 to 11), up to schedule group 11, and
  // registers their items.
  TPageFrame* seventh = Form->Frames()->Output(6);
  ASSERT_NE(seventh, nullptr);
  EXPECT_EQ(seventh->objectName(), "FrmOutput6");
  EXPECT_NE(Form->Pages().ScheduleGroups[11], nullptr);
  const std::int32_t shown = Form->MainItemList()->Count();
  EXPECT_GT(shown, items);
  // A second show changes nothing: the same frame and the same item count.
  Form->ShowRemoteOutputs();
  EXPECT_EQ(Form->Frames()->Output(6), seventh);
  EXPECT_EQ(Form->MainItemList()->Count(), shown);

  Form->HideRemoteOutputs();
  EXPECT_FALSE(Form->RemoteOutputs());
  // Hiding removes the frames, the status page slots and their items, and a second hide leaves the
  // count unchanged.
  EXPECT_EQ(Form->Frames()->Output(6), nullptr);
  EXPECT_EQ(Form->Pages().OutputStatus[6], nullptr);
  EXPECT_EQ(Form->MainItemList()->Count(), items);
  Form->HideRemoteOutputs();
  EXPECT_EQ(Form->MainItemList()->Count(), items);
}

TEST_F(PageFramesInWindow, FBInputStatusFollowsTheFBInputPage) {
  // The FB input's status frame is the window's single input status page. Its name label is hidden
  // and it holds two items.
  TFrmInStat* status = Form->Frames()->InputStat(0);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(Form->Pages().InputStat, status);
  EXPECT_EQ(status->parentWidget()->objectName(), "PNANDI");
  EXPECT_FALSE(status->LBInputName->isVisibleTo(status));
  EXPECT_EQ(status->LBInputName->text().toStdString(), "FB");
  EXPECT_EQ(status->PageItems().size(), 2u);

  status->PrepareRead();
  // Input 3's function and name events reach the status page, and the name goes on the line after
  // "FB".
  Form->Frames()->Input(3)->FunctionEvent.Notify(4);
  EXPECT_EQ(status->Function(), 4);
  Form->Frames()->Input(3)->NameEvent.Notify("Pump");
  EXPECT_EQ(status->LBInputName->text().toStdString(), "FB\nPump");
}

TEST_F(PageFramesInWindow, ShowAndHideLeaveNothingBehind) {
  const std::int32_t items = Form->MainItemList()->Count();
  const auto objects = Form->findChildren<QObject*>().size();
  // Ten cycles: a leak shows from the first, and each costs a quarter of a
  // second under the sanitizers.
  for (int cycle = 0; cycle < 10; ++cycle) {
    Form->ShowRemoteOutputs();
    Form->HideRemoteOutputs();
  }
  // After the cycles, the item count and the number of child objects must both be back to their
  // starting values.
  EXPECT_EQ(Form->MainItemList()->Count(), items);
  EXPECT_EQ(Form->findChildren<QObject*>().size(), objects);
}

TEST(PageFramesSettings, RemoteOutputsFollowTheSettingsFileBothWays) {
  TConfigFolder config;
  TMessageBoxes boxes;
  {
    // The inner scope closes the file, so the settings are on disk before the form reads them.
    std::ofstream file(config.SettingsFile());
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpio_tesk_settings>"
            "<remote_outputs_visible>1</remote_outputs_visible></surpio_tesk_settings>\n";
  }
  TProgramFolder folder{SURPIO_STUB_GOOD};
  TSplashForm splash;
  TMainForm form(splash, folder.Path());
  // One idle step starts the form, and the test checks that it runs.
  form.AEMainIdle();
  ASSERT_TRUE(form.Running());
  EXPECT_TRUE(form.RemoteOutputs());
  // The file's 1 makes the form start with all twelve outputs.
  EXPECT_NE(form.Pages().Outputs[11], nullptr);
  form.HideRemoteOutputs();
  // Queues answer 1 for a message box raised during close.
  boxes.Answers = {1};
  form.close();
  std::ifstream file(config.SettingsFile());
  // Reads the whole saved file so the check can show it when it fails.
  const std::string saved((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(saved.find("<remote_outputs_visible>0</remote_outputs_visible>"), std::string::npos)
      << saved;
}

// TPageFrames over a fake host, with pages that note what they are asked.
class TNotingPage final : public TPageFrame {
 public:
  // Each of the four calls is noted with the page's name, so the order across pages can be
  // compared.
  TNotingPage(TPageHost& host, QWidget* parent, std::vector<std::string>& notes, std::string name)
      : TPageFrame(host, parent), FNotes(notes), FName(std::move(name)) {}
  void SetDefaults() override { FNotes.push_back(FName + " SetDefaults"); }
  void ForceUpdate() override { FNotes.push_back(FName + " ForceUpdate"); }
  void TriggerRead() override { FNotes.push_back(FName + " TriggerRead"); }
  void PrepareRead() override { FNotes.push_back(FName + " PrepareRead"); }

 private:
  std::vector<std::string>& FNotes;
  std::string FName;
};

TEST(PageFrames, FramesMadeAfterStartReadUnlessAFileIsOpening) {
  // The test runs once normally and once while a file is loading.
  for (const bool loading : {false, true}) {
    TFakePageHost host;
    host.Loading = loading;
    QWidget window;
    TPagePlaces places;
    places.InputPanel = new QWidget(&window);
    places.FBPanel = new QWidget(&window);
    // Each scroll area gets a content widget, which is the parent the frames are placed in.
    for (auto [box, content] : {std::pair{&places.OutputBox, &places.OutputContent},
                                std::pair{&places.StatusBox, &places.StatusContent},
                                std::pair{&places.ScheduleBox, &places.ScheduleContent}}) {
      *box = new QScrollArea(&window);
      *content = new QWidget(*box);
    }
    std::vector<std::string> notes;
    // The factory makes noting pages for outputs and schedules only, so the status pages register
    // their items on the fake host.
    TPageFactory factory;
    factory.Output = [&](TPageHost& h, QWidget* parent, int slot) {
      return new TNotingPage(h, parent, notes, "out" + std::to_string(slot));
    };
    factory.Schedule = [&](TPageHost& h, QWidget* parent, int slot, TPageFrame*) {
      return new TNotingPage(h, parent, notes, "sch" + std::to_string(slot));
    };
    TPageSlots pageSlots;
    TPageFrames frames(host, pageSlots, places, factory);
    frames.CreateOutputFrames(false, false);
    frames.CreateOutStatFrames(false, false);
    frames.CreateTimSchGroupFrames(false, false);
    // Frames made at start-up get no calls here.
    EXPECT_TRUE(notes.empty());  // start-up pages get their defaults with the window's

    frames.CreateOutputFrames(true, true);
    frames.CreateOutStatFrames(true, true);
    frames.CreateTimSchGroupFrames(true, true);
    std::vector<std::string> expected;
    // Each new slot, 6 to 11, gets its defaults and a forced update. It is then read unless a file
    // is loading: outputs by TriggerRead, schedules by PrepareRead.
    for (int slot = 6; slot < 12; ++slot) {
      const std::string n = std::to_string(slot);
      expected.push_back("out" + n + " SetDefaults");
      expected.push_back("out" + n + " ForceUpdate");
      if (!loading) expected.push_back("out" + n + " TriggerRead");
    }
    for (int slot = 6; slot < 12; ++slot) {
      const std::string n = std::to_string(slot);
      expected.push_back("sch" + n + " SetDefaults");
      expected.push_back("sch" + n + " ForceUpdate");
      if (!loading) expected.push_back("sch" + n + " PrepareRead");
    }
    EXPECT_EQ(notes, expected) << loading;
    // The status pages' items: cleared, reported and read only without a file.
    const std::vector<std::string>& calls = host.Item("ActPower11")->Calls;
    EXPECT_EQ(calls,
              loading ? (std::vector<std::string>{"SetValueAsInt 0", "ForceUpdate"})
                      : (std::vector<std::string>{"SetValueAsInt 0", "ForceUpdate", "TriggerRead"}))
        << loading;
    // Slot 0 was made at start-up, so its status items got no calls.
    EXPECT_EQ(host.Item("ActPower0")->Calls, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace surpio::desk::test
