// The configuration commands through the whole window over the stub runtime:
// what reaches the runtime, in which order, and what the user sees.
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/language/message_table.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// Runs the whole window over the stub runtime. The helpers filter the stub's recorded calls, set
// the target info that the judging reads, and list the texts of the message boxes shown.
class ConfigWindow : public test::TRunningForm {
 protected:
  // The stub's calls since the last reset whose export name begins with one
  // of the prefixes, each as "Name(args)" without the common "QV..." head.
  std::vector<std::string> Calls(std::initializer_list<const char*> names) {
    // Keeps the stub's order and adds a call once for each prefix it matches.
    std::vector<std::string> picked;
    for (const std::string& call : Folder.Stub().Calls()) {
      for (const char* name : names) {
        if (call.starts_with(name)) picked.push_back(call);
      }
    }
    return picked;
  }
  // The action is enabled first, because a disabled QAction ignores trigger().
  static void Trigger(QAction* action) {
    action->setEnabled(true);
    action->trigger();
  }
  // Makes the target read, valid and logged on, so that only the name decides the verdict. Major
  // and minor feed the bootloader version.
  void Target(const char* name, std::int32_t major = 0, std::int32_t minor = 0) {
    const test::TStubControl& stub = Folder.Stub();
    stub.SetNumber("QVTargetSystemGetIQVTargetSystemTargetInfoRead", 1);
    stub.SetNumber("QVTargetSystemGetIQVTargetSystemTargetValid", 1);
    stub.SetNumber("QVTargetSystemGetIQVTargetSystemTargetLoggedOn", 1);
    stub.SetText("QVTargetSystemGetIQVTargetSystemName", name);
    stub.SetNumber("QVTargetSystemGetIQVTargetSystemVerMajorBL", major);
    stub.SetNumber("QVTargetSystemGetIQVTargetSystemVerMinorBL", minor);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const TMessageBoxCall& call : Boxes.Calls) texts.push_back(call.Text);
    return texts;
  }
};

constexpr const char* kWriteDelay = "QVDataItemSetIQVDataItemWriteDelayMS(";
constexpr const char* kValueToWrite = "QVDataItemSetIQVDataItemValueToWriteAsInt(";
constexpr const char* kUsage = "QVDataItemSetIQVDataItemUsage(";

// The integer argument after the handle: "Name(h5, 100)" gives "100".
std::string ArgOf(const std::string& call) {
  const std::size_t comma = call.find(", ");
  return call.substr(comma + 2, call.size() - comma - 3);
}

TEST_F(ConfigWindow, AWriteStoresWithResetThenReadsBack) {
  Find<QCheckBox>("CBReset")->setChecked(true);
  // Clears the stub's record, so only the write's own calls are counted.
  Folder.Stub().Reset();
  Trigger(Form->Actions().ACWrite);
  ASSERT_TRUE(Form->Writing());
  // The three completion events are fed by hand, in the order the write passes through them.
  Form->EventWrite(0);
  Form->EventWriteAllParams(0);
  Form->EventWriteAndWait(0);
  const auto calls =
      Calls({kWriteDelay, kValueToWrite, "QVDataItemListIQVDataItemListTriggerWrite(",
             "QVProjectIQVProjectCmdWriteAllParams(", "QVProjectIQVProjectCmdTargetInfo("});
  // The seven calls in order are: delay 0 and value 1 for the reset item, two list triggers,
  // write-all-params, then delay 5000 and value 1 for the config item.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(ArgOf(calls[0]), "0");  // "EEDisableReg", written at once
  EXPECT_EQ(ArgOf(calls[1]), "1");
  // The statistics page's own list, then the main list.
  EXPECT_TRUE(calls[2].starts_with("QVDataItemListIQVDataItemListTriggerWrite("));
  EXPECT_TRUE(calls[3].starts_with("QVDataItemListIQVDataItemListTriggerWrite("));
  EXPECT_NE(calls[2], calls[3]);
  EXPECT_TRUE(calls[4].starts_with("QVProjectIQVProjectCmdWriteAllParams("));
  EXPECT_EQ(ArgOf(calls[5]), "5000");  // "EEWriteConfig", waited for
  EXPECT_EQ(ArgOf(calls[6]), "1");

  // The target information is read after the pause, from the event loop.
  Folder.Stub().Reset();
  // The target info command comes from the event loop after a pause, and writing ends with it, so
  // the wait must run the loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->Writing(); }, 2000));
  EXPECT_EQ(Calls({"QVProjectIQVProjectCmdTargetInfo("}).size(), 1u);
  Form->AEMainIdle();
  Form->AEMainIdle();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(TMsg::InfConfigWritten)});

  // A Tesk name in the target info starts the read: one read trigger on the list.
  Target("Surpio Tesk 3");
  Form->EventTargetInfo(0);
  EXPECT_TRUE(Form->Reading());
  EXPECT_EQ(Calls({"QVDataItemListIQVDataItemListTriggerRead("}).size(), 1u);
}

TEST_F(ConfigWindow, AnIncompatibleDeviceIsDisconnected) {
  Folder.Stub().Reset();
  // Text before the prefix makes the device incompatible, which brings a stop box, one disconnect,
  // and no read.
  Target("x Surpio Tesk");
  Form->EventTargetInfo(0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(TMsg::ErrIncompatibleDevice)});
  EXPECT_EQ(Boxes.Calls.at(0).Icon, TMsgIcon::Stop);
  EXPECT_EQ(Calls({"QVProjectIQVProjectCmdDisconnect("}).size(), 1u);
  EXPECT_FALSE(Form->Reading());
}

TEST_F(ConfigWindow, TheBootLoaderShowsItsVersion) {
  // Bootloader major 1 and minor 2 show as "BOOT" and "1.2", with no read and no box.
  Target("STK bootloader", 1, 2);
  Form->EventTargetInfo(0);
  EXPECT_EQ(Find<QLineEdit>("EDFWType")->text(), QStringLiteral("BOOT"));
  EXPECT_EQ(Find<QLineEdit>("EDFWVersion")->text(), QStringLiteral("1.2"));
  EXPECT_FALSE(Form->Reading());
  EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(ConfigWindow, TimeSyncWritesEachPartAsAValueThenMakesItAParameterAgain) {
  Folder.Stub().Reset();
  Trigger(Form->Actions().ACTimeSync);
  const auto calls = Calls({kUsage, kWriteDelay, kValueToWrite});
  // There are seven clock parts, each with four calls: usage 0, write delay, value, and usage 1
  // again.
  ASSERT_EQ(calls.size(), 7u * 4);
  for (std::size_t i = 0; i < calls.size(); i += 4) {
    EXPECT_TRUE(calls[i].starts_with(kUsage) && ArgOf(calls[i]) == "0") << calls[i];
    EXPECT_TRUE(calls[i + 2].starts_with(kValueToWrite)) << calls[i + 2];
    EXPECT_TRUE(calls[i + 3].starts_with(kUsage) && ArgOf(calls[i + 3]) == "1") << calls[i + 3];
  }
  // Part 2 is expected to carry the current year, and part 6 the "TimeSync" flag 1.
  EXPECT_EQ(ArgOf(calls[2 * 4 + 2]), std::to_string(QDate::currentDate().year()));
  EXPECT_EQ(ArgOf(calls[6 * 4 + 2]), "1");  // "TimeSync"
  EXPECT_EQ(Form->TimeSyncCountdown(), 100);
}

TEST_F(ConfigWindow, ARefusedClockPartIsAParameterAgain) {
  Folder.Stub().Reset();
  // Makes every value write report failure.
  Folder.Stub().SetResult("QVDataItemSetIQVDataItemValueToWriteAsInt", false);
  Trigger(Form->Actions().ACTimeSync);
  // The first part fails; it is a parameter again and the rest stay untouched.
  const auto usages = Calls({kUsage});
  // Only the first part is touched: it is set to usage 0, then back to 1. One box appears and no
  // countdown starts.
  ASSERT_EQ(usages.size(), 2u);
  EXPECT_EQ(ArgOf(usages[0]), "0");
  EXPECT_EQ(ArgOf(usages[1]), "1");
  EXPECT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Form->TimeSyncCountdown(), 0);
}

TEST_F(ConfigWindow, ClearErrorLogWritesItsItemAtOnce) {
  Folder.Stub().Reset();
  Trigger(Form->Actions().ACClearErrorLog);
  // Clearing the error log is expected to write a single value, 1.
  const auto calls = Calls({kValueToWrite});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(ArgOf(calls[0]), "1");
}

}  // namespace
}  // namespace surpio::desk
