/*
 * Runs one end-to-end program: it starts the simulated device as a child process, takes the
 * terminal it prints on its first output line, writes a settings file naming that terminal for the
 * serial driver plug-in, then builds the main window and, when asked, connects. Start() must come
 * first, because the settings need the terminal from StartDevice(). Stop() reverses the order: it
 * disconnects, answers the exit question, and frees the window before closing the device's input
 * and waiting for it to end. FStopped makes later Stop() calls, including the destructor's, do
 * nothing.
 */
#include "tests/desktop/end_to_end/end_to_end_session.h"

#include <dlfcn.h>

#include <QAction>
#include <QTest>
#include <fstream>
#include <utility>

#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/window/main_form.h"
#include "tests/desktop/end_to_end/end_to_end_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

// On a loaded machine (two cores, sanitizers) the device takes seconds to
// print its terminal; the wait ends as soon as the line is there.
constexpr int kDeviceStartMs = 30000;

// The identifier of the serial driver plug-in, as the settings file names it.
std::string DriverId(const std::string& library) {
  // Loads the plug-in only to call its exported GetID. It returns an empty id when the library
  // fails to load or has no such symbol.
  void* driver = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (driver == nullptr) return {};
  std::string id;
  if (auto* getId = reinterpret_cast<const char16_t* (*)()>(::dlsym(driver, "GetID"))) {
    // Copies the low byte of each UTF-16 unit up to the terminating zero. A null pointer from
    // GetID leaves the id empty.
    for (const char16_t* c = getId(); c != nullptr && *c != 0; ++c) id += static_cast<char>(*c);
  }
  ::dlclose(driver);
  return id;
}

}  // namespace

TEndToEndSession::TEndToEndSession(std::string bin, TEndToEndOptions options)
    : FBin(std::move(bin)), FOptions(std::move(options)) {}

TEndToEndSession::~TEndToEndSession() { EXPECT_TRUE(Stop()); }

std::string TEndToEndSession::WriteLog() const {
  return FFolder.filePath(QStringLiteral("writes.log")).toStdString();
}

::testing::AssertionResult TEndToEndSession::Start() {
  // The device comes first because WriteSettings() needs FPort.
  if (::testing::AssertionResult device = StartDevice(); !device) return device;
  WriteSettings();
  // The window is made only after the settings file holding the terminal has been written.
  FForm = std::make_unique<TMainForm>(FSplash, FBin);
  if (!WaitIdle([&] { return FForm->Running(); }, 5000))
    return ::testing::AssertionFailure() << "the window never ran";
  if (FOptions.Connect) return ConnectAndRead(*FForm);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TEndToEndSession::StartDevice() {
  // --stop-on-stdin-eof pairs with Stop(): closing the device's input is what ends it.
  QStringList options{QStringLiteral("--tesk"), QStringLiteral("--stop-on-stdin-eof")};
  if (FOptions.WriteLog) options << QStringLiteral("--write-log") << QString::fromStdString(WriteLog());
  FDevice.start(QString::fromStdString(FBin + "surpio_devsim"), options + FOptions.Device);
  if (!FDevice.waitForStarted(kDeviceStartMs)) {
    return ::testing::AssertionFailure()
           << "surpio_devsim did not start: " << FDevice.errorString().toStdString();
  }
  // Set as soon as the process runs, so Stop() still waits for it when no terminal line ever
  // comes.
  FDeviceStarted = true;
  if (!QTest::qWaitFor([&] { return FDevice.canReadLine(); }, kDeviceStartMs))
    return ::testing::AssertionFailure() << "surpio_devsim printed no terminal";
  // The first output line is the terminal name; trimmed() drops its line end.
  FPort = FDevice.readLine().trimmed().toStdString();
  if (FPort.empty()) return ::testing::AssertionFailure() << "surpio_devsim printed an empty terminal";
  return ::testing::AssertionSuccess();
}

// A settings file whose serial driver configuration names the device's
// terminal.
void TEndToEndSession::WriteSettings() const {
  std::ofstream settings(FConfig.SettingsFile());
  settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpio_tesk_settings>"
           << "<device_drivers><device_driver><id>" << DriverId(FBin + "libttydriver.so")
           << "</id><content><serial_driver_configuration><port>" << FPort
           << "</port><baud_rate>9</baud_rate><data_bits>1</data_bits><stop_bits>0</stop_bits>"
              "<parity>0</parity><read_timeout>500</read_timeout>"
              "<inter_byte_timeout>5</inter_byte_timeout></serial_driver_configuration>"
              "</content></device_driver></device_drivers>"
           << FOptions.Settings << "</surpio_tesk_settings>\n";
}

::testing::AssertionResult TEndToEndSession::Stop() {
  if (FStopped) return ::testing::AssertionSuccess();
  FStopped = true;
  if (FForm) {
    if (FForm->Actions().ACDisconnect->isEnabled()) FForm->Actions().ACDisconnect->trigger();
    // Answer 1 is queued before close() so the exit question is answered.
    FBoxes.Answers = {1};
    FForm->close();
    // The window lets go of the terminal before the device ends.
    FForm.reset();
  }
  // With no device process there is nothing to end.
  if (!FDeviceStarted) return ::testing::AssertionSuccess();
  // End of input makes the device stop; it then has 5 s to exit.
  FDevice.closeWriteChannel();
  if (!FDevice.waitForFinished(5000))
    return ::testing::AssertionFailure() << "surpio_devsim did not end";
  return ::testing::AssertionSuccess();
}

}  // namespace surpio::desk
