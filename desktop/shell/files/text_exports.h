#pragma once
// The texts the main window saves as files: the log memo and the error list.
// GUI thread only.

#include <functional>
#include <string>

class QPlainTextEdit;

namespace surpio::desk {

// The memo's lines, each ended by a line feed (nothing for an empty memo),
// into the file at path, replacing it. Throws shared::IoError.
void SaveMemoText(const QPlainTextEdit& memo, const std::string& path);

// The error list as exported: the header and the 20 entries (0 .. 19), each
// field followed by ";", each line by a line feed.
[[nodiscard]] std::string ErrorListCsv(const std::function<std::string(int entry)>& dateText,
                                       const std::function<std::string(int entry)>& codeText);

// text into the file at path, replacing it. Throws shared::IoError.
void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace surpio::desk
