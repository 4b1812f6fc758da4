// Firmware update: the package file, the server request against a loopback
// HTTP server of the test's own, the checks on what the server sends, Cancel,
// and the outdated-firmware question.
#include "desktop/shell/files/firmware_update.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <utility>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/device/firmware_checks.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/forms/progress_frame.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/items/page_seam.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"
#include "tests/desktop/shell/files/firmware_server.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::Entries;
using test::TServer;
using test::Zip;

// The update over a plain window, with what it asked of the host recorded.
// The configuration folder is a subfolder, so that anything written beside
// it shows.
class FirmwareUpdate : public ::testing::Test {
 protected:
  // The configuration folder is a subfolder of Root, so Beside() shows anything written next to
  // it.
  FirmwareUpdate() {
    QDir(Root.path()).mkdir(QStringLiteral("config"));
    // The host callbacks record into members. The server and folder callbacks read the members
    // when called, so a test may change ServerUrl after construction, as
    // ServersThatCannotBeReachedOrAreRefused does.
    Update = std::make_unique<TFirmwareUpdate>(
        &Window, Progress,
        TFirmwareHost{
            [this](std::int32_t level, const std::string& text) { Log.emplace_back(level, text); },
            [this] { ++LogPageShown; }, [this] { ++ReadProgressClosed; },
            [this](const std::string& path) { Downloads.push_back(path); }, [] { return true; },
            [this] { return ServerUrl; }, [this] { return Folder(); }});
    // Ends gets one flag per finished request: true after a package was downloaded, false after a
    // refusal or a cancel, as the tests below expect.
    QObject::connect(Update.get(), &TFirmwareUpdate::Finished,
                     [this](bool queued) { Ends.push_back(queued); });
    ServerUrl = Server.Url();
  }
  // Ends in "/", so file names can be appended directly.
  [[nodiscard]] std::string Folder() const {
    return Root.filePath(QStringLiteral("config")).toStdString() + "/";
  }
  // The files in the configuration folder, and anything beside it.
  [[nodiscard]] QStringList Files() const {
    return QDir(QString::fromStdString(Folder())).entryList(QDir::Files | QDir::Hidden);
  }
  [[nodiscard]] QStringList Beside() const {
    // Lists every entry in Root except "." and ".."; a clean run leaves only "config".
    return QDir(Root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // Starts a request and waits for its end.
  bool Run() {
    // A start that returns false ends at once. Otherwise qWaitFor spins the event loop, which also
    // runs TServer's socket handlers on this thread, until Finished arrives or ten seconds pass.
    const std::size_t before = Ends.size();
    if (!Update->AutoFirmwareUpdate()) return false;
    return QTest::qWaitFor([&] { return Ends.size() > before; }, 10000);
  }
  [[nodiscard]] std::string FailureText(const std::string& reason) const {
    // The box text a failure with this reason shows.
    return shared::PascalFormat(Message(TMsg::MsgFirmwareFailed), reason);
  }

  test::TMessageBoxes Boxes;
  QTemporaryDir Root;
  QWidget Window;
  // Declared after Window, so it is destroyed before its parent; otherwise Window would delete a
  // member object.
  TProgressForm Progress{&Window};
  TServer Server;
  std::string ServerUrl;
  // Declared after the window, the progress form and the server, so the update is destroyed before
  // any of them.
  std::unique_ptr<TFirmwareUpdate> Update;
  std::vector<std::pair<std::int32_t, std::string>> Log;
  std::vector<std::string> Downloads;
  std::vector<bool> Ends;
  int LogPageShown = 0;
  int ReadProgressClosed = 0;
};

TEST_F(FirmwareUpdate, APackageFromTheServerIsSavedUnpackedAndDownloaded) {
  // Only the lower-case .kqf entries count as packages, and the last of them, c.kqf, is the one
  // downloaded.
  const QByteArray zip = Zip({{"readme.txt", "hello"},
                              {"a.kqf", "first package"},
                              {"b.KQF", "upper case does not count"},
                              {"c.kqf", "last package"}});
  // A reply is the kind, the archive name and the version, separated by ";", followed by the
  // archive bytes.
  Server.Body = "FILE;pkg;1.7;" + zip;
  ASSERT_TRUE(Run());
  // front() is evaluated only when the expectation fails, and then Calls is not empty.
  EXPECT_TRUE(Boxes.Calls.empty()) << Boxes.Calls.front().Text;
  ASSERT_EQ(Server.Requests.size(), 1u);
  EXPECT_EQ(Server.Requests[0],
            "GET /remote.php?action=getfirmware&productcode=stk&swversion=6 HTTP/1.1");

  // The archive is saved under the name from the reply plus ".zip"; readme.txt and b.KQF are not
  // unpacked.
  EXPECT_EQ(Files(), (QStringList{"a.kqf", "c.kqf", "pkg.zip"}));
  EXPECT_EQ(Beside(), QStringList{"config"});
  QFile saved(QString::fromStdString(Folder() + "pkg.zip"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), zip);
  QFile last(QString::fromStdString(Folder() + "c.kqf"));
  ASSERT_TRUE(last.open(QIODevice::ReadOnly));
  EXPECT_EQ(last.readAll(), QByteArray("last package"));

  EXPECT_EQ(Downloads, std::vector<std::string>{Folder() + "c.kqf"});
  EXPECT_EQ(Update->FFirmwareFile, Folder() + "c.kqf");
  EXPECT_EQ(Ends, std::vector<bool>{true});
  EXPECT_EQ(LogPageShown, 1);
  const std::string archive = Folder() + "pkg.zip";
  // Every step is logged at level 3, ending with the download of the last package.
  const std::vector<std::pair<std::int32_t, std::string>> expected = {
      {3, "Starting firmware download..."},
      {3, "Connecting to database at \"" + ServerUrl + "\"..."},
      {3, "Corresponding firmware found, version: \"1.7\", file: \"pkg\"."},
      {3, "Firmware file downloaded and saved to: \"" + archive + "\"."},
      {3, "Unpacking firmware file: \"" + archive + "\"..."},
      {3, "Downloading firmware file: \"" + Folder() + "c.kqf\"..."}};
  EXPECT_EQ(Log, expected);
  EXPECT_FALSE(Update->Running());
  // The progress frame may go after Finished, so the test waits for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Progress.Frame("firmware") == nullptr; }, 2000));
}

TEST_F(FirmwareUpdate, TheServersRefusalIsShownAndNothingIsWritten) {
  // "ERR;" and a reason: the server refuses; the reason appears in the box.
  Server.Body = "ERR;unknown product";
  ASSERT_TRUE(Run());
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text,
            "Firmware auto update procedure failed (unknown product).\n"
            "Please download and update firmware manually.");
  EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Stop);
  // The failure is logged at level 1 with the box's own text.
  EXPECT_EQ(Log.back(), std::make_pair(1, Boxes.Calls[0].Text));
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(Downloads.empty());
  EXPECT_EQ(Ends, std::vector<bool>{false});
}

struct TBadReply {
  const char* Name;
  int Status;
  // The body and the reason are built only when a case runs, not when the table is made.
  std::function<QByteArray()> Body;
  std::function<std::string()> Reason;
  // -1 sends the true Content-Length; StreamWithoutLength sends none at all.
  qint64 ClaimedLength = -1;
  bool StreamWithoutLength = false;
};

// Lets gtest print a parameter by its name.
void PrintTo(const TBadReply& c, std::ostream* out) { *out << c.Name; }

class BadReplies : public FirmwareUpdate, public ::testing::WithParamInterface<TBadReply> {};

// Each refusal names its reason, writes nothing outside the folder, unpacks
// no package and downloads nothing.
TEST_P(BadReplies, AreRefusedWithTheirReason) {
  const TBadReply& c = GetParam();
  Server.Status = c.Status;
  Server.Body = c.Body();
  Server.ClaimedLength = c.ClaimedLength;
  Server.StreamWithoutLength = c.StreamWithoutLength;
  ASSERT_TRUE(Run());
  const std::string reason = c.Reason();
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, FailureText(reason));
  EXPECT_TRUE(Downloads.empty());
  EXPECT_EQ(Ends, std::vector<bool>{false});
  EXPECT_EQ(Beside(), QStringList{"config"});
  // A refusal made after the archive was saved may leave pkg.zip, but no other file.
  for (const QString& file : Files()) EXPECT_EQ(file, QStringLiteral("pkg.zip"));
}

// The reason as the message table words it.
std::function<std::string()> Said(TMsg id) {
  return [id] { return Message(id); };
}
template <class T>
std::function<std::string()> Said(TMsg id, T argument) {
  // The argument is formatted into the message when the reason is asked for.
  return [id, argument] { return shared::PascalFormat(Message(id), argument); };
}

QByteArray Reply(const Entries& entries) { return "FILE;pkg;2.0;" + Zip(entries); }

// ClaimsTooMuch claims 16 MiB + 1 in Content-Length but sends a short body; SendsTooMuch sends no
// length and streams more than 16 MiB. Both are refused with the 16 MiB limit named.
INSTANTIATE_TEST_SUITE_P(
    Table, BadReplies,
    ::testing::Values(
        TBadReply{"NotFound", 404,
                  [] {
                    // A 404 is refused even when its body is a valid package.
                    return Reply({{"a.kqf", "x"}});
                  },
                  Said(TMsg::ErrFirmwareDownloadBadresponse)},
        TBadReply{"EmptyBody", 200, [] { return QByteArray(); },
                  Said(TMsg::ErrFirmwareDownloadBadresponse)},
        TBadReply{"ClaimsTooMuch", 200, [] { return QByteArray("FILE;pkg;"); },
                  Said(TMsg::FirmwareReplyTooLarge, 16), 16 * firmware::kMiB + 1},
        TBadReply{"SendsTooMuch", 200,
                  [] { return QByteArray("FILE;pkg;2.0;") + QByteArray(16 * firmware::kMiB, 'z'); },
                  Said(TMsg::FirmwareReplyTooLarge, 16), -1, true},
        TBadReply{"ZipBomb", 200,
                  [] {
                    // Zeros compress well, so the reply stays small while the single entry unpacks
                    // to 16 MiB + 1.
                    return Reply({{"big.kqf", QByteArray(16 * firmware::kMiB + 1, '\0')}});
                  },
                  Said(TMsg::FirmwareUnpackTooLarge, 16)},
        TBadReply{"EntriesTogetherTooLarge", 200,
                  [] {
                    // Each 6 MiB entry is under the limit, but together they make 18 MiB, which is
                    // over it.
                    const QByteArray part(6 * firmware::kMiB, '\0');
                    return Reply({{"a.kqf", part}, {"b.kqf", part}, {"c.kqf", part}});
                  },
                  Said(TMsg::FirmwareUnpackTooLarge, 16)},
        TBadReply{"EntryClimbsOut", 200,
                  [] {
                    // Entry names that climb out of the folder, are absolute or lie in a subfolder
                    // are refused and named in the reason.
                    return Reply({{"../evil.kqf", "x"}});
                  },
                  Said(TMsg::FirmwareNameRefused, "../evil.kqf")},
        TBadReply{"AbsoluteEntry", 200,
                  [] {
                    return Reply({{"/abs.kqf", "x"}});
                  },
                  Said(TMsg::FirmwareNameRefused, "/abs.kqf")},
        TBadReply{"EntryInASubfolder", 200,
                  [] {
                    return Reply({{"x/a.kqf", "x"}});
                  },
                  Said(TMsg::FirmwareNameRefused, "x/a.kqf")},
        TBadReply{"ArchiveNameClimbsOut", 200,
                  [] {
                    // The archive name from the reply is checked like an entry name.
                    return "FILE;../x;2.0;" + Zip({{"a.kqf", "x"}});
                  },
                  Said(TMsg::FirmwareNameRefused, "../x")},
        TBadReply{"ArchiveNameWithALineBreak", 200,
                  [] {
                    // The reason shows the line break as "?".
                    return "FILE;a\nb;2.0;" + Zip({{"a.kqf", "x"}});
                  },
                  Said(TMsg::FirmwareNameRefused, "a?b")},
        TBadReply{"NoArchiveName", 200, [] { return QByteArray("FILE"); },
                  Said(TMsg::FirmwareNameRefused, "")},
        TBadReply{"NoPackage", 200,
                  [] {
                    // Neither entry is a lower-case .kqf, so there is no package.
                    return Reply({{"readme.txt", "x"}, {"b.KQF", "x"}});
                  },
                  Said(TMsg::ErrFirmwareDownloadBadpackage)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FirmwareUpdate, AnArchiveThatIsNoZipIsNamedInTheReason) {
  Server.Body = "FILE;pkg;2.0;not a zip archive";
  ASSERT_TRUE(Run());
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  // The reason names the full path of the saved archive.
  EXPECT_NE(Boxes.Calls[0].Text.find("cannot read the archive \"" + Folder() + "pkg.zip\""),
            std::string::npos)
      << Boxes.Calls[0].Text;
  // The saved archive stays; nothing is unpacked from it.
  EXPECT_EQ(Files(), QStringList{"pkg.zip"});
  EXPECT_TRUE(Downloads.empty());
}

TEST_F(FirmwareUpdate, ServersThatCannotBeReachedOrAreRefused) {
  struct TCase {
    std::string Server;
    std::string Reason;
  };
  // Listening and then closing yields a loopback port on which nothing listens.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();
  for (const TCase& c :
       {TCase{unreachable, Message(TMsg::ErrFirmwareDownloadNoresponse)},
        TCase{"http://firmware.invalid", shared::PascalFormat(Message(TMsg::FirmwareServerRefused),
                                                              "http://firmware.invalid")},
        TCase{"ftp://127.0.0.1",
              shared::PascalFormat(Message(TMsg::FirmwareServerRefused), "ftp://127.0.0.1")}}) {
    SCOPED_TRACE(c.Server);
    Boxes.Calls.clear();
    Ends.clear();
    ServerUrl = c.Server;
    // A refused address may end before a request starts, so AutoFirmwareUpdate returns false; the
    // box and the false end come either way.
    const bool started = Update->AutoFirmwareUpdate();
    if (started) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !Ends.empty(); }, 10000));
    }
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, FailureText(c.Reason));
    EXPECT_EQ(Ends, std::vector<bool>{false});
  }
  // No request reached the test's own server.
  EXPECT_TRUE(Server.Requests.empty());
  EXPECT_TRUE(Files().isEmpty());
}

TEST(FirmwareRequest, HttpsAnywhereButPlainHttpOnlyOnTheLoopback) {
  for (const char* server : {"https://firmware.invalid", "https://example.org:8443",
                             "http://localhost:8080", "http://127.0.0.2", "http://[::1]:81"}) {
    EXPECT_EQ(firmware::RequestUrl(server),
              std::string(server) + "/remote.php?action=getfirmware&productcode=stk&swversion=6");
  }
  // Non-loopback http, a host that only begins with "localhost", a file URL, an empty text and an
  // https URL without a host all throw.
  for (const char* server :
       {"http://10.0.0.1", "http://localhost.example.org", "file:///tmp/x", "", "https://"}) {
    EXPECT_THROW((void)firmware::RequestUrl(server), TFirmwareError) << server;
  }
}

TEST_F(FirmwareUpdate, CancelEndsTheRequestWithoutAWord) {
  Server.Hold = true;
  Server.Body = "FILE;pkg;1.7;" + Zip({{"a.kqf", "x"}});
  ASSERT_TRUE(Update->AutoFirmwareUpdate());
  // Waits until the request has arrived, so the cancel meets a request that is running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Server.Requests.empty(); }, 5000));
  EXPECT_TRUE(Update->Running());
  TProgressFrame* frame = Progress.Frame("firmware");
  ASSERT_NE(frame, nullptr);
  auto* cancel = frame->findChild<QPushButton*>(QStringLiteral("BUCancel"));
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_FALSE(Update->Running());
  EXPECT_EQ(Ends, std::vector<bool>{false});
  // The answer goes out after the cancel; the box check below shows that it changes nothing.
  Server.Answer();  // too late: nobody listens
  QTest::qWait(50);
  EXPECT_TRUE(Boxes.Calls.empty());
  // The last log line is still at level 3: no failure is logged.
  EXPECT_EQ(Log.back().first, 3);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(Downloads.empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Progress.Frame("firmware") == nullptr; }, 2000));

  // The next request goes ahead as usual.
  Server.Hold = false;
  // A full request after the cancel shows that no state was left behind.
  ASSERT_TRUE(Run());
  EXPECT_EQ(Downloads, std::vector<std::string>{Folder() + "a.kqf"});
}

// The question comes once per connection; a decline or a failed update lets
// it come again, a download does not; it waits while a request runs.
TEST_F(FirmwareUpdate, TheQuestionComesOncePerConnectionUnlessDeclinedOrFailed) {
  TFirmwareChecks checks;
  const std::string question = Message(TMsg::MsgUpdateQuestion);
  // Counts only Yes/No boxes, which is how the question is asked.
  const auto asked = [&] {
    return std::count_if(Boxes.Calls.begin(), Boxes.Calls.end(),
                         [&](const TMessageBoxCall& c) { return c.Buttons == TMsgButtons::YesNo; });
  };

  Update->AskIfDue(checks, true, false);
  EXPECT_EQ(asked(), 0);  // not due
  checks.FAskFirmwareUpdate = true;
  Update->AskIfDue(checks, false, false);
  EXPECT_EQ(asked(), 0);  // not while the connection cannot be ended
  EXPECT_TRUE(checks.FAskFirmwareUpdate);
  // Here the flag is cleared without a question being asked.
  Update->AskIfDue(checks, true, true);
  EXPECT_EQ(asked(), 0);  // not during a download; the flag is spent
  EXPECT_FALSE(checks.FAskFirmwareUpdate);

  // Declined: asked again when due again.
  checks.FAskFirmwareUpdate = true;
  // The answer the next box returns.
  Boxes.Answers = {2};
  Update->AskIfDue(checks, true, false);
  ASSERT_EQ(asked(), 1);
  EXPECT_EQ(Boxes.Calls[0].Text,
            "Incompatible firmware! Read and Write functions not possible!\nDo you want to "
            "download and upgrade firmware to be compatible with this version of Surpiodesk Tesk?");
  EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Question);
  // The read progress is closed when the question is asked.
  EXPECT_EQ(ReadProgressClosed, 1);
  EXPECT_FALSE(checks.FFirmwareAsked);
  EXPECT_TRUE(Server.Requests.empty());

  // Agreed, and the server refuses: asked again.
  Server.Body = "ERR;unknown product";
  checks.FAskFirmwareUpdate = true;
  Boxes.Answers = {1};
  // While the agreed request runs, FFirmwareAsked is set; the refusal clears it again.
  Update->AskIfDue(checks, true, false);
  ASSERT_EQ(asked(), 2);
  EXPECT_TRUE(checks.FFirmwareAsked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Ends.empty(); }, 10000));
  EXPECT_FALSE(checks.FFirmwareAsked);

  // Agreed while the request holds: a question due meanwhile waits.
  Server.Hold = true;
  Server.Body = "FILE;pkg;1.7;" + Zip({{"a.kqf", "x"}});
  checks.FAskFirmwareUpdate = true;
  Boxes.Answers = {1};
  Update->AskIfDue(checks, true, false);
  ASSERT_EQ(asked(), 3);
  checks.FAskFirmwareUpdate = true;
  // No box while the request runs, and the flag stays set so the question can come later.
  Update->AskIfDue(checks, true, false);
  EXPECT_EQ(asked(), 3);
  EXPECT_TRUE(checks.FAskFirmwareUpdate);
  // Two requests in all: the refused one and the one being held.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Requests.size() == 2; }, 5000));
  Server.Answer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ends.size() == 2; }, 10000));
  EXPECT_EQ(Ends.back(), true);
  EXPECT_EQ(Downloads.size(), 1u);
  // The download went: not asked again on this connection.
  EXPECT_TRUE(checks.FFirmwareAsked);
  // The flag is consumed without a question, because a download already went on this connection.
  Update->AskIfDue(checks, true, false);
  EXPECT_EQ(asked(), 3);
  EXPECT_FALSE(checks.FAskFirmwareUpdate);
}

TEST_F(FirmwareUpdate, APickedPackageFileIsDownloadedACancelledDialogDoesNothing) {
  TFileDialogShell dialog(&Window, "ODMain", TFileDialogShell::TKind::Open);
  std::optional<QString> answer;
  QString filter;
  // The hook returns answer: empty at first, which acts as a cancelled dialog.
  TFileDialogShell::SetHook([&](const TFileDialogShell& shown) {
    filter = shown.Filter;
    return answer;
  });
  // Preset, to show that a cancelled dialog leaves it unchanged.
  Update->FFirmwareFile = "before.kqf";
  Update->ChooseFirmwareFile(dialog);
  EXPECT_EQ(Update->FFirmwareFile, "before.kqf");
  EXPECT_TRUE(Downloads.empty());
  EXPECT_EQ(filter, QStringLiteral("Application files (*.kqf)|*.kqf"));
  EXPECT_EQ(dialog.DefaultExt, QStringLiteral("kqf"));

  answer = QStringLiteral("/data/tesk.kqf");
  Update->ChooseFirmwareFile(dialog);
  // Clears the hook so it cannot reach later tests.
  TFileDialogShell::SetHook({});
  EXPECT_EQ(Downloads, std::vector<std::string>{"/data/tesk.kqf"});
  EXPECT_EQ(Update->FFirmwareFile, "/data/tesk.kqf");
}

// ---- In the window -----------------------------------------------------------------

class FirmwareWindow : public test::TRunningForm {};

// The request does not stop the window: its timer keeps the runtime going,
// and the manual update waits for the request's end.
TEST_F(FirmwareWindow, TheTimerRunsDuringASlowReplyAndTheManualUpdateWaits) {
  TServer server;
  server.Hold = true;
  server.Body = "ERR;later";
  const std::string settings = Config.SettingsFile();
  // The old window goes first, and the new window is built after the settings file is written, so
  // it reads this server from the file.
  Form.reset();
  QFile file(QString::fromStdString(settings));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("<?xml version=\"1.0\"?>\n<surpio_tesk_settings><firmware_server>" + server.Url() +
              "</firmware_server></surpio_tesk_settings>\n")
                 .c_str());
  file.close();
  Form = std::make_unique<TMainForm>(Splash, Folder.Path());
  Form->AEMainIdle();
  ASSERT_TRUE(Form->Running());
  ASSERT_EQ(Form->Settings().FirmwareServer, server.Url());
  Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 1);
  // The status is set to 1, and the test waits for the idle runs to enable the update action.
  ASSERT_TRUE(test::WaitIdle([&] { return Form->Actions().ACFWUpdate->isEnabled(); }, 5000));

  ASSERT_TRUE(Form->Firmware().AutoFirmwareUpdate());
  ASSERT_TRUE(test::WaitIdle([&] { return !server.Requests.empty(); }, 5000));
  // Counts the stub's RunPeriodic calls made so far.
  const auto periodic = [&] {
    const std::vector<std::string> calls = Folder.Stub().Calls();
    return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("QVProjectGroupIQVProjectGroupRunPeriodic", 0) == 0;
    });
  };
  const auto before = periodic();
  // At least five more periodic runs while the reply is held: the request does not block the event
  // loop.
  EXPECT_TRUE(test::WaitIdle([&] { return periodic() >= before + 5; }, 5000));
  EXPECT_TRUE(Form->Firmware().Running());
  // The manual update stays disabled until the request ends.
  EXPECT_FALSE(Form->Actions().ACFWUpdate->isEnabled());
  server.Answer();
  ASSERT_TRUE(test::WaitIdle([&] { return !Form->Firmware().Running(); }, 10000));
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, shared::PascalFormat(Message(TMsg::MsgFirmwareFailed), "later"));
}

// The periodic step asks when the device's interface version is outdated,
// and calls the station page only while the connection can be ended.
TEST_F(FirmwareWindow, AnOutdatedDeviceIsAskedAboutAndTheStationPageIsCalledWhileConnected) {
  // A page that counts how often the window asks it to check for a new station.
  struct TStations : TPageSeam {
    void CheckNewStation() override { ++Calls; }
    int Calls = 0;
  } stations;
  Form->Pages().Stations = &stations;
  // Counts boxes carrying the update question with the product name filled in.
  const auto asked = [&] {
    return std::count_if(Boxes.Calls.begin(), Boxes.Calls.end(), [](const TMessageBoxCall& c) {
      return c.Text == shared::PascalFormat(Message(TMsg::MsgUpdateQuestion), "Surpiodesk Tesk");
    });
  };
  // With status 3, the first idle run updates the actions and the second shows that the station
  // page is not called.
  Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 3);
  Form->AEMainIdle();  // the actions follow the status at the end of an idle run
  stations.Calls = 0;
  Form->AEMainIdle();
  EXPECT_EQ(stations.Calls, 0);

  // Status 1 with data received, so the window treats the device as connected.
  Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 1);
  Folder.Stub().SetNumber("QVDataItemGetIQVDataItemDataReceived", 1);
  Form->AEMainIdle();
  TQVDataItem& version = Form->Items().Get("DKVersion");
  // Writes an outdated version into DKVersion and reports the item as updated, which makes the
  // question due.
  const auto outdated = [&] {
    version.SetValueAsInt(5);
    Form->EventItemUpdate(version.Handle());
  };
  outdated();
  ASSERT_TRUE(Form->FirmwareChecks().FAskFirmwareUpdate);
  Boxes.Answers = {2};
  Form->AEMainIdle();
  EXPECT_EQ(asked(), 1);
  // The station page is called while the connection can be ended.
  EXPECT_GE(stations.Calls, 1);
  EXPECT_FALSE(Form->FirmwareChecks().FFirmwareAsked);
  Form->AEMainIdle();
  // The flag was spent by the declined question, so no new one comes until the version is reported
  // again.
  EXPECT_EQ(asked(), 1);  // not due again yet
  outdated();
  Boxes.Answers = {2};
  Form->AEMainIdle();
  EXPECT_EQ(asked(), 2);
  // stations is a local; the pointer is cleared before the local goes out of scope.
  Form->Pages().Stations = nullptr;
}

}  // namespace
}  // namespace surpio::desk
