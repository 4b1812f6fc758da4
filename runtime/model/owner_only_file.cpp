/*
 * Writes the text to a new file with a unique name beside the target, limits its rights to owner
 * read and write, flushes it to disk and renames it over the target. On any failure the helper
 * file is removed and IoError is thrown, carrying errno's text for the failing step.
 */
#include "runtime/model/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "shared/base/errno_text.h"
#include "shared/base/error.h"
#include "shared/base/file_descriptor.h"

namespace surpio::runtime {

namespace {

[[noreturn]] void Fail(const std::string& fileName, const char* what, int error) {
  throw shared::IoError(fileName, shared::ErrnoText(what, error));
}

}  // namespace

void WriteOwnerOnlyFile(const std::string& fileName, std::string_view text) {
  if (fileName.empty()) throw shared::IoError(fileName, "no file name given");
  // mkostemp needs a writable, NUL-terminated template that ends in six X characters, which it
  // replaces in place. The helper file therefore sits in the target's own directory, and rename
  // can then replace the target in one step.
  std::vector<char> tempName(fileName.begin(), fileName.end());
  const char suffix[] = ".XXXXXX";
  // sizeof(suffix) is 8: the seven visible characters plus the NUL.
  tempName.insert(tempName.end(), suffix, suffix + sizeof(suffix));  // with the NUL
  // mkstemp creates the file with mode 0600.
  shared::TFileDescriptor file(::mkostemp(tempName.data(), O_CLOEXEC));
  if (!file.IsOpen()) Fail(fileName, "cannot create file", errno);
  const int fd = file.Get();
  const std::string temp(tempName.data());
  // errno is taken first because Close and unlink can overwrite it; the helper file is unlinked so
  // a failed step leaves no stray file.
  const auto abandon = [&](const char* what) {
    const int error = errno;
    file.Close();
    ::unlink(temp.c_str());
    Fail(fileName, what, error);
  };
  // The rights are set to exactly 0600 on the open descriptor, whatever mode mkostemp and the
  // umask produced.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) abandon("cannot restrict file rights");
  std::size_t written = 0;
  while (written < text.size()) {
    // write may store fewer bytes than asked, so the loop continues from written; EINTR means
    // nothing was stored, and the same slice is retried.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("cannot write file");
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushing before the rename means the target name never points at content that is not yet on
  // disk.
  if (::fsync(fd) != 0) abandon("cannot write file");
  // abandon is not used here because the descriptor is already closed.
  if (file.Close() != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    Fail(fileName, "cannot write file", error);
  }
  if (::rename(temp.c_str(), fileName.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    Fail(fileName, "cannot replace file", error);
  }
}

}  // namespace surpio::runtime
