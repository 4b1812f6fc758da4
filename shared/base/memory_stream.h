#pragma once
// A growable byte buffer with a read/write position.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace surpio::shared {

class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

  [[nodiscard]] std::size_t Size() const noexcept { return FBytes.size(); }
  // New bytes are 0; a position beyond the new end moves to it.
  void SetSize(std::size_t size);
  [[nodiscard]] std::size_t Position() const noexcept { return FPosition; }
  // May lie beyond the end; a later Write fills the gap with zeros.
  void SetPosition(std::size_t position) noexcept { FPosition = position; }
  void Clear() noexcept;

  // Copies up to buffer.size() bytes from the position; returns how many.
  std::size_t Read(std::span<std::uint8_t> buffer) noexcept;
  // Writes at the position (growing the stream) and moves past the bytes.
  void Write(std::span<const std::uint8_t> bytes);

  // The whole content; valid until the next change of size.
  [[nodiscard]] std::span<const std::uint8_t> Memory() const noexcept { return FBytes; }
  [[nodiscard]] std::span<std::uint8_t> Memory() noexcept { return FBytes; }
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const noexcept { return FBytes; }

 private:
  std::vector<std::uint8_t> FBytes;
  std::size_t FPosition = 0;
};

}  // namespace surpio::shared
