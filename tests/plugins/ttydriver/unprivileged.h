#pragma once
// Runs a piece of a test as an ordinary user would, so that permission and
// exclusive-use checks apply: in this process when it is not root, else in a
// child process that dropped to the user and group "nobody" (root passes
// those checks). Fork only from a test that runs no threads of its own.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace surpio::ttydriver::testing {

inline constexpr uid_t kNobody = 65534;

[[nodiscard]] inline bool RunsAsRoot() noexcept { return ::geteuid() == 0; }

// The text body returns; nullopt when the privileges could not be dropped or
// the child did not finish.
[[nodiscard]] inline std::optional<std::string> RunUnprivileged(
    const std::function<std::string()>& body) {
  if (!RunsAsRoot()) return body();
  int fds[2] = {-1, -1};
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(3);
    }
    std::string text;
    try {
      text = body();
    } catch (const std::exception& e) {
      text = std::string("exception: ") + e.what();
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);  // no exit handlers: they belong to the parent
  }
  ::close(fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n = 0; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return text;
}

}  // namespace surpio::ttydriver::testing
