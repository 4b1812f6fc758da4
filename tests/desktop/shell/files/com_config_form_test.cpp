// The serial driver's configuration dialog and the logic under it: the port
// list over a folder listing of the test's own, the text read and written,
// a port not present kept, a live pseudo-terminal listed, the modal run,
// the language texts, and the configure action of the main window.
#include "desktop/shell/files/com_config_form.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "desktop/binding/xml_loc.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/files/com_port_config.h"
#include "shared/base/error.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// A folder listing: the given folders hold the given names, every other
// folder is listed from the file system (so /dev/pts/ is the real one).
TComPortConfig::TFolderLister Listing(std::map<std::string, std::vector<std::string>> folders) {
  // The lambda takes ownership of the map by move, so the lister stays usable after Listing
  // returns. A folder key must match exactly, including the trailing slash, as "/dev/" does in
  // every call here.
  return [folders = std::move(folders)](const std::string& folder) {
    const auto found = folders.find(folder);
    // Folders not in the map fall through to TComPortConfig::ListFolder. That is how a real
    // /dev/pts/ entry reaches the pseudo-terminal tests while /dev/ itself stays fixed.
    return found != folders.end() ? found->second : TComPortConfig::ListFolder(folder);
  };
}

// Of these six names, the tests below expect only ttyS0, ttyUSB0 and ttyUSB1 to become ports.
// "console", "pts" and bare "tty" are expected to be left out.
const TComPortConfig::TFolderLister kThreePorts =
    Listing({{"/dev/", {"ttyUSB1", "console", "ttyS0", "pts", "ttyUSB0", "tty"}}});

// Builds a driver text with the given port followed by any extra elements inside the root. An
// empty port gives "<port></port>", which several tests use to mean "no port chosen".
std::string DriverText(const std::string& port, const std::string& more = {}) {
  return "<?xml version=\"1.0\"?>\n<serial_driver_configuration><port>" + port + "</port>" + more +
         "</serial_driver_configuration>";
}

// Collects each entry's display text in combo order, so comparisons see exactly what the dialog
// presents, including any suffix added to an entry.
std::vector<std::string> ComboTexts(const QComboBox& combo) {
  std::vector<std::string> texts;
  for (int i = 0; i < combo.count(); ++i) texts.push_back(combo.itemText(i).toStdString());
  return texts;
}

// A live pseudo-terminal, closed at the end of the test.
class TPseudoTerminal {
 public:
  // Path is set only when posix_openpt, grantpt, unlockpt and ptsname all succeed. On any failure
  // it stays empty, and the tests turn that into an ASSERT failure rather than a misleading
  // result.
  TPseudoTerminal() : FMaster(::posix_openpt(O_RDWR | O_NOCTTY)) {
    if (FMaster >= 0 && ::grantpt(FMaster) == 0 && ::unlockpt(FMaster) == 0) {
      if (const char* name = ::ptsname(FMaster)) Path = name;
    }
  }
  // FMaster is negative only when posix_openpt failed, and then there is nothing to close.
  // Otherwise the master is held for the whole object lifetime and closed here, even if grantpt or
  // unlockpt failed.
  ~TPseudoTerminal() {
    if (FMaster >= 0) ::close(FMaster);
  }
  std::string Path;

 private:
  int FMaster;
};

// Only four of the eight names are expected as ports. Sorting without regard to case puts
// "tty.usbB" first, because '.' sorts before 's'. "ttyS0" comes before "ttyUSB0" because 's'
// precedes 'u'. ttyACM0 is not picked by the patterns here, though a later test offers it when it
// is the configured port.
TEST(ComPortConfig, ListsTheSerialDevicesSortedWithoutRegardToCase) {
  TComPortConfig config(Listing(
      {{"/dev/",
        {"ttyUSB1", "ttyS0", "tty.usbB", "ttyUSB0", "ttys1", "tty0", "usbmon0", "ttyACM0"}}}));
  config.FillPorts();
  // The patterns match as the file system names are: "ttys1" is no "ttyS*".
  EXPECT_EQ(config.Ports(), (std::vector<std::string>{"/dev/tty.usbB", "/dev/ttyS0", "/dev/ttyUSB0",
                                                      "/dev/ttyUSB1"}));
  // Refilled, not appended to.
  config.FillPorts();
  // Eight here would mean the second fill appended to the first.
  EXPECT_EQ(config.Ports().size(), 4u);

  // With an empty /dev/ there are no ports at all. A text with an empty port must still load and
  // save as an empty element.
  TComPortConfig none(Listing({{"/dev/", {}}}));
  none.FillPorts();
  EXPECT_TRUE(none.Ports().empty());
  none.LoadXml(DriverText(""));
  EXPECT_NE(none.SaveXml().find("<port></port>"), std::string::npos) << none.SaveXml();
}

// One load case: the text handed to LoadXml, then the port, read timeout and PortMissing()
// expected afterwards. Every case starts from port /dev/ttyS0 and timeout 300.
struct TLoadCase {
  const char* Name;
  std::string Text;
  std::string Port;
  std::int32_t ReadTimeout;
  bool Missing;
};

// Parameterised fixture. Each case is named by its Name field through the generator at the end of
// INSTANTIATE_TEST_SUITE_P.
class ComPortConfigLoad : public ::testing::TestWithParam<TLoadCase> {};

TEST_P(ComPortConfigLoad, TakesPortAndReadTimeoutOnly) {
  TComPortConfig config(kThreePorts);
  config.FillPorts();
  // Setting a known prior state shows which values a text replaces and which it leaves alone. For
  // example, a text without read_timeout must leave 300.
  config.SetPort("/dev/ttyS0");
  config.SetReadTimeout(300);
  config.LoadXml(GetParam().Text);
  EXPECT_EQ(config.Port(), GetParam().Port);
  EXPECT_EQ(config.ReadTimeout(), GetParam().ReadTimeout);
  EXPECT_EQ(config.PortMissing(), GetParam().Missing);
  // The listing stays at three whatever the text. An absent port is expected to be held apart from
  // Ports(), unlike a configured port that exists or a live pseudo-terminal.
  EXPECT_EQ(config.Ports().size(), 3u);
  const std::string written = config.SaveXml();
  EXPECT_NE(written.find("<port>" + GetParam().Port + "</port>"), std::string::npos) << written;
  // Whatever baud rate the text carried (4 in the first case), the written text always has 9.
  EXPECT_NE(written.find("<baud_rate>9</baud_rate>"), std::string::npos) << written;
}

// A configured port that exists is offered as it is, whatever its name: a
// link to the simulated device's terminal, a modem port.
TEST(ComPortConfig, AConfiguredPortThatExistsIsListedNotMissing) {
  // One port lies outside /dev/, under a folder listed by the map. The other lies in /dev/ but is
  // not matched by the patterns. Both appear in their folder's listing, so each should join the
  // three patterned ports to make four.
  for (const std::string port : {"/tmp/sim/tty", "/dev/ttyACM0"}) {
    // Built afresh on each pass so the first port cannot linger in the second pass's list.
    TComPortConfig config(Listing(
        {{"/dev/", {"ttyUSB1", "ttyS0", "ttyUSB0", "ttyACM0"}}, {"/tmp/sim/", {"dev.out", "tty"}}}));
    config.FillPorts();
    config.LoadXml(DriverText(port));
    EXPECT_EQ(config.Port(), port);
    EXPECT_FALSE(config.PortMissing()) << port;
    EXPECT_EQ(config.Ports().size(), 4u) << port;
  }
}

// Worked cases: "/DEV/TTYUSB0" maps to the listed spelling "/dev/ttyUSB0". A non-integer "5x"
// gives 500, not the prior 300. The value 5 is raised to 10, and 20000 is lowered to 10000.
// Missing elements, and a text under another root element, leave the prior values untouched.
INSTANTIATE_TEST_SUITE_P(
    Texts, ComPortConfigLoad,
    ::testing::Values(
        TLoadCase{
            "ListedPortAndOwnBaudRate",
            DriverText("/dev/ttyUSB1", "<baud_rate>4</baud_rate><read_timeout>700</read_timeout>"),
            "/dev/ttyUSB1", 700, false},
        TLoadCase{"PortMatchedWithoutRegardToCase", DriverText("/DEV/TTYUSB0"), "/dev/ttyUSB0", 300,
                  false},
        TLoadCase{"AbsentPortKept", DriverText("/dev/ttyUSB7"), "/dev/ttyUSB7", 300, true},
        TLoadCase{"AbsentPseudoTerminalKept", DriverText("/dev/pts/999999"), "/dev/pts/999999", 300,
                  true},
        TLoadCase{"EmptyPortSelectsNone", DriverText(""), "", 300, false},
        TLoadCase{"TimeoutNotAnInteger",
                  DriverText("/dev/ttyS0", "<read_timeout>5x</read_timeout>"), "/dev/ttyS0", 500,
                  false},
        TLoadCase{"TimeoutBelowTheLimit",
                  DriverText("/dev/ttyS0", "<read_timeout>5</read_timeout>"), "/dev/ttyS0", 10,
                  false},
        TLoadCase{"TimeoutAboveTheLimit",
                  DriverText("/dev/ttyS0", "<read_timeout>20000</read_timeout>"), "/dev/ttyS0",
                  10000, false},
        TLoadCase{"MissingElementsKeepTheirValues",
                  "<serial_driver_configuration><baud_rate>4</baud_rate>"
                  "</serial_driver_configuration>",
                  "/dev/ttyS0", 300, false},
        TLoadCase{"OtherRootChangesNothing",
                  "<kestrova_protocol_settings><port>/dev/ttyUSB0</port><read_timeout>700"
                  "</read_timeout></kestrova_protocol_settings>",
                  "/dev/ttyS0", 300, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The exact expected text shows the write format: a fixed element order, a two-space indent, and
// port and read_timeout taken from the load. Baud 9, data bits 1, stop bits 0, parity 0 and
// inter-byte 5 are written regardless of what was read. check_echo is dropped.
TEST(ComPortConfig, WritesTheWholeDriverTextWithFixedFields) {
  TComPortConfig config(kThreePorts);
  config.FillPorts();
  config.LoadXml(
      DriverText("/dev/ttyUSB0",
                 "<baud_rate>4</baud_rate><data_bits>0</data_bits><stop_bits>2</stop_bits>"
                 "<parity>1</parity><read_timeout>750</read_timeout>"
                 "<inter_byte_timeout>50</inter_byte_timeout><check_echo>1</check_echo>"));
  EXPECT_EQ(config.SaveXml(),
            "<?xml version=\"1.0\"?>\n"
            "<serial_driver_configuration>\n"
            "  <port>/dev/ttyUSB0</port>\n"
            "  <read_timeout>750</read_timeout>\n"
            "  <baud_rate>9</baud_rate>\n"
            "  <data_bits>1</data_bits>\n"
            "  <stop_bits>0</stop_bits>\n"
            "  <parity>0</parity>\n"
            "  <inter_byte_timeout>5</inter_byte_timeout>\n"
            "</serial_driver_configuration>\n");
}

// The text lacks its opening '<', so it is not XML. LoadXml must raise shared::FormatError and
// leave the port and timeout from the previous load, so a failed load changes nothing.
TEST(ComPortConfig, TextThatIsNoXmlRaisesAndChangesNothing) {
  TComPortConfig config(kThreePorts);
  config.FillPorts();
  config.LoadXml(DriverText("/dev/ttyUSB0", "<read_timeout>700</read_timeout>"));
  EXPECT_THROW(config.LoadXml("port>/dev/ttyS0</port>"), shared::FormatError);
  EXPECT_EQ(config.Port(), "/dev/ttyUSB0");
  EXPECT_EQ(config.ReadTimeout(), 700);
}

// A pseudo-terminal path is not in the /dev/ map. Its folder is listed from the real file system,
// so the configured port is found there and not marked missing.
TEST(ComPortConfig, ListsTheConfiguredPseudoTerminalWhileItExists) {
  TPseudoTerminal terminal;
  ASSERT_FALSE(terminal.Path.empty());
  TComPortConfig config(kThreePorts);
  config.FillPorts();
  config.LoadXml(DriverText(terminal.Path));
  EXPECT_EQ(config.Port(), terminal.Path);
  EXPECT_FALSE(config.PortMissing());
  // Sorted in with the serial devices ("/dev/pts/" before "/dev/tty").
  EXPECT_EQ(config.Ports(), (std::vector<std::string>{terminal.Path, "/dev/ttyS0", "/dev/ttyUSB0",
                                                      "/dev/ttyUSB1"}));
  // A refill keeps it while it is the port.
  config.FillPorts();
  // After a refill the terminal is still one of four ports and still not missing.
  EXPECT_EQ(config.Ports().size(), 4u);
  EXPECT_FALSE(config.PortMissing());
}

// PassThrough runs a stored text through the same read and write rules with no dialog. The absent
// port and the 900 ms timeout survive, baud becomes 9, and the unknown reset_delay element
// disappears.
TEST(ComPortConfig, PassThroughKeepsPortAndReadTimeoutOnly) {
  const std::string stored = DriverText("/dev/ttyUSB7",
                                        "<baud_rate>4</baud_rate><read_timeout>900</read_timeout>"
                                        "<reset_delay>30</reset_delay>");
  const std::string text = TComPortConfig::PassThrough(stored, kThreePorts);
  EXPECT_NE(text.find("<port>/dev/ttyUSB7</port>"), std::string::npos) << text;
  EXPECT_NE(text.find("<read_timeout>900</read_timeout>"), std::string::npos) << text;
  EXPECT_NE(text.find("<baud_rate>9</baud_rate>"), std::string::npos) << text;
  EXPECT_EQ(text.find("reset_delay"), std::string::npos) << text;
}

// ---- The dialog ------------------------------------------------------------------------

class ComConfigForm : public ::testing::Test {
 protected:
  // Runs the dialog on text; while it is up, act does what the user does.
  bool Run(std::string& text, std::function<void()> act) {
    // A zero-delay single shot with Form as context is queued on the event loop. It therefore
    // fires only once Execute's modal loop is running, which Shown confirms by recording
    // visibility at that moment.
    QTimer::singleShot(0, &Form, [this, act = std::move(act)] {
      Shown = Form.isVisible();
      act();
    });
    // Execute's result is what the tests assert: true after OK, false after Cancel or reject().
    // Only in the true case is the text rewritten.
    return Form.Execute(text);
  }
  // Each test gets a fresh, parentless dialog over the three-port listing.
  TComConfigForm Form{nullptr, kThreePorts};
  bool Shown = false;
};

// A new dialog already lists the three ports sorted and selects none, so construction fills the
// list. The combo is not editable, so the user can pick only listed entries. The spin box limits,
// 10 to 10000, match the clamps seen in the load cases, and 500 is the default.
TEST_F(ComConfigForm, StartsWithTheSortedPortsNoneSelectedAndTheTimeoutLimits) {
  EXPECT_EQ(ComboTexts(*Form.CoBPort),
            (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
  EXPECT_EQ(Form.CoBPort->currentIndex(), -1);
  EXPECT_FALSE(Form.CoBPort->isEditable());
  EXPECT_EQ(Form.EDReadTimeout->minimum(), 10);
  EXPECT_EQ(Form.EDReadTimeout->maximum(), 10000);
  EXPECT_EQ(Form.EDReadTimeout->singleStep(), 10);
  EXPECT_EQ(Form.EDReadTimeout->suffix().trimmed(), QStringLiteral("[ms]"));
  EXPECT_EQ(Form.EDReadTimeout->value(), 500);
  // The label's buddy is the spin box, so the label's mnemonic moves focus to it.
  EXPECT_EQ(Form.LBReadTimeout->buddy(), Form.EDReadTimeout);
}

// The absent port is shown as the current entry, with its path, a space and a "missing" marker,
// and a colour. OK without choosing still writes the bare path back, keeps 80 ms (within limits)
// and fixes baud to 9.
TEST_F(ComConfigForm, OkWithoutAChoiceKeepsAnAbsentPortAndFixesTheOtherFields) {
  std::string text =
      DriverText("/dev/ttyUSB7", "<baud_rate>4</baud_rate><read_timeout>80</read_timeout>");
  QString shownText;
  bool marked = false;
  ASSERT_TRUE(Run(text, [&] {
    shownText = Form.CoBPort->currentText();
    // isValid() is true only when a foreground colour has been set on the current item, which is
    // the visual mark of a missing port.
    marked = Form.CoBPort->itemData(Form.CoBPort->currentIndex(), Qt::ForegroundRole).isValid();
    Form.BUOK->click();
  }));
  EXPECT_TRUE(Shown);
  EXPECT_TRUE(shownText.startsWith(QStringLiteral("/dev/ttyUSB7 "))) << shownText.toStdString();
  EXPECT_TRUE(shownText.contains(QStringLiteral("missing"))) << shownText.toStdString();
  EXPECT_TRUE(marked);
  EXPECT_NE(text.find("<port>/dev/ttyUSB7</port>"), std::string::npos) << text;
  EXPECT_NE(text.find("<read_timeout>80</read_timeout>"), std::string::npos) << text;
  EXPECT_NE(text.find("<baud_rate>9</baud_rate>"), std::string::npos) << text;
}

// Picking a listed port replaces the absent one. 1200 ms lies within 10 to 10000, so it is written
// unchanged.
TEST_F(ComConfigForm, TheUsersChoiceIsWritten) {
  std::string text = DriverText("/dev/ttyUSB7");
  ASSERT_TRUE(Run(text, [&] {
    Form.CoBPort->setCurrentIndex(Form.CoBPort->findText(QStringLiteral("/dev/ttyUSB1")));
    Form.EDReadTimeout->setValue(1200);
    Form.BUOK->click();
  }));
  EXPECT_NE(text.find("<port>/dev/ttyUSB1</port>"), std::string::npos) << text;
  EXPECT_NE(text.find("<read_timeout>1200</read_timeout>"), std::string::npos) << text;
}

// Both the Cancel button and a direct reject() must return false and leave the text byte for byte,
// even after the selection was changed.
TEST_F(ComConfigForm, CancelLeavesTheTextAsItWas) {
  const std::string before = DriverText("/dev/ttyUSB0", "<baud_rate>4</baud_rate>");
  std::string text = before;
  EXPECT_FALSE(Run(text, [&] {
    Form.CoBPort->setCurrentIndex(0);
    Form.BUCancel->click();
  }));
  EXPECT_EQ(text, before);
  text = before;
  EXPECT_FALSE(Run(text, [&] { Form.reject(); }));
  EXPECT_EQ(text, before);
}

// LoadXml on the form, without Execute, already selects the port. Defaults then clears the
// selection and sets 500 ms, and the saved text shows an empty port with the same fixed fields.
TEST_F(ComConfigForm, DefaultsSelectNoPortAndWriteTheGoldenText) {
  Form.LoadXml(DriverText("/dev/ttyUSB0", "<read_timeout>700</read_timeout>"));
  EXPECT_EQ(Form.CoBPort->currentText(), QStringLiteral("/dev/ttyUSB0"));
  Form.BUDefaults->click();
  EXPECT_EQ(Form.CoBPort->currentIndex(), -1);
  EXPECT_EQ(Form.EDReadTimeout->value(), 500);
  EXPECT_EQ(Form.SaveXml(),
            "<?xml version=\"1.0\"?>\n"
            "<serial_driver_configuration>\n"
            "  <port></port>\n"
            "  <read_timeout>500</read_timeout>\n"
            "  <baud_rate>9</baud_rate>\n"
            "  <data_bits>1</data_bits>\n"
            "  <stop_bits>0</stop_bits>\n"
            "  <parity>0</parity>\n"
            "  <inter_byte_timeout>5</inter_byte_timeout>\n"
            "</serial_driver_configuration>\n");
}

// The live terminal appears first in the combo as a plain path, without a missing marker, and OK
// writes it back unchanged.
TEST_F(ComConfigForm, ListsALivePseudoTerminalAsAnOrdinaryPort) {
  TPseudoTerminal terminal;
  ASSERT_FALSE(terminal.Path.empty());
  std::string text = DriverText(terminal.Path);
  ASSERT_TRUE(Run(text, [&] { Form.BUOK->click(); }));
  EXPECT_EQ(ComboTexts(*Form.CoBPort), (std::vector<std::string>{terminal.Path, "/dev/ttyS0",
                                                                 "/dev/ttyUSB0", "/dev/ttyUSB1"}));
  EXPECT_EQ(Form.CoBPort->currentText().toStdString(), terminal.Path);
  EXPECT_NE(text.find("<port>" + terminal.Path + "</port>"), std::string::npos) << text;
}

// The text is parsed before the dialog is shown. The throw must leave Form hidden and the string
// untouched.
TEST_F(ComConfigForm, TextThatIsNoXmlRaisesBeforeTheDialogShows) {
  std::string text = "port>/dev/ttyS0</port>";
  EXPECT_THROW(Form.Execute(text), shared::FormatError);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(text, "port>/dev/ttyS0</port>");
}

// Section points at the language set's root. Localize must take its texts from the
// com_driver_localization child only: btn_ok at the root is ignored. Localize must also leave
// Section as it found it. Keys without an entry, such as the cancel text, keep their built-in
// wording.
TEST_F(ComConfigForm, LocalizesFromItsOwnSectionOnly) {
  TXmlLoc document;
  document.SetText(
      "<surpiodesk_common_language_set><btn_ok>Root</btn_ok>"
      "<com_driver_localization><CAPTION>Konfigurace ovladace</CAPTION><port>Port X:</port>"
      "<portsettings>Nastaveni</portsettings><timeouts>Casy:</timeouts>"
      "<readtimeout>Cteni:</readtimeout><defaults>Vychozi</defaults><ok>Ano</ok>"
      "<port_missing>(chybi)</port_missing></com_driver_localization>"
      "</surpiodesk_common_language_set>");
  shared::TXmlNode* root = document.Nodes().NodeByName("surpiodesk_common_language_set");
  document.Section = root;
  // An absent port is loaded first, so the combo's marker can be seen to follow port_missing:
  // "(chybi)" replaces the built-in marker.
  Form.LoadXml(DriverText("/dev/ttyUSB7"));
  Form.Localize(document);
  EXPECT_EQ(document.Section, root);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Konfigurace ovladace"));
  EXPECT_EQ(Form.LBPort->text(), QStringLiteral("Port X:"));
  EXPECT_EQ(Form.GBSettings->title(), QStringLiteral("Nastaveni"));
  EXPECT_EQ(Form.GBTimeouts->title(), QStringLiteral("Casy:"));
  EXPECT_EQ(Form.LBReadTimeout->text(), QStringLiteral("Cteni:"));
  EXPECT_EQ(Form.BUDefaults->text(), QStringLiteral("Vychozi"));
  EXPECT_EQ(Form.BUOK->text(), QStringLiteral("Ano"));
  EXPECT_EQ(Form.BUCancel->text(), QStringLiteral("Cancel"));  // no key: kept
  EXPECT_EQ(Form.CoBPort->currentText(), QStringLiteral("/dev/ttyUSB7 (chybi)"));

  // Without the section nothing is taken, not even keys of the same name.
  TComConfigForm other(nullptr, kThreePorts);
  TXmlLoc bare;
  bare.SetText(
      "<surpiodesk_common_language_set><ok>Ano</ok><caption>X</caption>"
      "</surpiodesk_common_language_set>");
  // This set has no com_driver_localization child. Its root-level ok and caption must be ignored,
  // leaving the built-in English texts.
  bare.Section = bare.Nodes().NodeByName("surpiodesk_common_language_set");
  other.Localize(bare);
  EXPECT_EQ(other.BUOK->text(), QStringLiteral("OK"));
  EXPECT_EQ(other.windowTitle(), QStringLiteral("USB/COM driver configuration"));
}

// ---- The configure action of the main window ----------------------------------------------

class ComConfigAction : public test::TRunningForm {
 protected:
  // The connection status stub is set before the test acts. The main window must own a
  // TComConfigForm child, which findChild locates so the tests can press its buttons.
  void SetUp() override {
    TRunningForm::SetUp();
    Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 3);
    Dialog = Form->findChild<TComConfigForm*>();
    ASSERT_NE(Dialog, nullptr);
  }
  // ACConfig with the dialog answered by act; the texts handed to the
  // driver meanwhile.
  std::vector<std::string> Configure(std::function<void()> act) {
    // The call count before triggering lets the parser below see only the calls this configure run
    // made.
    const std::size_t before = Folder.Stub().Calls().size();
    // Queued on the dialog, act fires once the modal dialog opened by trigger is in its event
    // loop. The calls are read only after trigger has returned.
    QTimer::singleShot(0, Dialog, std::move(act));
    // Disconnected: the state in which the action is offered.
    Form->Actions().ACConfig->setEnabled(true);
    Form->Actions().ACConfig->trigger();
    // A text argument spans several lines of the call log.
    const std::vector<std::string> calls = Folder.Stub().Calls();
    std::string log;
    for (std::size_t i = before; i < calls.size(); ++i) log += calls[i] + "\n";
    std::vector<std::string> loads;
    const std::string call = "QVPluginListIQVPluginListLoadConfig(";
    for (std::size_t at = log.find(call); at != std::string::npos;) {
      const std::size_t next = log.find(call, at + call.size());
      // npos is the largest size_t, so std::min picks whichever end was found. If neither was
      // found, end is npos and substr takes the rest of the log.
      const std::size_t end = std::min(next, log.find("\nQV", at));
      loads.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = next;
    }
    return loads;
  }
  TComConfigForm* Dialog = nullptr;
};

// SaveConfig hands the dialog a text with baud 4. On OK, exactly one LoadConfig carries it back
// with baud 9 and no message box appears. On Cancel, no LoadConfig is made and still no box
// appears.
TEST_F(ComConfigAction, HandsTheEditedTextToTheDriverOnOkOnly) {
  Folder.Stub().SetText("QVPluginListIQVPluginListSaveConfig",
                        DriverText("/dev/ttyUSB7", "<baud_rate>4</baud_rate>"));
  Folder.Stub().SetNumber("QVPluginListIQVPluginListSaveConfig", 1);
  Folder.Stub().SetNumber("QVPluginListIQVPluginListLoadConfig", 1);
  std::vector<std::string> loads = Configure([this] { Dialog->BUOK->click(); });
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_NE(loads[0].find("<port>/dev/ttyUSB7</port>"), std::string::npos) << loads[0];
  EXPECT_NE(loads[0].find("<baud_rate>9</baud_rate>"), std::string::npos) << loads[0];
  EXPECT_TRUE(Boxes.Calls.empty());

  EXPECT_TRUE(Configure([this] { Dialog->BUCancel->click(); }).empty());
  EXPECT_TRUE(Boxes.Calls.empty());
}

// LoadConfig answering 0 counts as a refusal: the one load is made and a Stop box is shown. Next,
// a SaveConfig text that is not XML fails before the dialog opens, so act never fires and no load
// is made. The box this produces mentions XML. Boxes.Calls accumulates, hence index 1.
TEST_F(ComConfigAction, ARefusedTextIsShown) {
  Folder.Stub().SetText("QVPluginListIQVPluginListSaveConfig", DriverText("/dev/ttyUSB7"));
  Folder.Stub().SetNumber("QVPluginListIQVPluginListSaveConfig", 1);
  Folder.Stub().SetNumber("QVPluginListIQVPluginListLoadConfig", 0);
  EXPECT_EQ(Configure([this] { Dialog->BUOK->click(); }).size(), 1u);
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Stop);

  Folder.Stub().SetText("QVPluginListIQVPluginListSaveConfig", "not xml</x>");
  Folder.Stub().SetNumber("QVPluginListIQVPluginListSaveConfig", 1);
  EXPECT_TRUE(Configure([] {}).empty());
  ASSERT_EQ(Boxes.Calls.size(), 2u);
  EXPECT_NE(Boxes.Calls[1].Text.find("XML"), std::string::npos) << Boxes.Calls[1].Text;
}

// ---- A picture for a person to look at (only with SURPIO_SCREENSHOT_DIR, under X) ----

TEST(ComConfigScreenshot, PseudoTerminalAndMissingEntries) {
  // Runs only when the variable names a folder; an empty value counts as unset. mkpath below also
  // creates any missing parent folders.
  const char* folder = std::getenv("SURPIO_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "SURPIO_SCREENSHOT_DIR not set";
  QDir().mkpath(QString::fromLocal8Bit(folder));
  TPseudoTerminal terminal;
  ASSERT_FALSE(terminal.Path.empty());
  TComConfigForm form(nullptr, kThreePorts);
  // The device's terminal listed by a first text, then a stored port that
  // is not present.
  form.LoadXml(DriverText(terminal.Path));
  // The second load's absent port becomes the current entry, while the terminal from the first
  // load should stay in the list.
  form.LoadXml(DriverText("/dev/ttyUSB7", "<read_timeout>750</read_timeout>"));
  form.show();
  // The waits let the event loop lay out and paint before each capture.
  QTest::qWait(200);
  // grab() renders the dialog alone. The popup list is a separate window, which is why the open
  // state is captured from the screen instead.
  const QPixmap closed = form.grab();
  // The list open, the pointer on the terminal, so that the missing entry
  // shows in its own colour.
  form.CoBPort->showPopup();
  QTest::qWait(300);
  if (QAbstractItemView* list = form.CoBPort->view())
    list->setCurrentIndex(list->model()->index(0, 0));
  QTest::qWait(100);
  // The dialog's and popup's frames are united so that a list extending past the dialog is inside
  // the capture.
  QRect area = form.frameGeometry();
  if (QWidget* popup = QApplication::activePopupWidget())
    area = area.united(popup->frameGeometry());
  const QPixmap open =
      form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  // Both pictures are placed side by side on white, 16 pixels apart, at the height of the taller
  // one.
  QPixmap both(closed.width() + open.width() + 16, std::max(closed.height(), open.height()));
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, closed);
  painter.drawPixmap(closed.width() + 16, 0, open);
  painter.end();
  ASSERT_TRUE(both.save(QDir(QString::fromLocal8Bit(folder)).filePath("dialog.png")));
  // Closes the popup that showPopup opened before the form is destroyed.
  form.CoBPort->hidePopup();
}

}  // namespace
}  // namespace surpio::desk
