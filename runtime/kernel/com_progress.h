#pragma once
// One series of progress events of a long worker operation: a begin event
// with its caption and the number of steps, step events, an end event. Every
// event of a series carries the same new identifier text, so a host can tell
// interleaved series apart. Worker thread only.

#include <cstdint>
#include <string>

namespace surpio::runtime {

class TComThread;

// Progress kinds of the kernel.
inline constexpr std::uint8_t kProgressProtocol = 1;
inline constexpr std::uint8_t kProgressDebugInfoUpload = 2;
inline constexpr std::uint8_t kProgressDownload = 3;
inline constexpr std::uint8_t kProgressUpload = 4;
inline constexpr std::uint8_t kProgressCollectionRead = 5;
inline constexpr std::uint8_t kProgressCollectionWrite = 6;
inline constexpr std::uint8_t kProgressResetWait = 7;

// Progress states.
inline constexpr std::uint8_t kProgressBegin = 0;
inline constexpr std::uint8_t kProgressStep = 1;
inline constexpr std::uint8_t kProgressEnd = 2;

class TComProgress {
 public:
  TComProgress(TComThread& thread, std::uint8_t kind);

  void Begin(const std::string& caption, std::int32_t steps);
  void Step(std::int32_t value);
  void End();

 private:
  TComThread& FThread;
  const std::uint8_t FKind;
  const std::string FSeries;
};

}  // namespace surpio::runtime
