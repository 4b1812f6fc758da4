#pragma once
// Cache files of the packed debug information a target holds: one file per
// firmware build, named from the blob's address, size and CRC
// ("00010000_00001a2c_00005a3c.ddp") in the project's metadata/debug_info/
// folder, holding the blob exactly as the target holds it.
//
// No locks: the communication thread reads its project folder under its
// target lock and serialises the file operations of one target.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::shared {
class TTargetSystem;
}

namespace surpio::runtime {

// The cache file of target's blob below the folder part of projectDirectory
// (the folder text up to its last "/"); empty when the target has no debug
// information or the project has no folder.
[[nodiscard]] std::string DebugInfoCacheFile(std::string_view projectDirectory,
                                             const shared::TTargetSystem& target);

// The whole file when it exists (links followed) and is exactly
// expectedSize bytes long; nullopt otherwise, also when it cannot be read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> LoadDebugInfoCache(
    const std::string& path, std::uint32_t expectedSize);
// Writes blob to path (created or replaced), creating the folders; false
// when the folders or the file cannot be made.
[[nodiscard]] bool SaveDebugInfoCache(const std::string& path, std::span<const std::uint8_t> blob);
// Deletes the file when it exists; nothing is reported.
void DeleteDebugInfoCache(const std::string& path) noexcept;

}  // namespace surpio::runtime
