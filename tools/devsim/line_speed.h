#pragma once
// The speed a driver set on a terminal, in bits per second. Kept apart because
// the kernel's termios2 header clashes with <termios.h>.

#include <cstdint>

namespace surpio::devsim {

// Output speed of the open terminal fd; 0 when it cannot be read or is B0.
[[nodiscard]] std::uint32_t LineSpeed(int fd) noexcept;

}  // namespace surpio::devsim
