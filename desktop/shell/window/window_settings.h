#pragma once
// TWindowSettings: the program's settings file as the main window applies
// it. Loading (at creation) fills the settings and hands the file dialogs'
// folders, the language and the log switch to the controls; a damaged file
// is kept aside and the defaults apply. Saving (when the window closes)
// takes them back from the controls, with the default pages. The language file is loaded after the
// settings, for the language they name. GUI thread only.

namespace surpio::desk {

class TMainForm;

class TWindowSettings {
 public:
  static void Load(TMainForm& form);
  static void Save(TMainForm& form);
  static void LoadLanguage(TMainForm& form);
};

}  // namespace surpio::desk
