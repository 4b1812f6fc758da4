#pragma once
// One open file descriptor, closed when its owner goes: the serial port, the
// simulated device's pseudo-terminal and pipe, package and settings files.

namespace surpio::shared {

class TFileDescriptor {
 public:
  TFileDescriptor() noexcept = default;
  // Takes fd; a negative value holds none.
  explicit TFileDescriptor(int fd) noexcept : FFd(fd < 0 ? -1 : fd) {}
  TFileDescriptor(TFileDescriptor&& other) noexcept : FFd(other.Release()) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() { Close(); }

  // The descriptor, -1 when none is held.
  [[nodiscard]] int Get() const noexcept { return FFd; }
  [[nodiscard]] bool IsOpen() const noexcept { return FFd >= 0; }

  // Closes the held descriptor (if any) and takes fd.
  void Reset(int fd = -1) noexcept;
  // Gives the descriptor up unclosed; -1 when none is held.
  [[nodiscard]] int Release() noexcept;
  // The result of close(2), 0 when none was held; none is held afterwards
  // either way (a failed close is not retried).
  int Close() noexcept;

 private:
  int FFd = -1;
};

}  // namespace surpio::shared
