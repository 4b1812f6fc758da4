#pragma once
// File access of the codec: whole-file reads with a size cap and writes that
// replace a file only once the new content is complete on disk.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace surpio::codec {

// False when nothing is at path (or a part of its folder path is missing).
[[nodiscard]] bool PackageFileExists(const std::string& path);

// The whole content of the regular file at path, or its first maxSize + 1
// bytes when it is longer (so that the caller can tell it is too long).
// Throws IoError when it cannot be opened or read, or is no regular file.
[[nodiscard]] std::vector<std::uint8_t> ReadPackageFile(const std::string& path,
                                                        std::size_t maxSize);

// Writes bytes to a new file beside path and renames it over path, so that a
// failure leaves an existing file as it was and no partial file behind.
// Throws IoError.
void ReplacePackageFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace surpio::codec
