#pragma once
// Folders the runtime works out once: the application folder (beside the
// running program), the per-user configuration folder and the runtime's
// settings folder inside it. Each text ends with "/".

#include <string>
#include <string_view>

namespace surpio::shared {

// Full path of the running program's executable; empty when it cannot be read.
[[nodiscard]] std::string ExecutablePath();

// The per-user configuration folder of a program: xdgConfigHome when it is an
// absolute path, else home + "/.config", then the executable's file name
// without its extension, ending in "/". Empty when neither folder is usable.
[[nodiscard]] std::string UserConfigFolderFor(std::string_view xdgConfigHome, std::string_view home,
                                              std::string_view executablePath);

// Creates the folder and its missing parents (owner-only access for new
// ones). False when it does not exist afterwards.
bool ForceFolders(std::string_view folder);

// Worked out on first use and then fixed for the process's lifetime.
// The folder of the executable (for a library, the host program's folder).
[[nodiscard]] const std::string& AppFolder();
// The user configuration folder; created on first use when missing.
[[nodiscard]] const std::string& UserConfigFolder();
// UserConfigFolder() + "runtime/".
[[nodiscard]] const std::string& RuntimeSettingsFolder();

}  // namespace surpio::shared
