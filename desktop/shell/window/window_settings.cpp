/*
 * Moves the program's settings between the settings file and the main window's controls. Load
 * reads the file into the form's settings, falls back to defaults and keeps a damaged file aside
 * on a format error, then hands the dialog folders, the language name and the log switch to the
 * controls. Save takes these back, with the default tabs and the remote outputs, and writes the
 * file. LoadLanguage works from the language name that Load left in the form, so it runs after
 * Load.
 */
#include "desktop/shell/window/window_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <exception>
#include <string>

#include "desktop/binding/languages.h"
#include "desktop/binding/program_texts.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/shell/files/app_settings.h"
#include "desktop/shell/files/language_loader.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/panels/log_page.h"
#include "desktop/shell/panels/other_settings_page.h"
#include "desktop/shell/window/main_form.h"
#include "shared/base/error.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

void TWindowSettings::Load(TMainForm& form) {
  const std::string& path = Helpers::SettingsFileName();
  // Without a settings file name nothing is read, and the form's settings and controls stay as
  // they are.
  if (path.empty()) return;
  try {
    TSettingsFile::Load(path, form.FSettings, Helpers::ConfigDir(), form.PCConfig->count(),
                        form.FDrivers.get(), TSerialDriver{form.FDriverIndex});
  } catch (const shared::FormatError& e) {
    // A format error counts as a damaged file: the settings go back to defaults and the file is
    // moved aside.
    form.FSettings = TAppSettings{};
    std::string kept;
    try {
      kept = TSettingsFile::KeepDamaged(path);
    } catch (const std::exception& moveError) {
      // A failed move does not stop loading; its error text takes the place of the kept path in
      // the warning.
      kept = moveError.what();
    }
    ShowMessageBox(&form,
                   shared::PascalFormat(Message(TMsg::SettingsDamaged), path, e.what(), kept),
                   TMsgButtons::Ok, TMsgIcon::Warning);
  } catch (const std::exception& e) {
    // Any other error only warns; it does not reset the settings to defaults.
    ShowMessageBox(&form, e.what(), TMsgButtons::Ok, TMsgIcon::Warning);
  }
  // Reached after every outcome except the empty path, so the controls show the settings in force,
  // defaults included.
  form.ODMain->InitialDir = QString::fromStdString(form.FSettings.OpenFolder);
  form.SDMain->InitialDir = QString::fromStdString(form.FSettings.SaveFolder);
  form.FLanguageName = form.FSettings.Language;
  form.FLogPage->CBLogComInfo->setChecked(form.FSettings.LogComInfo);
}

void TWindowSettings::Save(TMainForm& form) {
  // The language and the default tabs are stored before the empty-path return, so the form's
  // settings hold them even when no file is written.
  form.FLanguageName = form.GetLanguageName();
  form.FSettings.DefaultTab = form.FOtherPage->CoBDefaultTab->currentIndex();
  form.FSettings.DefaultStatTab = form.FOtherPage->CoBDefaultStatTab->currentIndex();
  const std::string& path = Helpers::SettingsFileName();
  if (path.empty()) return;
  form.FSettings.OpenFolder = form.ODMain->InitialDir.toStdString();
  form.FSettings.SaveFolder = form.SDMain->InitialDir.toStdString();
  form.FSettings.Language = form.FLanguageName;
  form.FSettings.LogComInfo = form.FLogPage->CBLogComInfo->isChecked();
  form.FSettings.RemoteOutputs = form.FRemoteOutputs;
  try {
    // A failed write is only reported, with the path and the error text.
    TSettingsFile::Save(path, form.FSettings, Helpers::ConfigDir(), form.FDrivers.get());
  } catch (const std::exception& e) {
    ShowMessageBox(&form, shared::PascalFormat(Message(TMsg::SettingsNotSaved), path, e.what()),
                   TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

void TWindowSettings::LoadLanguage(TMainForm& form) {
  // The saved name and the system language id together give the name that is loaded, and it
  // replaces the saved one.
  form.FLanguageName =
      TLanguageLoader::ResolveName(form.FLanguageName, Helpers::SystemLanguageId());
  // The loader gets the pages, project group, protocols and text table it fills, and a callback
  // that refills the language combo.
  TLanguageLoader loader({&form, &form.FPages, form.FProjectGroup.get(), form.FProtocols.get(),
                          form.FProtocolIndex, form.FComConfig, &form.FLangTexts,
                          [&form] { form.FillLanguageCombo(); }});
  loader.Load(form.FLibraryFolder, form.FLanguageName);
  form.SelectLanguage(form.FLanguageName);
}

}  // namespace surpio::desk
