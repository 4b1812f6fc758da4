#pragma once
// A firmware package codec plug-in as the communication kernel drives it: one
// instance per command (opened at its start, closed at its end), which
// decodes a package file into address segments and encodes segments into a
// package file. The kernel never owns the object; it must outlive its use.
//
// Threads: only a communication thread's worker calls an instance;
// Description may be called from any thread.

#include <cstdint>
#include <string>

#include "shared/base/app_segments.h"

namespace surpio::runtime {

class TComAppCodec {
 public:
  virtual ~TComAppCodec() = default;

  // The plug-in's description (UTF-8); names the codec in messages.
  [[nodiscard]] virtual std::string Description() const = 0;

  // Only while handle is null: handle := a new instance; true when one came.
  virtual bool Open(void*& handle) = 0;
  virtual bool Close(void* handle) = 0;
  virtual bool PropLoad(void* handle, const std::string& xml) = 0;
  // Index 1: the segment size in bytes.
  [[nodiscard]] virtual std::intptr_t PropGet(void* handle, std::uint32_t index) = 0;
  // The codec's result code (0 success). On 0, segments views the instance's
  // own list, valid until the next Decode or Close on handle: copy it first.
  [[nodiscard]] virtual std::int32_t Decode(void* handle, const std::string& fileName,
                                            shared::TAppSegments& segments) = 0;
  // Writes segments (the caller's, not kept) into fileName; the result code.
  [[nodiscard]] virtual std::int32_t Encode(void* handle, const std::string& fileName,
                                            const shared::TAppSegments& segments) = 0;
};

// One instance of a codec for the length of one command: opened when made,
// closed when it goes, on every path.
class TComCodecInstance {
 public:
  explicit TComCodecInstance(TComAppCodec& codec) : FCodec(codec) { FCodec.Open(FHandle); }
  ~TComCodecInstance() {
    if (FHandle != nullptr) FCodec.Close(FHandle);
  }
  TComCodecInstance(const TComCodecInstance&) = delete;
  TComCodecInstance& operator=(const TComCodecInstance&) = delete;

  [[nodiscard]] bool Opened() const noexcept { return FHandle != nullptr; }
  // Null when the open failed.
  [[nodiscard]] void* Handle() const noexcept { return FHandle; }

 private:
  TComAppCodec& FCodec;
  void* FHandle = nullptr;
};

}  // namespace surpio::runtime
