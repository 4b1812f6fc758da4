#pragma once
// The program's own settings file (one per user, beside the runtime
// project's files): the folders of the file dialogs, the language, whether
// communication details are logged, the pages shown at start, whether the
// remote outputs' pages are shown, the stored configuration of each driver
// plug-in and the device log-in. Read once while the main window is made,
// written when it closes with the user's consent.

#include <cstdint>
#include <string>

#include "desktop/shell/files/com_port_config.h"

namespace surpio::desk {

class TQVPluginList;

struct TAppSettings {
  // The folders of the open and save dialogs, each ending in "/"; empty
  // until a file was chosen or the settings file was read.
  std::string OpenFolder;
  std::string SaveFolder;
  std::string Language;
  bool LogComInfo = false;
  std::int32_t DefaultTab = 1;
  std::int32_t DefaultStatTab = 1;
  bool RemoteOutputs = false;
  // What the program answers when the device asks for a log-in. Stored in
  // the file (owner-only) so that it can be changed; never logged or shown.
  std::string DeviceUser = "kqs01";
  std::string DevicePassword = "tqm47";
  // The maker's firmware server (https; plain http only on the loopback).
  // The placeholder host resolves nowhere until the real one is named.
  std::string FirmwareServer = "https://firmware.invalid";
};

// The serial driver plug-in among the drivers: its stored configuration
// passes through TComPortConfig (only its port and read time-out survive),
// with the serial ports looked for through Ports.
struct TSerialDriver {
  std::int32_t Index = -1;  // below 0: no driver is the serial one
  TComPortConfig::TFolderLister Ports = TComPortConfig::ListFolder;
};

class TSettingsFile {
 public:
  // Highest statistics page index that "default_stat_tab" may name.
  static constexpr std::int32_t kLastStatTab = 5;

  // Reads the file's keys into settings, in the file's key order; a missing
  // key leaves its value, but a missing or empty dialog folder becomes
  // configDir (ending in "/"). pageCount: pages of the main page control (the
  // clamp of "default_tab"). Each stored driver configuration whose
  // identifier a loaded driver plug-in has is handed to that plug-in
  // (drivers may be null: none are); the serial driver's passes through
  // TComPortConfig first. False, with nothing changed, when the
  // file does not exist or lacks the root element. Throws
  // shared::FormatError for a file that is no XML or larger than
  // kDesktopXmlMaxSize (nothing changed then),
  // shared::IoError when it cannot be read, and the binding's error when a
  // plug-in refuses its configuration (the keys before it are applied);
  // a serial driver text that is no XML raises FormatError as well.
  static bool Load(const std::string& path, TAppSettings& settings, const std::string& configDir,
                   std::int32_t pageCount, TQVPluginList* drivers,
                   const TSerialDriver& serial = {});

  // Writes the file: a new file beside it first, then renamed over it, so a
  // failed write leaves the old file; readable by the owner only.
  // configDir stands for a dialog folder that is still empty. drivers may be
  // null (no driver elements). Throws shared::IoError.
  static void Save(const std::string& path, const TAppSettings& settings,
                   const std::string& configDir, TQVPluginList* drivers);

  // Moves a damaged file aside as path + ".bad" (replacing an older one), so
  // that the next save does not overwrite what the user may want to mend.
  // Returns the new name; throws shared::IoError when it cannot be moved.
  static std::string KeepDamaged(const std::string& path);
};

}  // namespace surpio::desk
