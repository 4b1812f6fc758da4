/*
 * Sets an arbitrary serial speed via the termios2 ioctls, keeping the terminal's other flags.
 */
#include "plugins/ttydriver/custom_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace surpio::ttydriver::detail {

bool SetCustomBaud(int fd, std::uint32_t baud) noexcept {
  struct termios2 tio {};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  // The input speed field sits IBSHIFT bits higher, and BOTHER there makes c_ispeed apply as well.
  tio.c_cflag &= ~(CBAUD << IBSHIFT);
  tio.c_cflag |= BOTHER << IBSHIFT;
  tio.c_ispeed = baud;
  tio.c_ospeed = baud;
  return ::ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace surpio::ttydriver::detail
