/*
 * Works out the executable's path, the per-user configuration folder and the runtime settings
 * folder. AppFolder, UserConfigFolder and RuntimeSettingsFolder cache their results in
 * function-local statics, so the environment and the file system are read only on first use.
 * RuntimeSettingsFolder builds on UserConfigFolder and stays empty when that is empty.
 */
#include "shared/base/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "shared/base/paths.h"

namespace surpio::shared {

namespace {

std::string WithSlash(std::string_view folder) {
  std::string text{folder};
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

std::string HomeFolder() {
  // HOME wins when it is set and non-empty; otherwise the password-database entry of the real user
  // is used, and an empty text comes back when neither yields a folder.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink adds no NUL and truncates silently, so a result that fills the buffer may be cut
    // off; the buffer doubles from 4096 bytes up to 1 MiB before giving up.
    if (static_cast<std::size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string UserConfigFolderFor(std::string_view xdgConfigHome, std::string_view home,
                                std::string_view executablePath) {
  std::string base;
  // Only absolute values count; a relative one would depend on the working folder.
  if (xdgConfigHome.starts_with('/')) {
    base = WithSlash(xdgConfigHome);
  } else if (home.starts_with('/')) {
    base = WithSlash(home) + ".config/";
  } else {
    return {};
  }
  std::string_view name = executablePath;
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  // dot > 0 keeps a name such as ".tool" whole; with no absolute xdgConfigHome, home "/home/u" and
  // executable "/opt/x/tool.bin" give "/home/u/.config/tool/".
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
    name = name.substr(0, dot);
  }
  if (name.empty()) return {};
  return base + std::string{name} + "/";
}

bool ForceFolders(std::string_view folder) {
  if (folder.empty()) return false;
  const std::string path{folder};
  // Each prefix that ends before a "/" is created in turn, skipping the root of an absolute path;
  // "/a/b/" creates "/a" and then "/a/b", and gets EEXIST for "/a/b/".
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST for a file of that name, so this check tells a real folder apart
  // from one.
  return IsFolder(path);
}

const std::string& AppFolder() {
  static const std::string folder = ExtractDir(ExecutablePath());
  return folder;
}

const std::string& UserConfigFolder() {
  static const std::string folder = [] {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string result =
        UserConfigFolderFor(xdg != nullptr ? xdg : "", HomeFolder(), ExecutablePath());
    // A folder that cannot be created is not reported here; whoever writes
    // into it reports the failure.
    if (!result.empty()) ForceFolders(result);
    return result;
  }();
  return folder;
}

const std::string& RuntimeSettingsFolder() {
  static const std::string folder =
      UserConfigFolder().empty() ? std::string{} : UserConfigFolder() + "runtime/";
  return folder;
}

}  // namespace surpio::shared
