#pragma once
// Walks the lines of a text without copying or collecting them: CR LF, LF and
// CR each end a line, and a final line break adds no empty line after it.
// Lines are views into the text, which must outlive the cursor.

#include <cstddef>
#include <string_view>

namespace surpio::codec {

class TLineCursor {
 public:
  explicit TLineCursor(std::string_view text) noexcept : FText(text) {}

  // The next line; false when the text is used up.
  bool Next(std::string_view& line) noexcept {
    if (FPos >= FText.size()) return false;
    const std::size_t end = FText.find_first_of("\r\n", FPos);
    if (end == std::string_view::npos) {
      line = FText.substr(FPos);
      FPos = FText.size();
      return true;
    }
    line = FText.substr(FPos, end - FPos);
    FPos = end + (FText[end] == '\r' && end + 1 < FText.size() && FText[end + 1] == '\n' ? 2 : 1);
    return true;
  }

  // The text after the lines read so far.
  [[nodiscard]] std::string_view Rest() const noexcept { return FText.substr(FPos); }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
};

}  // namespace surpio::codec
