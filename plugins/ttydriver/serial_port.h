#pragma once
// A serial port opened by device path and driven through termios. Owns its
// file descriptor; the port closes when the object is destroyed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "shared/base/file_descriptor.h"

struct termios;

namespace surpio::ttydriver {

// Line settings handed to TSerialPort::Configure.
struct TLineSettings {
  std::uint32_t BaudRate = 9600;
  int DataBits = 8;   // 7 or 8
  char Parity = 'N';  // 'N', 'O', 'E', 'M' (mark), 'S' (space)
  int StopBits = 1;   // 1 or 2
};

class TSerialPort {
 public:
  TSerialPort() = default;
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // Opens the device. Refuses (IoError naming the path) anything that is not a
  // character device and a terminal, before the line is touched. Closes a port
  // that is already open first.
  void Open(const std::string& path);
  void Close() noexcept;
  [[nodiscard]] bool IsOpen() const noexcept { return FFile.IsOpen(); }
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }

  // Raw line, no flow control (neither software nor hardware). Throws IoError.
  void Configure(const TLineSettings& line);

  // Writes what the line accepts, waiting up to waitMs for room; returns the
  // bytes written (0 when the line took nothing). Throws IoError on a write error.
  [[nodiscard]] std::size_t Write(std::span<const std::uint8_t> data, int waitMs);

  // Reads exactly data.size() bytes unless no byte arrives within timeoutMs;
  // the wait starts again whenever bytes arrive. Returns the bytes read.
  [[nodiscard]] std::size_t ReadTimed(std::span<std::uint8_t> data, int timeoutMs);

  // Reads what is already waiting, at most data.size() bytes, without waiting.
  [[nodiscard]] std::size_t ReadWaiting(std::span<std::uint8_t> data);

  // Number of received bytes not read yet.
  [[nodiscard]] std::size_t BytesWaiting() const;

  // Discards received bytes not read yet; output still queued is kept.
  void PurgeInput();

 private:
  shared::TFileDescriptor FFile;
  std::string FPath;
};

// Raw mode and the framing of line written into tio (speed aside).
void ApplyLineSettings(termios& tio, const TLineSettings& line) noexcept;

// The termios speed for a baud rate, or 0 when only a custom rate can give it.
[[nodiscard]] unsigned StandardSpeed(std::uint32_t baud) noexcept;

}  // namespace surpio::ttydriver
