/*
 * Keeps one computed text and number per slot between the two calls of the text protocol: Serve
 * computes and keeps on a null buffer, and otherwise copies from what was kept.
 */
#include "runtime/api/kept_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/api/export_guard.h"

namespace surpio::runtime {

void TKeptText::Keep(std::string text, std::int32_t* length) {
  // Refuses a text whose size cannot be reported in the int32 length.
  Require(text.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()),
          "text too long for the interface");
  FText = std::move(text);
  *length = static_cast<std::int32_t>(FText.size());
}

void TKeptText::Copy(char* buffer, std::int32_t length) const {
  if (length <= 0 || FText.empty()) return;
  // Copies at most the kept size: a length of 10 for a 4-byte text copies 4 bytes, and a
  // non-positive length copies nothing.
  const std::size_t count = std::min(static_cast<std::size_t>(length), FText.size());
  std::memcpy(buffer, FText.data(), count);
}

void TKeptText::Serve(char* buffer, std::int32_t* length,
                      const std::function<std::string()>& compute) {
  Require(length != nullptr, "length pointer is null");
  if (buffer == nullptr) {
    Keep(compute(), length);
  } else {
    Copy(buffer, *length);
  }
}

void TKeptText::Serve(char* buffer, std::int32_t* length, std::int32_t* number,
                      const std::function<std::pair<std::string, std::int32_t>()>& compute) {
  Require(length != nullptr, "length pointer is null");
  Require(number != nullptr, "number pointer is null");
  if (buffer == nullptr) {
    auto [text, value] = compute();
    Keep(std::move(text), length);
    FNumber = value;
  } else {
    Copy(buffer, *length);
  }
  *number = FNumber;
}

}  // namespace surpio::runtime
