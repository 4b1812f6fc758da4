// The settings file: keys in order, clamps, the driver configurations handed
// to the plug-ins, and writing by replacement.
#include "desktop/shell/files/app_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "desktop/binding/qv_plugin_list.h"
#include "shared/base/error.h"
#include "tests/desktop/binding/stub_library.h"

namespace surpio::desk {
namespace {

// The configurations handed to LoadConfig, in call order (a text argument
// spans several lines of the stub's call log).
std::vector<std::string> LoadedConfigs(const test::TStubControl& stub) {
  // Joins the stub's log lines with newlines so that a multi-line text argument stays whole. It
  // then cuts the log at each LoadConfig call. Each piece runs up to the next call, or to the end
  // of the log. A log with no call gives an empty vector.
  std::string log;
  for (const std::string& line : stub.Calls()) log += line + "\n";
  std::vector<std::string> configs;
  const std::string call = "QVPluginListIQVPluginListLoadConfig(";
  for (std::size_t at = log.find(call); at != std::string::npos;) {
    const std::size_t next = log.find(call, at + call.size());
    configs.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return configs;
}

// The configuration folder the tests hand to Load.
constexpr const char* kConfigDir = "/home/u/.config/surpiodesk/";

// Each test gets its own temporary folder. Path points at the settings file inside it, and
// Settings holds what is loaded or saved.
class SettingsFile : public ::testing::Test {
 protected:
  // Opening the stream truncates the file, so each Write replaces the previous content.
  void Write(const std::string& text) { std::ofstream(Path) << text; }
  std::string Read() const {
    std::ifstream in(Path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Wraps keys in the XML declaration and the root element that Load accepts.
  static std::string Wrapped(const std::string& keys) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpio_tesk_settings>" + keys +
           "</surpio_tesk_settings>\n";
  }
  QTemporaryDir Dir;
  // Dir is declared before Path, so it already exists when Path's initializer calls filePath.
  // Reversing the two members would read an unconstructed Dir.
  std::string Path = Dir.filePath("surpiodesk.xml").toStdString();
  TAppSettings Settings;
};

// One settings text and the values Load must leave for it.
struct TClampCase {
  const char* Keys;
  std::int32_t DefaultTab;
  std::int32_t DefaultStatTab;
  bool RemoteOutputs;
  bool LogComInfo;
};

class SettingsClamps : public SettingsFile, public ::testing::WithParamInterface<TClampCase> {};

TEST_P(SettingsClamps, ReadsEachKeyByItsRule) {
  // LogComInfo starts as true, so an unreadable log_com_info shows whether the earlier value
  // survives.
  Settings.LogComInfo = true;
  Write(Wrapped(GetParam().Keys));
  ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, nullptr));
  EXPECT_EQ(Settings.DefaultTab, GetParam().DefaultTab);
  EXPECT_EQ(Settings.DefaultStatTab, GetParam().DefaultStatTab);
  EXPECT_EQ(Settings.RemoteOutputs, GetParam().RemoteOutputs);
  EXPECT_EQ(Settings.LogComInfo, GetParam().LogComInfo);
}

// default_tab is clamped to 0..6 and default_stat_tab to at most 5, for example 99 gives 6 and -3
// gives 0. Non-numeric or absent tab keys end at 1. remote_outputs_visible 7 counts as true. An
// unreadable log_com_info keeps true. Upper-case key names are read too.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsClamps,
    ::testing::Values(
        TClampCase{"<default_tab>99</default_tab><default_stat_tab>9</default_stat_tab>", 6, 5,
                   false, true},
        TClampCase{"<default_tab>-3</default_tab><default_stat_tab>x</default_stat_tab>", 0, 1,
                   false, true},
        TClampCase{"<remote_outputs_visible>7</remote_outputs_visible><log_com_info>0</log_com_info>",
                   1, 1, true, false},
        TClampCase{"<remote_outputs_visible>x</remote_outputs_visible><log_com_info>x</log_com_info>",
                   1, 1, false, true},
        TClampCase{"<DEFAULT_TAB>4</DEFAULT_TAB>", 4, 1, false, true}));

// A missing file and a different root element both return false. Text that is not XML throws
// FormatError. In none of these cases does Language change.
TEST_F(SettingsFile, MissingFileOrRootChangesNothingAndBadXmlRaises) {
  Settings.Language = "german";
  EXPECT_FALSE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, nullptr));
  Write("<?xml version=\"1.0\"?>\n<other><language>czech</language></other>\n");
  EXPECT_FALSE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, nullptr));
  Write("language>czech</language>");
  EXPECT_THROW(TSettingsFile::Load(Path, Settings, kConfigDir, 7, nullptr), shared::FormatError);
  EXPECT_EQ(Settings.Language, "german");
  // KeepDamaged moves the file to Path + ".bad", so the next start finds no damaged file.
  const std::string kept = TSettingsFile::KeepDamaged(Path);
  EXPECT_EQ(kept, Path + ".bad");
  EXPECT_FALSE(std::ifstream(Path).good());
  EXPECT_TRUE(std::ifstream(kept).good());
}

// One file's folder keys and the two folders Load must produce.
struct TFolderCase {
  const char* Name;
  const char* Keys;
  const char* OpenFolder;
  const char* SaveFolder;
};

class SettingsFolders : public SettingsFile, public ::testing::WithParamInterface<TFolderCase> {};

// A dialog folder the file does not name opens in the configuration folder,
// never in the folder the program happened to start in.
TEST_P(SettingsFolders, AMissingOrEmptyFolderIsTheConfigurationFolder) {
  // These presets show that a missing folder does not keep the earlier value but becomes
  // kConfigDir.
  Settings.OpenFolder = "/before/open/";
  Settings.SaveFolder = "/before/save/";
  Write(Wrapped(GetParam().Keys));
  ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, nullptr));
  EXPECT_EQ(Settings.OpenFolder, GetParam().OpenFolder);
  EXPECT_EQ(Settings.SaveFolder, GetParam().SaveFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsFolders,
    ::testing::Values(
        TFolderCase{"Both", "<open_folder>/o/</open_folder><save_folder>/s/</save_folder>", "/o/",
                    "/s/"},
        TFolderCase{"NoOpenFolder", "<save_folder>/s/</save_folder>", kConfigDir, "/s/"},
        TFolderCase{"NoSaveFolder", "<open_folder>/o/</open_folder>", "/o/", kConfigDir},
        TFolderCase{"Neither", "<language>czech</language>", kConfigDir,
                    kConfigDir},
        TFolderCase{"EmptyOpenFolder", "<open_folder></open_folder><save_folder>/s/</save_folder>",
                    kConfigDir, "/s/"}),
    [](const ::testing::TestParamInfo<TFolderCase>& info) { return info.param.Name; });

// The filler makes the whole file exactly 1048576 bytes, which loads. One more byte throws
// FormatError and leaves Language as it was.
TEST_F(SettingsFile, AFileOverOneMebibyteIsRefusedLikeAMalformedOne) {
  // Valid XML either way; only the size differs.
  const std::string head =
      "<?xml version=\"1.0\"?>\n<surpio_tesk_settings><language>czech</language><open_folder>";
  const std::string tail = "</open_folder></surpio_tesk_settings>\n";
  const std::size_t limit = 1024 * 1024;
  Write(head + std::string(limit - head.size() - tail.size(), 'x') + tail);
  ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, nullptr));
  EXPECT_EQ(Settings.Language, "czech");

  Settings.Language = "german";
  Write(head + std::string(limit - head.size() - tail.size() + 1, 'x') + tail);
  EXPECT_THROW(TSettingsFile::Load(Path, Settings, kConfigDir, 7, nullptr), shared::FormatError);
  EXPECT_EQ(Settings.Language, "german");
}

// Saves every key, checks their order, the escaping and the 0600 mode, and loads the file back.
TEST_F(SettingsFile, WritesTheKeysInOrderOwnerOnlyAndReadsThemBack) {
  Settings.OpenFolder = "/home/u/cfg/";
  Settings.Language = "czech";
  Settings.LogComInfo = true;
  Settings.DefaultTab = 3;
  Settings.DefaultStatTab = 2;
  Settings.RemoteOutputs = true;
  Settings.DevicePassword = "s3cret&<x>";
  Settings.FirmwareServer = "http://127.0.0.1:8080";
  // SaveFolder was never set, so the folder passed to Save is what ends up in save_folder.
  TSettingsFile::Save(Path, Settings, "/home/u/.config/surpiodesk/", nullptr);
  const std::string text = Read();
  std::size_t at = 0;
  for (const char* key :
       {"<open_folder>/home/u/cfg/</open_folder>",
        "<save_folder>/home/u/.config/surpiodesk/</save_folder>", "<language>czech</language>",
        "<log_com_info>1</log_com_info>", "<default_tab>3</default_tab>",
        "<default_stat_tab>2</default_stat_tab>", "<remote_outputs_visible>1</remote_outputs_visible>",
        "<device_drivers", "<device_user>kqs01</device_user>",
        "<device_password>s3cret&amp;&lt;x&gt;</device_password>",
        "<firmware_server>http://127.0.0.1:8080</firmware_server>"}) {
    // Each search starts at the previous match, so the keys must appear in the listed order.
    const std::size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << "\n" << text;
    at = found;
  }
  // rfind at position 0 matches only at the very start, so the declaration must be the file's
  // first text.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(Path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  TAppSettings back;
  ASSERT_TRUE(TSettingsFile::Load(Path, back, kConfigDir, 7, nullptr));
  EXPECT_EQ(back.OpenFolder, "/home/u/cfg/");
  EXPECT_EQ(back.Language, "czech");
  EXPECT_TRUE(back.LogComInfo);
  EXPECT_EQ(back.DefaultTab, 3);
  EXPECT_EQ(back.DefaultStatTab, 2);
  EXPECT_TRUE(back.RemoteOutputs);
  // The escaped &amp;, &lt; and &gt; come back as the original characters.
  EXPECT_EQ(back.DevicePassword, "s3cret&<x>");
  EXPECT_EQ(back.FirmwareServer, "http://127.0.0.1:8080");
}

TEST_F(SettingsFile, HandsEachStoredDriverConfigurationToItsPlugin) {
  test::TBoundStub stub;
  TQVPluginList drivers(kNewRuntimeObject);
  stub.Stub().Reset();
  // Find returning 0 means every identifier matches plug-in index 0.
  stub.Stub().SetNumber("QVPluginListIQVPluginListFind", 0);
  Write(Wrapped(
      "<device_drivers>"
      "<device_driver><id>_TTY_</id><content><serial_driver_configuration><port>/dev/pts/4</port>"
      "<baud_rate>9</baud_rate></serial_driver_configuration></content></device_driver>"
      "<device_driver><id>_TTY_</id><content><serial_driver_configuration><port>/dev/pts/5</port>"
      "</serial_driver_configuration></content></device_driver>"
      "<device_driver><content><x/></content></device_driver>"
      "<device_driver><id>_TTY_</id></device_driver>"
      "<other_driver><id>_TTY_</id><content><x/></content></other_driver>"
      "</device_drivers>"));
  // Of the five entries, only the two with both an id and content under device_driver are handed
  // over.
  ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, &drivers));
  const std::vector<std::string> loads = LoadedConfigs(stub.Stub());
  ASSERT_EQ(loads.size(), 2u);  // both, in file order: the last one wins
  EXPECT_NE(loads[0].find("/dev/pts/4"), std::string::npos) << loads[0];
  EXPECT_NE(loads[0].find("<baud_rate>9</baud_rate>"), std::string::npos) << loads[0];
  EXPECT_NE(loads[1].find("/dev/pts/5"), std::string::npos) << loads[1];

  // An identifier that no loaded plug-in has is skipped.
  stub.Stub().Reset();
  // Find returning -1 means the identifier has no plug-in, so no LoadConfig call is made.
  stub.Stub().SetNumber("QVPluginListIQVPluginListFind", -1);
  ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, &drivers));
  EXPECT_TRUE(LoadedConfigs(stub.Stub()).empty());
}

TEST_F(SettingsFile, TheSerialDriversTextKeepsOnlyPortAndReadTimeout) {
  test::TBoundStub stub;
  TQVPluginList drivers(kNewRuntimeObject);
  // The serial driver is plug-in index 0, matching Find's 0 below. Its lister shows ttyUSB0 in
  // /dev/ and nothing in any other folder.
  const TSerialDriver serial{0, [](const std::string& folder) {
                               return folder == "/dev/" ? std::vector<std::string>{"ttyUSB0"}
                                                        : std::vector<std::string>{};
                             }};
  struct TCase {
    std::string StoredPort;
    std::string LoadedPort;
  };
  // A port present now, one matched without regard to case, one absent now (kept).
  for (const TCase& c :
       {TCase{"/dev/ttyUSB0", "/dev/ttyUSB0"}, TCase{"/dev/TTYusb0", "/dev/ttyUSB0"},
        TCase{"/dev/ttyUSB7", "/dev/ttyUSB7"}}) {
    Write(
        Wrapped("<device_drivers><device_driver><id>_TTY_</id><content>"
                "<serial_driver_configuration><port>" +
                c.StoredPort +
                "</port><baud_rate>4</baud_rate><read_timeout>800</read_timeout>"
                "<check_echo>1</check_echo></serial_driver_configuration>"
                "</content></device_driver></device_drivers>"));
    stub.Stub().Reset();
    stub.Stub().SetNumber("QVPluginListIQVPluginListFind", 0);
    // In each case the stored baud_rate 4 and check_echo are not passed on: the handed text
    // carries read_timeout 800 and baud_rate 9.
    ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, &drivers, serial));
    const std::vector<std::string> loads = LoadedConfigs(stub.Stub());
    ASSERT_EQ(loads.size(), 1u) << c.StoredPort;
    EXPECT_NE(loads[0].find("<port>" + c.LoadedPort + "</port>"), std::string::npos) << loads[0];
    EXPECT_NE(loads[0].find("<read_timeout>800</read_timeout>"), std::string::npos) << loads[0];
    EXPECT_NE(loads[0].find("<baud_rate>9</baud_rate>"), std::string::npos) << loads[0];
    EXPECT_EQ(loads[0].find("check_echo"), std::string::npos) << loads[0];
  }

  // Another driver's text goes through unchanged.
  stub.Stub().Reset();
  // Index 1 is not the serial driver, so its text is handed over with baud_rate 4 and check_echo
  // intact.
  stub.Stub().SetNumber("QVPluginListIQVPluginListFind", 1);
  ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, &drivers, serial));
  const std::vector<std::string> loads = LoadedConfigs(stub.Stub());
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_NE(loads[0].find("<baud_rate>4</baud_rate>"), std::string::npos) << loads[0];
  EXPECT_NE(loads[0].find("<check_echo>1</check_echo>"), std::string::npos) << loads[0];
}

TEST_F(SettingsFile, SavesEachDriverWithItsConfiguration) {
  test::TBoundStub stub;
  TQVPluginList drivers(kNewRuntimeObject);
  // One plug-in, whose SaveConfig returns an XML text and 1.
  stub.Stub().SetNumber("QVPluginListGetIQVPluginListCount", 1);
  stub.Stub().SetText("QVPluginListGetIQVPluginListId", "_TTY_");
  stub.Stub().SetText("QVPluginListIQVPluginListSaveConfig",
                      "<?xml version=\"1.0\"?>\n<serial_driver_configuration>\n  <port>/dev/pts/4"
                      "</port>\n</serial_driver_configuration>\n");
  stub.Stub().SetNumber("QVPluginListIQVPluginListSaveConfig", 1);
  // The plug-in's text is saved inside a device_driver entry together with its id.
  TSettingsFile::Save(Path, Settings, "/cfg/", &drivers);
  const std::string text = Read();
  EXPECT_NE(text.find("<device_driver>"), std::string::npos) << text;
  EXPECT_NE(text.find("<id>_TTY_</id>"), std::string::npos) << text;
  EXPECT_NE(text.find("<port>/dev/pts/4</port>"), std::string::npos) << text;

  // Read back into the same plug-in.
  stub.Stub().Reset();
  // Loading the saved file hands the same port back to the plug-in Find names.
  stub.Stub().SetNumber("QVPluginListIQVPluginListFind", 0);
  ASSERT_TRUE(TSettingsFile::Load(Path, Settings, kConfigDir, 7, &drivers));
  const std::vector<std::string> loads = LoadedConfigs(stub.Stub());
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_NE(loads[0].find("<port>/dev/pts/4</port>"), std::string::npos) << loads[0];
}

}  // namespace
}  // namespace surpio::desk
