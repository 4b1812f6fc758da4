#pragma once
// The global settings: what is not kept with a project (general options,
// the options of each window-item kind, remembered project log-ins, and the
// communication profiles every new project copies), stored as one element
// "global_settings".

#include <string>

#include "runtime/model/com_profile.h"
#include "runtime/model/options.h"
#include "runtime/model/project_login.h"

namespace surpio::shared {
class TXmlNode;
class TXmlNodeList;
}  // namespace surpio::shared

namespace surpio::runtime {

// Members are never replaced, only changed in place.
class TSettings {
 public:
  TSettings() = default;
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  [[nodiscard]] TGeneralOptions& GeneralOptions() noexcept { return FGeneralOptions; }
  [[nodiscard]] TComProfiles& ComProfiles() noexcept { return FComProfiles; }
  [[nodiscard]] TTableOptions& TableOptions() noexcept { return FTableOptions; }
  [[nodiscard]] TChartOptions& ChartOptions() noexcept { return FChartOptions; }
  [[nodiscard]] TDesktopOptions& DesktopOptions() noexcept { return FDesktopOptions; }
  [[nodiscard]] TScriptEditorOptions& ScriptEditorOptions() noexcept {
    return FScriptEditorOptions;
  }
  [[nodiscard]] TProjectLogins& ProjectLogins() noexcept { return FProjectLogins; }
  [[nodiscard]] TTerminalOptions& TerminalOptions() noexcept { return FTerminalOptions; }

  // Reads the global_settings child of parent (any letter case) when there
  // is one; every member keeps what its elements do not say.
  void LoadFromXml(const shared::TXmlNode& parent);
  void LoadFromXml(const shared::TXmlNodeList& parent);
  // Adds global_settings with general_options, communication_profiles, the
  // default and desktop parts of the table, chart, desktop, script editor
  // and terminal options, and project_logins, in this order.
  void SaveToXml(shared::TXmlNode& parent) const;
  void SaveToXml(shared::TXmlNodeList& parent) const;

  // The settings document as a file whose root is global_settings. A missing
  // file changes nothing; throws IoError or FormatError.
  void LoadFromFile(const std::string& fileName);
  // Written owner-only: the document holds log-in passwords. Throws IoError.
  void SaveToFile(const std::string& fileName) const;

 private:
  // Construction order: general options, profiles, table, chart, desktop,
  // script editor, logins, terminal.
  TGeneralOptions FGeneralOptions;
  TComProfiles FComProfiles;
  TTableOptions FTableOptions;
  TChartOptions FChartOptions;
  TDesktopOptions FDesktopOptions;
  TScriptEditorOptions FScriptEditorOptions;
  TProjectLogins FProjectLogins;
  TTerminalOptions FTerminalOptions;
};

// The runtime's one instance, made on first use and kept until the library
// is unloaded. Its profiles are the template of every new project.
//
// Thread rule: process-wide and unguarded, so only the host thread
// (host_thread.h) reads or changes it; the communication threads never touch
// it (a project copies its profiles when the host makes it). Throws
// HostThreadError on any other thread.
[[nodiscard]] TSettings& GlobalSettings();

}  // namespace surpio::runtime
