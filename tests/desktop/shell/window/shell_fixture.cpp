/*
 * Builds the surroundings the window tests share. A temporary program folder holds a link named
 * libqv_runtime.so to a stub library, which is also opened here and kept loaded. A temporary
 * XDG_CONFIG_HOME gives the program's settings a fresh place. A message-box hook records each call
 * and returns a scripted answer. Destructors take down the stub control before its library handle
 * and clear the hook.
 */
#include "tests/desktop/shell/window/shell_fixture.h"

#include <dlfcn.h>

#include <QFile>
#include <cstdlib>
#include <stdexcept>

#include "desktop/binding/program_texts.h"

namespace surpio::desk::test {

TProgramFolder::TProgramFolder(const std::string& stubPath) {
  if (!FDir.isValid()) throw std::runtime_error("no temporary folder");
  if (stubPath.empty()) return;
  // The link is made in a fresh temporary folder, so no earlier file stands in its way.
  if (!QFile::link(QString::fromStdString(stubPath), FDir.filePath("libqv_runtime.so"))) {
    throw std::runtime_error("cannot link " + stubPath);
  }
  // The handle keeps the stub loaded for the folder's lifetime, so its control exports work before
  // and after the window loads it.
  FKeep = ::dlopen(stubPath.c_str(), RTLD_LAZY);
  if (FKeep == nullptr) throw std::runtime_error("cannot load " + stubPath);
  FControl = std::make_unique<TStubControl>(stubPath);
  // Reset runs because the stub's state lives in the loaded library and could keep values set by
  // an earlier test.
  FControl->Reset();
}

TProgramFolder::~TProgramFolder() {
  // The control is released before the library it was made from is closed.
  FControl.reset();
  if (FKeep != nullptr) ::dlclose(FKeep);
}

std::string TProgramFolder::Path() const { return FDir.path().toStdString() + "/"; }

TConfigFolder::TConfigFolder() {
  ::setenv("XDG_CONFIG_HOME", FDir.path().toLocal8Bit().constData(), 1);
  // A true result from Helpers::StartUp is treated as failure.
  if (Helpers::StartUp()) throw std::runtime_error("no configuration folder");
}

std::string TConfigFolder::SettingsFile() const { return Helpers::SettingsFileName(); }

TMessageBoxes::TMessageBoxes() {
  SetMessageBoxHook([this](const TMessageBoxCall& call) {
    Calls.push_back(call);
    // With no scripted answers left, a YesNo box gets 2 and any other box gets 1.
    if (Answers.empty()) return call.Buttons == TMsgButtons::YesNo ? 2 : 1;
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
  });
}

// Clearing the hook stops later boxes from reaching a lambda that holds this destroyed object.
TMessageBoxes::~TMessageBoxes() { SetMessageBoxHook({}); }

}  // namespace surpio::desk::test
