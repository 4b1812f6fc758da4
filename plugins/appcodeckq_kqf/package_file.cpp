/*
 * Probes, reads and replaces package files through POSIX calls. ReadPackageFile reads a regular
 * file up to one byte past maxSize, so a caller can spot an oversize file by its length.
 * ReplacePackageFile writes to a uniquely named temporary file beside the target, syncs it and
 * renames it over the target, and it deletes the temporary file on any failure.
 */
#include "plugins/appcodeckq_kqf/package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "shared/base/errno_text.h"
#include "shared/base/error.h"
#include "shared/base/file_descriptor.h"

namespace surpio::codec {

namespace {

using shared::TFileDescriptor;

shared::IoError SystemError(const std::string& path, const char* what) {
  return shared::IoError(path, shared::ErrnoText(what));
}

// A name for the temporary file beside path that no other writer picks.
std::string TemporaryName(const std::string& path, unsigned attempt) {
  // The process id, a process-wide counter and the attempt number keep names apart between
  // processes, between threads and between retries.
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
         std::to_string(attempt);
}

}  // namespace

bool PackageFileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  // A stat failure other than a missing entry still counts as present, so an unreadable file is
  // reported by the later read and not as absent.
  return errno != ENOENT && errno != ENOTDIR;
}

std::vector<std::uint8_t> ReadPackageFile(const std::string& path, std::size_t maxSize) {
  // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG check then rejects.
  TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen()) throw SystemError(path, "cannot open the package");
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) throw SystemError(path, "cannot read the package");
  if (!S_ISREG(info.st_mode)) throw shared::IoError(path, "the package is no regular file");

  std::vector<std::uint8_t> bytes;
  // One byte past maxSize is enough to show the file is too large. st_size only guides the
  // reservation, which never goes beyond the limit.
  const std::size_t limit = maxSize + 1;
  std::size_t expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  bytes.reserve(std::min(expected, limit));
  std::uint8_t chunk[64 * 1024];
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof(chunk), limit - bytes.size());
    const ssize_t got = ::read(file.Get(), chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw SystemError(path, "cannot read the package");
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

void ReplacePackageFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) throw shared::IoError(path, "no file name");
  std::string temporary;
  int fd = -1;
  // O_EXCL refuses an existing name. EEXIST moves on to the next of at most 16 names, and any
  // other error stops at once.
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryName(path, attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) throw SystemError(path, "cannot create the package");
  }
  if (fd < 0) throw shared::IoError(path, "cannot create a temporary file for the package");
  TFileDescriptor file(fd);
  try {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t done = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
      if (done < 0) {
        if (errno == EINTR) continue;
        throw SystemError(path, "cannot write the package");
      }
      written += static_cast<std::size_t>(done);
    }
    // The data is synced before the rename, so the name never points at a file whose contents are
    // not yet on disk.
    if (::fsync(file.Get()) != 0) throw SystemError(path, "cannot write the package");
    if (file.Close() != 0) throw SystemError(path, "cannot write the package");
    // The temporary file sits in the target's directory, so rename replaces the target in one
    // step, and readers see either the old file or the new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0)
      throw SystemError(path, "cannot replace the package");
  } catch (...) {
    // The temporary file is removed and the target stays as it was before the error is rethrown.
    file.Close();
    ::unlink(temporary.c_str());
    throw;
  }
}

}  // namespace surpio::codec
