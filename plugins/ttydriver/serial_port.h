#pragma once
// A serial port opened by device path and driven through termios. Owns its
// file descriptor; the port closes when the object is destroyed.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "shared/base/error.h"
#include "shared/base/file_descriptor.h"

struct stat;
struct termios;

namespace surpio::ttydriver {

// Why a port could not be opened or set up, in terms a user can act on.
enum class TPortFailure : std::uint8_t {
  NoPort,        // no port named
  NotFound,      // no such device file, or no device behind it
  AccessDenied,  // Detail: the group that owns the device file, empty when unknown
  Busy,          // another program holds the port
  NotSerial,     // the name is that of something else than a serial terminal
  Other,         // Detail: the system's reason
};

struct TPortFailureInfo {
  TPortFailure Reason = TPortFailure::Other;
  std::string Detail;
};

// A port that could not be opened or configured.
class PortConnectError : public shared::IoError {
 public:
  PortConnectError(const std::string& path, const std::string& what, TPortFailureInfo failure)
      : IoError(path, what), FFailure(std::move(failure)) {}
  [[nodiscard]] const TPortFailureInfo& Failure() const noexcept { return FFailure; }

 private:
  TPortFailureInfo FFailure;
};

// The reason behind the system error of opening a serial device file
// (stat or open); device is the file's status when it is known, and names the
// group that may use the port when access was denied.
[[nodiscard]] TPortFailureInfo PortFailureOf(int error, const struct stat* device);

// The name of group gid, or its number when the group has no name.
[[nodiscard]] std::string GroupName(gid_t gid);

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

  // Opens the device. Refuses anything that is not a character device and a
  // terminal, before the line is touched. Closes a port that is already open
  // first. Throws PortConnectError naming the path and the reason.
  void Open(const std::string& path);
  void Close() noexcept;
  [[nodiscard]] bool IsOpen() const noexcept { return FFile.IsOpen(); }
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }

  // Raw line, no flow control (neither software nor hardware). Throws
  // PortConnectError.
  void Configure(const TLineSettings& line);

  // Writes what the line accepts, waiting up to waitMs for room; returns the
  // bytes written (0 when the line took nothing). Throws IoError on a write error.
  [[nodiscard]] std::size_t Write(std::span<const std::uint8_t> data, int waitMs);

  // Reads exactly data.size() bytes unless no byte arrives within timeoutMs;
  // the wait starts again whenever bytes arrive. Returns the bytes read, fewer
  // when the line hangs up. Sleeps through most of the frame's wire time (see
  // FrameWait) instead of waking at every delivery of a few bytes.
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
  // Of the last Configure; a speed of 0 (not configured) reads without sleeping.
  std::uint32_t FBaudRate = 0;
  int FBitsPerCharacter = 10;
};

// Raw mode and the framing of line written into tio (speed aside).
void ApplyLineSettings(termios& tio, const TLineSettings& line) noexcept;

// The termios speed for a baud rate, or 0 when only a custom rate can give it.
[[nodiscard]] unsigned StandardSpeed(std::uint32_t baud) noexcept;

// Bits on the wire per character: start bit, data bits, parity bit, stop bits.
[[nodiscard]] int BitsPerCharacter(const TLineSettings& line) noexcept;

// Bounds of FrameWait.
inline constexpr std::chrono::microseconds kMaxFrameWait{100000};
inline constexpr std::chrono::microseconds kMinFrameWait{1000};
inline constexpr std::chrono::microseconds kFrameWaitMargin{1000};
inline constexpr std::size_t kMaxFrameWaitBytes = 1024;

// How long a timed read sleeps before it polls for the rest of a frame: the
// wire time of the bytes still expected less a margin (two characters and
// kFrameWaitMargin, for the unknown moment within a delivery at which the
// bytes already read came, and for a late wake-up), so that the sleep ends
// just before the frame's last bytes arrive and the poll sees them come.
// Counts at most kMaxFrameWaitBytes, so that the line's buffers never fill
// while nobody reads, and gives at most kMaxFrameWait, so that a hang-up is
// seen soon. 0 when the sleep would be shorter than kMinFrameWait (not worth
// a wake-up) or the speed is unknown.
[[nodiscard]] std::chrono::microseconds FrameWait(std::uint32_t baud, int bitsPerCharacter,
                                                  std::size_t bytes) noexcept;

}  // namespace surpio::ttydriver
