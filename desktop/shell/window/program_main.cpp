#include "desktop/shell/window/program_main.h"

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

#include "desktop/binding/program_texts.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/window/font_warm_up.h"
#include "desktop/shell/window/main_form.h"

namespace surpio::desk {

int ProgramMain(int argc, char** argv) {
  // Folders first: they come from the environment, before any window.
  const std::optional<std::string> folderProblem = Helpers::StartUp();
  TFontWarmUp fonts;
  QApplication application(argc, argv);
  fonts.Join();
  // The main window shows itself when start-up is over, and the program ends
  // when it closes, shown or not.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallMessageTable();
  TDataModuleImages images;
  TSplashForm splash;
  if (folderProblem) ShowMessageBox(nullptr, *folderProblem, TMsgButtons::Ok, TMsgIcon::Warning);
  auto form = std::make_unique<TMainForm>(splash, Helpers::ProgramDir());
  QObject::connect(form.get(), &TMainForm::Closed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  const int result = QApplication::exec();
  form.reset();
  return result;
}

}  // namespace surpio::desk
