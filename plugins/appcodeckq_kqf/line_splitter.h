#pragma once
// Splits text into lines as it arrives, in pieces of any size, without
// collecting it: CR LF, LF and CR each end a line (also when a piece ends
// between CR and LF), and a final line break adds no empty line after it.
//
// The consumer takes each line in parts, which lets it keep no more of a line
// than it needs:
//   void Text(std::string_view part);  // zero or more times per line
//   void EndLine();                    // once per line, empty lines included
// A part is valid only during the call.

#include <cstddef>
#include <string_view>

namespace surpio::codec {

template <class TConsumer>
class TLineSplitter {
 public:
  explicit TLineSplitter(TConsumer& consumer) noexcept : FConsumer(consumer) {}

  // The next piece of the text.
  void Feed(std::string_view piece) {
    std::size_t pos = 0;
    if (FAfterCr && !piece.empty()) {
      FAfterCr = false;
      if (piece.front() == '\n') pos = 1;  // the LF of a CR LF cut apart
    }
    while (pos < piece.size()) {
      const std::size_t end = piece.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) {
        FConsumer.Text(piece.substr(pos));
        FLineOpen = true;
        return;
      }
      if (end > pos) FConsumer.Text(piece.substr(pos, end - pos));
      FLineOpen = false;
      FConsumer.EndLine();
      pos = end + 1;
      if (piece[end] == '\r') {
        if (pos == piece.size()) {
          FAfterCr = true;
        } else if (piece[pos] == '\n') {
          ++pos;
        }
      }
    }
  }

  // After the last piece: ends a last line that has no line break.
  void Finish() {
    if (FLineOpen) FConsumer.EndLine();
    FLineOpen = false;
    FAfterCr = false;
  }

 private:
  TConsumer& FConsumer;
  bool FLineOpen = false;  // text since the last line break
  bool FAfterCr = false;   // the last piece ended with CR
};

}  // namespace surpio::codec
