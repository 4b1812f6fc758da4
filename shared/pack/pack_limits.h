#pragma once
// Bounds shared by every pack method.

#include <cstddef>

namespace surpio::shared {

// Largest unpacked size any method accepts. Packed streams come from files and
// from the device, so the size they announce is never trusted beyond this; the
// packers refuse larger sources so that whatever they write can be unpacked.
inline constexpr std::size_t kMaxUnpackedSize = std::size_t{256} << 20;

}  // namespace surpio::shared
