// Pictures of the windows for a person to look at, taken only when
// SURPIO_SCREENSHOT_DIR names a folder (run under an X server):
//   xvfb-run -a -s "-screen 0 1920x1200x24" env QT_QPA_PLATFORM=xcb
//     SURPIO_SCREENSHOT_DIR=/tmp/shots build/dev/tests/desktop_test --gtest_filter='Screenshots*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "desktop/shell/device/firmware_checks.h"
#include "desktop/shell/files/firmware_update.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/window/main_form.h"
#include "tests/desktop/shell/files/firmware_server.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// Tests are skipped unless SURPIO_SCREENSHOT_DIR names a folder; each picture is written there as
// a PNG named after its scene.
class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("SURPIO_SCREENSHOT_DIR");
    // A missing or empty variable skips every test in this suite, so ordinary runs take no
    // pictures.
    if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "SURPIO_SCREENSHOT_DIR not set";
    Folder = QString::fromLocal8Bit(folder);
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    QDir().mkpath(Folder);
  }
  void Save(QWidget& widget, const QString& name) {
    QTest::qWait(150);  // let layouts and paints settle
    // grab() renders only the widget into a pixmap, so modal boxes on top are left out; a failed
    // save fails the test and reports the picture's name.
    ASSERT_TRUE(widget.grab().save(QDir(Folder).filePath(name + ".png"))) << name.toStdString();
  }
  QString Folder;
};

TEST_F(Screenshots, MainWindowTabsSplashProgressAndLog) {
  test::TConfigFolder config;
  test::TMessageBoxes boxes;
  test::TProgramFolder program(SURPIO_STUB_GOOD);
  // Status 3 is the value the status display shows as "Disconnected.", so the window shows that
  // state.
  program.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 3);
  TSplashForm splash;
  splash.Start(TMainForm::kSplashSteps);
  // Four steps before the picture show the gauge partly filled.
  for (int i = 0; i < 4; ++i) splash.Step();
  Save(splash, "splash");

  TMainForm form(splash, program.Path());
  // The first idle pass has to run before Running() holds and before the pages are filled.
  form.AEMainIdle();
  ASSERT_TRUE(form.Running());
  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  ASSERT_NE(pages, nullptr);
  pages->setCurrentIndex(1);
  Save(form, "window");
  // One file name per tab, indexed by tab number in the loop below.
  const char* names[] = {"tab_input",   "tab_output", "tab_schedules", "tab_other",
                         "tab_weavio",  "tab_stat",   "tab_log"};
  // A log line and two errors are added first so the log tab's picture has content.
  form.Log(5, "Surpiodesk Tesk started");
  form.EventError(1, "No answer from /dev/ttyUSB0, trying again");
  form.EventError(0, "Cannot open serial port /dev/ttyUSB0 (No such file or directory)");
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    Save(form, names[i]);
  }

  // Two progress lines are started under the ids "read" and "event"; SetProgress sets the first to
  // 4 of 10 and the second to 63 of 100.
  form.Progress().Start("read", 10, "Reading configuration...", true);
  form.Progress().SetProgress("read", 4);
  form.Progress().Start("event", 100, "Uploading debug information...", true);
  form.Progress().SetProgress("event", 63);
  Save(form.Progress(), "progress");
  // The close asks a question; the hook answers it with 1 so close() does not wait for a person.
  boxes.Answers = {1};
  form.close();
}

// The pages that are the hardest to fit, at the size the window takes on
// the screen it runs on (named by that screen's size): Other settings,
// Weavio and each statistics tab.
TEST_F(Screenshots, PagesAtTheScreensSize) {
  test::TConfigFolder config;
  test::TMessageBoxes boxes;
  test::TProgramFolder program(SURPIO_STUB_GOOD);
  // Status 1 is shown as "Connected", so these pictures show the connected window.
  program.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 1);
  TSplashForm splash;
  TMainForm form(splash, program.Path());
  form.AEMainIdle();
  ASSERT_TRUE(form.Running());
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  // The prefix is width and height of the available screen area, e.g. an area of 1366 by 728 gives
  // "1366x728_".
  const QString prefix = QStringLiteral("%1x%2_").arg(screen.width()).arg(screen.height());
  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  auto* stats = form.findChild<QTabWidget*>(QStringLiteral("PCStat"));
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(stats, nullptr);
  for (const char* name : {"TSOtherSettings", "TSWeavio"}) {
    // PageIndex turns the page widget found by its object name into its tab index.
    pages->setCurrentIndex(PageIndex(pages, form.findChild<QWidget*>(QLatin1String(name))));
    Save(form, prefix + QLatin1String(name));
  }
  pages->setCurrentIndex(PageIndex(pages, stats));
  for (int i = 0; i < stats->count(); ++i) {
    // Hidden statistics tabs are skipped, so they get no picture.
    if (!stats->isTabVisible(i)) continue;
    stats->setCurrentIndex(i);
    Save(form, prefix + stats->widget(i)->objectName());
  }
  boxes.Answers = {1};
  form.close();
}

// The whole screen, boxes included: the firmware question, then the server
// request's progress with its Cancel button.
TEST_F(Screenshots, FirmwareQuestionAndUpdateProgress) {
  test::TConfigFolder config;
  test::TProgramFolder program(SURPIO_STUB_GOOD);
  program.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 1);
  test::TServer server;
  server.Hold = true;
  {
    QFile settings(QString::fromStdString(config.SettingsFile()));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The settings file names the test server as firmware server; it is written before the window
    // is built.
    settings.write(("<?xml version=\"1.0\"?>\n<surpio_tesk_settings><firmware_server>" +
                    server.Url() + "</firmware_server></surpio_tesk_settings>\n")
                       .c_str());
  }
  TSplashForm splash;
  TMainForm form(splash, program.Path());
  form.AEMainIdle();
  ASSERT_TRUE(form.Running());
  // grabWindow(0) captures the whole screen, so unlike Save it includes modal message boxes.
  const auto screen = [&](const char* name) {
    QTest::qWait(300);
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(Folder).filePath(QString::fromLatin1(name) + ".png")));
  };
  bool asked = false;
  // asked is checked as soon as AskIfDue returns, so this timer has to fire while the question
  // box's own event loop runs; with no modal box up, the lambda returns and asked stays false.
  QTimer::singleShot(500, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    asked = true;
    screen("firmware_question");
    box->buttons().front()->click();  // Yes
  });
  TFirmwareChecks checks;
  checks.FAskFirmwareUpdate = true;
  form.Firmware().AskIfDue(checks, true, false);
  ASSERT_TRUE(asked);
  ASSERT_TRUE(form.Firmware().Running());
  // Taken after Yes, while the request runs, so the progress with its Cancel button is on screen.
  screen("firmware_progress");
  form.Firmware().Cancel();
  // The hook is installed only now, so the firmware question above appears as a real box; from
  // here on it answers 1, for the close question.
  test::TMessageBoxes boxes;
  boxes.Answers = {1};
  form.close();
}

// The whole screen with the close question while a firmware download runs.
TEST_F(Screenshots, ExitQuestionDuringAFirmwareDownload) {
  test::TConfigFolder config;
  test::TProgramFolder program(SURPIO_STUB_GOOD);
  program.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 1);
  TSplashForm splash;
  TMainForm form(splash, program.Path());
  form.AEMainIdle();
  ASSERT_TRUE(form.Running());
  // The stub now reports a download in progress, which makes close() ask first.
  program.Stub().SetNumber("QVProjectGetIQVProjectIsDownloadInProgress", 1);
  bool asked = false;
  QTimer::singleShot(500, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    asked = true;
    QTest::qWait(300);
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(Folder).filePath(QStringLiteral("exit_during_download.png"))));
    // Clicking the default button has to keep the window open, since close() is expected to return
    // false.
    box->defaultButton()->click();
  });
  EXPECT_FALSE(form.close());
  ASSERT_TRUE(asked);
  // The download is reported finished so the final close can go through.
  program.Stub().SetNumber("QVProjectGetIQVProjectIsDownloadInProgress", 0);
  test::TMessageBoxes boxes;
  boxes.Answers = {1};
  form.close();
}

}  // namespace
}  // namespace surpio::desk
