/*
 * Each operation hands the descriptor on through Release, so FFd is already -1 when close runs,
 * even if close fails.
 */
#include "shared/base/file_descriptor.h"

#include <unistd.h>

namespace surpio::shared {

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

void TFileDescriptor::Reset(int fd) noexcept {
  Close();
  FFd = fd < 0 ? -1 : fd;
}

int TFileDescriptor::Release() noexcept {
  const int fd = FFd;
  FFd = -1;
  return fd;
}

int TFileDescriptor::Close() noexcept {
  if (FFd < 0) return 0;
  return ::close(Release());
}

}  // namespace surpio::shared
