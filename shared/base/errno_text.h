#pragma once
// The message of a failing system call.

#include <cerrno>
#include <string>
#include <string_view>

namespace surpio::shared {

// "what (the system's text for error)", e.g. "cannot open serial port (No such
// file or directory)". Safe on any thread; error defaults to errno at the call.
[[nodiscard]] std::string ErrnoText(std::string_view what, int error = errno);

}  // namespace surpio::shared
