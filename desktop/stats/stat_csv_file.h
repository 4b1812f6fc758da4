#pragma once
// The statistics CSV files on disk. A file is written whole or not at all,
// so a failed export keeps an earlier file of that name; a file is read only
// up to a size no statistics file comes near. GUI thread only.

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace surpio::desk::StatCsv {

// Far above the largest file the page writes (a month file is a few kB).
inline constexpr qint64 kMaxFileSize = 1024 * 1024;

// Replaces path's content with text; false when the file cannot be created
// or written.
[[nodiscard]] bool SaveText(const QString& path, const std::string& text);

// The file's lines without their line ends ("\n" or "\r\n"); nullopt when
// it cannot be opened or read or is larger than kMaxFileSize.
[[nodiscard]] std::optional<std::vector<std::string>> LoadLines(const QString& path);

// Tests make SaveText fail once this many bytes are written (-1: never).
void SetSaveFailureAfter(qint64 bytes);

}  // namespace surpio::desk::StatCsv
