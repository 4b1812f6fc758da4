#include "tools/devsim/line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace surpio::devsim {

std::uint32_t LineSpeed(int fd) noexcept {
  // termios2 holds the number itself, for the B constants and custom speeds alike.
  struct termios2 tio {};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return 0;
  return tio.c_ospeed;
}

}  // namespace surpio::devsim
