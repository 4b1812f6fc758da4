#pragma once
// The window title: the program title, the message table's title suffix
// when it has one, and the version text; the window caption adds the legal
// notice when the build carries one. No Qt.

#include <string>

namespace surpio::desk {

struct TWindowTitle {
  std::string Title;    // also the program's full title
  std::string Caption;  // what the window shows
};

// suffix: the title suffix slot; version: the version text ("(unknown
// version)" when empty); legal: the legal notice.
[[nodiscard]] TWindowTitle ComposeWindowTitle(const std::string& suffix, const std::string& version,
                                              const std::string& legal);

}  // namespace surpio::desk
