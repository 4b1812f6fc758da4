#pragma once
// The two-call protocol of text results. Each text export owns one slot
// (a function-local static), shared by all handles of that export:
// - first call, buffer null: the text is worked out now and kept, and its
//   length in bytes is written (with the number beside it, for exports that
//   return one);
// - second call, buffer set: the kept text is copied, min(*length, kept
//   length) bytes, no NUL; *length stays; the kept number is written again.
// The handle is tested on both calls by the export before it comes here.
//
// Threads: host thread only (the slots are unguarded, like the interface).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace surpio::runtime {

class TKeptText {
 public:
  // The text protocol; length must not be null (fails). compute runs only
  // on the first call.
  void Serve(char* buffer, std::int32_t* length, const std::function<std::string()>& compute);
  // The same with a number out beside the text (number must not be null).
  void Serve(char* buffer, std::int32_t* length, std::int32_t* number,
             const std::function<std::pair<std::string, std::int32_t>()>& compute);

  [[nodiscard]] const std::string& Text() const noexcept { return FText; }

 private:
  void Copy(char* buffer, std::int32_t length) const;
  void Keep(std::string text, std::int32_t* length);

  std::string FText;
  std::int32_t FNumber = 0;
};

}  // namespace surpio::runtime
