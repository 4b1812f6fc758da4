/*
 * Makes random version 4 GUID text. Sixteen bytes come from getrandom, or from /dev/urandom for
 * whatever remains when that call fails. The bytes then get their version and variant bits set and
 * are printed as upper-case hex groups.
 */
#include "shared/base/guid.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "shared/base/errno_text.h"
#include "shared/base/error.h"
#include "shared/base/file_descriptor.h"

namespace surpio::shared {

namespace {

void ReadUrandom(std::uint8_t* bytes, std::size_t count) {
  const TFileDescriptor file(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) throw IoError("/dev/urandom", ErrnoText("cannot open random source"));
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(file.Get(), bytes + done, count - done);
    // An interrupted read is retried; end of file (0) or any other error throws, and the
    // descriptor closes as file leaves scope.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw IoError("/dev/urandom", "cannot read random source");
    done += static_cast<std::size_t>(n);
  }
}

void RandomBytes(std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // getrandom may return fewer bytes than asked for, so done advances until all count bytes are
    // filled.
    const ssize_t n = ::getrandom(bytes + done, count - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kernels without getrandom still have the device.
      ReadUrandom(bytes + done, count - done);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string NewGuidText() {
  std::uint8_t b[16];
  RandomBytes(b, sizeof b);
  // Keeps the low nibble and sets the high nibble to 4; b[8] below gets its top two bits set to
  // binary 10.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return text;
}

}  // namespace surpio::shared
