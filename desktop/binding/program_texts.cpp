/*
 * Provides the program's fixed texts and its folders. Version, legal text, program title and
 * program folder are each computed once on first use. The configuration folder, work folder and
 * settings file live in one static record that stays empty until StartUp fills it from the
 * environment. ConfigDirFor does the path rule and StartUp creates the folder, so those getters
 * give empty strings if read before StartUp.
 */
#include "desktop/binding/program_texts.h"

#include <cstdlib>

#include "shared/base/folders.h"
#include "shared/base/paths.h"

namespace surpio::desk::Helpers {

namespace {

struct TFolders {
  std::string Config;
  std::string Work;
  std::string SettingsFile;
};

TFolders& Folders() {
  static TFolders folders;
  return folders;
}

std::string& FullTitleText() {
  // Starts as ProgramTitle() on first use; SetFullTitle overwrites it for every later FullTitle
  // caller.
  static std::string title = ProgramTitle();
  return title;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable becomes empty, which ConfigDirFor treats like a non-absolute path.
  return value != nullptr ? value : "";
}

}  // namespace

const std::string& VersionText() {
  // Adjacent string literals join SURPIO_PROCESSOR into "(...) "; the four version numbers follow,
  // separated by dots.
  static const std::string text =
      std::string("(" SURPIO_PROCESSOR ") ") + std::to_string(SURPIO_VERSION_MAJOR) + "." +
      std::to_string(SURPIO_VERSION_MINOR) + "." + std::to_string(SURPIO_VERSION_PATCH) + "." +
      std::to_string(SURPIO_VERSION_TWEAK);
  return text;
}

const std::string& LegalText() {
  static const std::string text;
  return text;
}

const std::string& ProgramTitle() {
  static const std::string title = "Surpiodesk Tesk";
  return title;
}

const std::string& FullTitle() { return FullTitleText(); }

void SetFullTitle(std::string title) { FullTitleText() = std::move(title); }

const std::string& ProgramDir() {
  static const std::string folder = [] {
    std::string dir = shared::ExtractDir(shared::ExecutablePath());
    // Guarantees the trailing "/" that LibraryPath relies on; an empty directory becomes "/".
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
  }();
  return folder;
}

const std::string& ConfigDir() { return Folders().Config; }
const std::string& WorkDir() { return Folders().Work; }
const std::string& SettingsFileName() { return Folders().SettingsFile; }

std::string ConfigDirFor(std::string_view xdgConfigHome, std::string_view home,
                         std::string_view executablePath) {
  return shared::UserConfigFolderFor(xdgConfigHome, home, executablePath);
}

std::optional<std::string> StartUp() {
  TFolders& folders = Folders();
  folders.Config =
      ConfigDirFor(Environment("XDG_CONFIG_HOME"), Environment("HOME"), shared::ExecutablePath());
  // Work folder and config folder are the same path; only Work is created below.
  folders.Work = folders.Config;
  // For example, HOME=/home/u without XDG_CONFIG_HOME and an executable named surpiodesk gives
  // "/home/u/.config/surpiodesk/surpiodesk.xml".
  folders.SettingsFile = folders.Work.empty() ? std::string{} : folders.Work + "surpiodesk.xml";
  // The folders are assigned before these checks, so a failed StartUp still leaves the getters
  // consistent, with an empty settings file name when there is no folder.
  if (folders.Work.empty()) {
    return std::string("No folder for the settings: neither XDG_CONFIG_HOME nor HOME names one.");
  }
  if (!shared::ForceFolders(folders.Work)) {
    return "Cannot create the folder \"" + folders.Work + "\"; settings will not be saved.";
  }
  return std::nullopt;
}

std::string LibraryPath(std::string_view name) {
  // For example, name "foo" gives ProgramDir() + "libfoo.so".
  return ProgramDir() + "lib" + std::string(name) + ".so";
}

}  // namespace surpio::desk::Helpers
