#pragma once
// One end-to-end test's program: the simulated Surpio Tesk, a settings file
// naming its terminal, and the main window over the real runtime. A test
// keeps only what it checks; how the program starts and ends is here.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "desktop/shell/forms/splash_form.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {

class TMainForm;

// What a session starts with.
struct TEndToEndOptions {
  // The device records each data write in the session's WriteLog().
  bool WriteLog = false;
  // More options for the simulated device.
  QStringList Device{};
  // More settings keys, as XML.
  std::string Settings{};
  // Start() connects and waits until the configuration read has ended.
  bool Connect = false;
};

class TEndToEndSession {
 public:
  // bin: the folder of the runtime, its plug-ins and surpio_devsim, ending
  // in "/".
  explicit TEndToEndSession(std::string bin, TEndToEndOptions options = {});
  TEndToEndSession(const TEndToEndSession&) = delete;
  TEndToEndSession& operator=(const TEndToEndSession&) = delete;
  // Stop(), as a non-fatal failure, unless the test stopped it already.
  ~TEndToEndSession();

  // Starts the device, writes the settings, makes the window and waits until
  // it runs (and has connected and read, when asked). Once.
  [[nodiscard]] ::testing::AssertionResult Start();
  // Disconnects when still connected, answers the exit question, closes and
  // frees the window, then ends the device and waits for it. Once; later
  // calls succeed without doing anything.
  ::testing::AssertionResult Stop();

  // What a test works with: the window, valid from a successful Start() to
  // Stop(), and the message boxes it answers.
  struct TParts {
    TMainForm& Form;
    test::TMessageBoxes& Boxes;
  };
  [[nodiscard]] TParts Parts() { return {*FForm, FBoxes}; }
  [[nodiscard]] QProcess& Device() { return FDevice; }
  // The device's terminal; empty before Start().
  [[nodiscard]] const std::string& Port() const { return FPort; }
  // Where the device records its writes (with TEndToEndOptions::WriteLog).
  [[nodiscard]] std::string WriteLog() const;

 private:
  ::testing::AssertionResult StartDevice();
  void WriteSettings() const;

  std::string FBin;
  TEndToEndOptions FOptions;
  QTemporaryDir FFolder;
  QProcess FDevice;
  std::string FPort;
  bool FDeviceStarted = false;
  bool FStopped = false;
  test::TConfigFolder FConfig;
  test::TMessageBoxes FBoxes;
  TSplashForm FSplash;
  // Freed before the device ends.
  std::unique_ptr<TMainForm> FForm;
};

}  // namespace surpio::desk
