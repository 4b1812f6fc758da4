#pragma once
// What the main window's tests share: a program folder whose runtime library
// is one of the stub runtimes, a per-test configuration folder, and message
// boxes answered by the test.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/window/main_form.h"
#include "tests/desktop/binding/stub_library.h"

namespace surpio::desk::test {

// A folder with "libqv_runtime.so" linking to stubPath (none for an empty
// path). The stub stays loaded while the folder lives, so its control
// exports work before the window loads it.
class TProgramFolder {
 public:
  explicit TProgramFolder(const std::string& stubPath);
  TProgramFolder(const TProgramFolder&) = delete;
  TProgramFolder& operator=(const TProgramFolder&) = delete;
  ~TProgramFolder();

  // Ends in "/".
  [[nodiscard]] std::string Path() const;
  // The stub's control exports; only with a stub.
  [[nodiscard]] const TStubControl& Stub() const { return *FControl; }

 private:
  QTemporaryDir FDir;
  void* FKeep = nullptr;
  std::unique_ptr<TStubControl> FControl;
};

// Points XDG_CONFIG_HOME at a fresh folder and works the program's folders
// out again; the settings file then lies in it.
class TConfigFolder {
 public:
  TConfigFolder();
  [[nodiscard]] std::string SettingsFile() const;

 private:
  QTemporaryDir FDir;
};

// Answers message boxes while it lives: each call is recorded and gets the
// next scripted answer (the last button when none is left).
class TMessageBoxes {
 public:
  TMessageBoxes();
  ~TMessageBoxes();
  std::vector<TMessageBoxCall> Calls;
  std::deque<int> Answers;
};

// A main window over the good stub runtime, past its first idle run.
class TRunningForm : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TMainForm>(Splash, Folder.Path());
    Form->AEMainIdle();
    ASSERT_TRUE(Form->Running());
  }
  // The window's control of that name (a failure when there is none).
  template <class W>
  W* Find(const char* name) {
    W* control = Form->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  TConfigFolder Config;
  TMessageBoxes Boxes;
  TProgramFolder Folder{SURPIO_STUB_GOOD};
  TSplashForm Splash;
  std::unique_ptr<TMainForm> Form;
};

}  // namespace surpio::desk::test
