#pragma once
// Puts a TSimDevice behind a pseudo-terminal: the driver opens SlavePath() as
// its serial port, the server answers on the master side, on its own thread or
// in the caller's (Run). At a line speed it paces the traffic as a real line
// would: a reply starts once the request's bytes would have arrived, and each
// byte takes 10 bit times.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "shared/base/file_descriptor.h"
#include "tools/devsim/sim_device.h"

namespace surpio::devsim {

class TSimServer {
 public:
  // Opens the pseudo-terminal pair; throws IoError when it cannot.
  explicit TSimServer(TSimConfig config = {});
  ~TSimServer();
  TSimServer(const TSimServer&) = delete;
  TSimServer& operator=(const TSimServer&) = delete;

  // The terminal the driver opens (for example /dev/pts/5).
  [[nodiscard]] const std::string& SlavePath() const noexcept { return FSlavePath; }
  [[nodiscard]] TSimDevice& Device() noexcept { return FDevice; }

  // Serves on a thread of its own until Stop or destruction.
  void Start();
  void Stop();
  // Serves in the calling thread until Stop is called from elsewhere (or a
  // signal handler sets the flag through RequestStop).
  void Run();
  void RequestStop() noexcept;

  // Replies written so far (a delayed reply counts once it is out).
  [[nodiscard]] std::uint64_t RepliesSent() const noexcept { return FRepliesSent.load(); }
  // Bytes that crossed the line each way so far (the wire time of a
  // transfer follows from them and the line speed).
  [[nodiscard]] std::uint64_t BytesReceived() const noexcept { return FBytesReceived.load(); }
  [[nodiscard]] std::uint64_t BytesSent() const noexcept { return FBytesSent.load(); }
  // Waits until at least count replies are out; false on time-out.
  bool WaitForReplies(std::uint64_t count, int timeoutMs) const;

  // A request that stays incomplete this long is dropped (the line resyncs).
  static constexpr int kPartialTimeoutMs = 200;

 private:
  using TClock = std::chrono::steady_clock;

  void Serve();
  void WriteAll(std::span<const std::uint8_t> bytes);
  // Writes each slice of bytes when its last byte would have crossed the line.
  void WritePaced(std::span<const std::uint8_t> bytes, std::chrono::nanoseconds byteTime);
  // One byte's time on the line; 0 when unpaced.
  [[nodiscard]] std::chrono::nanoseconds ByteTime() const noexcept;

  TSimDevice FDevice;
  const std::uint32_t FBaud;
  const bool FLineBaud;
  // Serving thread only: when the last request byte seen would have arrived,
  // and when the line out is free again.
  TClock::time_point FInputDoneAt{};
  TClock::time_point FOutputFreeAt{};
  shared::TFileDescriptor FMaster;
  shared::TFileDescriptor FSlave;     // held open so the line never hangs up between users
  shared::TFileDescriptor FWakeRead;  // Stop wakes the poll through this pipe
  shared::TFileDescriptor FWakeWrite;
  std::string FSlavePath;
  std::atomic<bool> FStop{false};
  std::atomic<std::uint64_t> FRepliesSent{0};
  std::atomic<std::uint64_t> FBytesReceived{0};
  std::atomic<std::uint64_t> FBytesSent{0};
  std::thread FThread;
};

}  // namespace surpio::devsim
