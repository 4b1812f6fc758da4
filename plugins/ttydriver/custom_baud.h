#pragma once
// Speeds that termios has no constant for (14400, 56000) go through termios2.
// Kept apart because the kernel's termios2 header clashes with <termios.h>.

#include <cstdint>

namespace surpio::ttydriver::detail {

// Sets both directions of the open terminal fd to baud; false when refused.
bool SetCustomBaud(int fd, std::uint32_t baud) noexcept;

}  // namespace surpio::ttydriver::detail
