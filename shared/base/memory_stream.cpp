/*
 * Keeps one byte vector and a position that may run past its end. Read stops at the end of the
 * bytes. Write grows the vector to cover any gap and then copies.
 */
#include "shared/base/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace surpio::shared {

void TMemoryStream::SetSize(std::size_t size) {
  FBytes.resize(size);
  // Shrinking from 10 bytes to 4 with position 7 leaves the position at 4.
  FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear() noexcept {
  FBytes.clear();
  FBytes.shrink_to_fit();
  FPosition = 0;
}

std::size_t TMemoryStream::Read(std::span<std::uint8_t> buffer) noexcept {
  if (FPosition >= FBytes.size()) return 0;
  const std::size_t n = std::min(buffer.size(), FBytes.size() - FPosition);
  if (n > 0) std::memcpy(buffer.data(), FBytes.data() + FPosition, n);
  FPosition += n;
  return n;
}

void TMemoryStream::Write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  // The limit is checked without adding first, so position plus length cannot wrap around size_t
  // before the test.
  if (FPosition > FBytes.max_size() || bytes.size() > FBytes.max_size() - FPosition) {
    throw std::length_error("stream too large");
  }
  const std::size_t end = FPosition + bytes.size();
  // resize zero-fills both the gap past the old end and the new room; memcpy then overwrites the
  // room.
  if (end > FBytes.size()) FBytes.resize(end);
  std::memcpy(FBytes.data() + FPosition, bytes.data(), bytes.size());
  FPosition = end;
}

}  // namespace surpio::shared
