/*
 * Exercises TSettings against XML text and files. The fixture gives each test a fresh temporary
 * directory and deletes it afterward. Customize changes one value in every member, so a value lost
 * between save and load changes the saved text. The tests cover the saved element order, round
 * trips, partial documents that must leave absent members alone, owner-only file permissions with
 * no leftover temporary file, randomly damaged text, and GlobalSettings refusing callers outside
 * the host thread.
 */
#include "runtime/model/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/model/host_thread.h"
#include "shared/base/error.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using testing::SavedText;
using testing::TDoc;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in the buffer itself, so after the call pattern holds
    // the name of the directory it created.
    std::string pattern = ::testing::TempDir() + "settings_XXXXXX";
    // ASSERT_NE ends SetUp when creation fails, so no test runs with an empty FDir.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  // remove_all also deletes everything the tests wrote, including the project file that Customize
  // creates.
  void TearDown() override { std::filesystem::remove_all(FDir); }

  // Settings with a value changed in every member.
  void Customize(TSettings& settings) {
    settings.GeneralOptions().UpdateCheckPeriod = 3;
    settings.GeneralOptions().LastUpdateCheckDate = 44000.25;
    // One driver identity gives one profile with one driver, which the [0] indexing on the next
    // lines relies on.
    const TPluginIdentity drivers[] = {{"Serial", "_tty_"}};
    settings.ComProfiles().ResetToDefault(drivers, {});
    settings.ComProfiles()[0].Drivers()[0].SetConfig("<serial><port>/dev/ttyS1</port></serial>");
    settings.TableOptions().SetColumns(0, false);
    settings.ChartOptions().SetVertMaximum(42.5);
    settings.DesktopOptions().SetSnapGrid(false);
    settings.ScriptEditorOptions().SetBlockIndent(8);
    settings.TerminalOptions().SetConversationLimit(99);
    auto login = std::make_unique<TProjectLogin>();
    // The project file is created inside FDir, so TearDown removes it along with the settings
    // files.
    login->ProjectName = FDir + "/p.qvp";
    std::ofstream(login->ProjectName) << "x";
    login->UserName = "ann";
    login->Password = "secret";
    settings.ProjectLogins().Add(std::move(login));
  }

  std::string FDir;
};

// Collects the names of the direct children in document order, so a single vector comparison
// checks both the names and their order.
std::vector<std::string> ChildNames(const shared::TXmlNode& node) {
  std::vector<std::string> names;
  for (const shared::TXmlNode& child : node.Children()) names.push_back(child.Name());
  return names;
}

TEST_F(Settings, DefaultDocumentOrder) {
  TSettings settings;
  EXPECT_EQ(settings.ComProfiles().Count(), 0);
  shared::TXml document;
  settings.SaveToXml(document.Nodes());
  ASSERT_EQ(document.Nodes().Count(), 1);
  const shared::TXmlNode& root = document.Nodes().GetNode(0);
  EXPECT_EQ(root.Name(), "global_settings");
  // The expected list fixes both the names and their order, so changing the order of the save
  // calls breaks this check.
  EXPECT_EQ(ChildNames(root),
            (std::vector<std::string>{"general_options", "communication_profiles", "table_options",
                                      "table_options_dsk", "chart_options", "chart_options_dsk",
                                      "desktop_options", "desktop_options_dsk", "script_options",
                                      "script_options_dsk", "terminal_options",
                                      "terminal_options_dsk", "project_logins"}));
  // A default TSettings still writes these three members, as elements without children rather than
  // leaving them out.
  for (const char* empty : {"communication_profiles", "chart_options_dsk", "project_logins"}) {
    EXPECT_TRUE(root.Children().NodeByName(empty)->HasNoChildren()) << empty;
  }
}

TEST_F(Settings, RoundTripThroughAnElement) {
  TSettings settings;
  Customize(settings);
  const std::string text = SavedText([&](shared::TXmlNode& root) { settings.SaveToXml(root); });
  TDoc doc(text);
  TSettings loaded;
  loaded.LoadFromXml(doc.Root());
  // Saving the loaded copy again must give identical text, which shows every customized value came
  // back; the password check also confirms the clear value returns.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { loaded.SaveToXml(root); }), text);
  EXPECT_EQ(loaded.ProjectLogins()[0].Password, "secret");
}

TEST_F(Settings, MissingMembersKeepTheirValues) {
  TSettings settings;
  Customize(settings);
  // The element is spelled Global_Settings here while the saved name is global_settings, and the
  // period is still read as 11, so the element is matched ignoring case.
  TDoc doc(
      "<root><Global_Settings><general_options><update_check_period>11</update_check_period>"
      "</general_options></Global_Settings></root>");
  settings.LoadFromXml(doc.Root());
  EXPECT_EQ(settings.GeneralOptions().UpdateCheckPeriod, 11);
  // Profiles, logins and the chart maximum are absent from the document and keep their Customize
  // values.
  EXPECT_EQ(settings.ComProfiles().Count(), 1);
  EXPECT_EQ(settings.ProjectLogins().Count(), 1);
  EXPECT_DOUBLE_EQ(settings.ChartOptions().VertMaximum(), 42.5);

  // A root without a settings element changes nothing, so the period stays at 11.
  TDoc other("<root><settings></settings></root>");
  settings.LoadFromXml(other.Root());
  EXPECT_EQ(settings.GeneralOptions().UpdateCheckPeriod, 11);
}

TEST_F(Settings, FileIsOwnerOnlyAndRoundTrips) {
  TSettings settings;
  Customize(settings);
  const std::string file = FDir + "/settings.xml";
  std::ofstream(file) << "old";
  // Starting from a readable 0644 file shows that SaveToFile sets the permissions itself rather
  // than keeping the old file's mode.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  settings.SaveToFile(file);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Only owner read and write remain, which matters because the file holds login passwords.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The directory may hold only p.qvp and settings.xml, so any temporary file used while saving
  // must be gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 2)
      << "no temporary file stays behind";

  TSettings loaded;
  loaded.LoadFromFile(file);
  EXPECT_EQ(loaded.TerminalOptions().ConversationLimit(), 99);
  EXPECT_EQ(loaded.ProjectLogins().Count(), 1);

  TSettings untouched;
  // A missing file is not an error: loading leaves the defaults in place, here zero profiles.
  untouched.LoadFromFile(FDir + "/missing.xml");
  EXPECT_EQ(untouched.ComProfiles().Count(), 0);
  EXPECT_THROW(settings.SaveToFile(FDir + "/no/such/folder.xml"), shared::IoError);
}

// Damaged documents: whatever parses loads, and whatever loaded saves again.
TEST_F(Settings, DamagedDocumentsNeverCrash) {
  TSettings settings;
  Customize(settings);
  shared::TXml document;
  settings.SaveToXml(document.Nodes());
  const std::string text = document.GetText();
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = text;
    if (round % 2 == 0) {
      // Even rounds cut the text to a random length between 0 and size minus 1.
      damaged.resize(random() % damaged.size());
    } else {
      for (int flips = 0; flips < 4; ++flips) {
        // Odd rounds flip one random bit in each of four random positions.
        damaged[random() % damaged.size()] ^= static_cast<char>(1u << (random() % 8));
      }
    }
    shared::TXml parsed;
    try {
      parsed.SetText(damaged);
    } catch (const shared::FormatError&) {
      // Text that the parser rejects is skipped; only text that parses must also load.
      continue;
    }
    TSettings loaded;
    ASSERT_NO_THROW(loaded.LoadFromXml(parsed.Nodes())) << damaged;
    shared::TXml again;
    ASSERT_NO_THROW(loaded.SaveToXml(again.Nodes())) << damaged;
    TSettings copy;
    // The loaded profiles are also copied, so damaged profile data has to survive AssignSystem as
    // well.
    ASSERT_NO_THROW(copy.ComProfiles().AssignSystem(loaded.ComProfiles(), -1)) << damaged;
  }
}

// The one instance is the host thread's alone: another thread is refused
// instead of racing on it.
TEST(GlobalSettings, BelongToTheHostThread) {
  TSettings& settings = GlobalSettings();
  // Repeated calls on the host thread return the same object.
  EXPECT_EQ(&GlobalSettings(), &settings);
  bool refused = false;
  std::thread worker([&] {
    try {
      // The call is wrapped in a try inside the worker, because an exception leaving a std::thread
      // function would call std::terminate.
      static_cast<void>(GlobalSettings());
    } catch (const HostThreadError&) {
      refused = true;
    }
  });
  worker.join();
  // refused is read only after join, so the worker's write is already visible here.
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace surpio::runtime
