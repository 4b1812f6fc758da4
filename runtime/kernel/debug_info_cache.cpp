#include "runtime/kernel/debug_info_cache.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "shared/base/folders.h"
#include "shared/base/paths.h"
#include "shared/target_info/target_system.h"

namespace surpio::runtime {

std::string DebugInfoCacheFile(std::string_view projectDirectory,
                               const shared::TTargetSystem& target) {
  const std::string folder = shared::ExtractDir(projectDirectory);
  // Without a project folder there is no cache rather than one in whatever
  // folder the process happens to run in.
  if (folder.empty() || !target.HasDebugInfo()) return {};
  return shared::DebugInfoFolder(folder) + target.DdpFileName();
}

std::optional<std::vector<std::uint8_t>> LoadDebugInfoCache(const std::string& path,
                                                            std::uint32_t expectedSize) {
  if (path.empty()) return std::nullopt;
  std::error_code error;
  // The size is checked before anything is read, so a stray large file
  // costs nothing.
  if (!std::filesystem::is_regular_file(path, error) ||
      std::filesystem::file_size(path, error) != expectedSize || error) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(expectedSize);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
      in.peek() != std::ifstream::traits_type::eof()) {
    return std::nullopt;
  }
  return bytes;
}

bool SaveDebugInfoCache(const std::string& path, std::span<const std::uint8_t> blob) {
  if (path.empty()) return false;
  if (!shared::ForceFolders(shared::ExtractDir(path))) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  out.close();
  if (out) return true;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);  // no half-written cache stays behind
  return false;
}

void DeleteDebugInfoCache(const std::string& path) noexcept {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace surpio::runtime
