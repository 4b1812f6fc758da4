#include "shared/base/errno_text.h"

#include <cstring>

namespace surpio::shared {

namespace {

// strerror is not thread-safe. The GNU strerror_r returns its text (which may
// not be the buffer); the POSIX one fills the buffer and returns 0.
[[maybe_unused]] const char* TextOf(const char* text, const char*) noexcept { return text; }
[[maybe_unused]] const char* TextOf(int result, const char* buffer) noexcept {
  return result == 0 ? buffer : "unknown error";
}

}  // namespace

std::string ErrnoText(std::string_view what, int error) {
  char buffer[256] = {};
  const char* text = TextOf(::strerror_r(error, buffer, sizeof buffer), buffer);
  std::string out(what);
  out += " (";
  out += text;
  out += ')';
  return out;
}

}  // namespace surpio::shared
