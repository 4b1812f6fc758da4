#include "plugins/appcodeckq_kqf/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace surpio::codec {
namespace {

struct TCollect {
  std::vector<std::string> Lines;
  std::string Line;
  void Text(std::string_view part) {
    EXPECT_FALSE(part.empty());
    Line += part;
  }
  void EndLine() {
    Lines.push_back(Line);
    Line.clear();
  }
};

// The lines of text fed in pieces of the given size (0: at once).
std::vector<std::string> LinesOf(std::string_view text, std::size_t pieceSize = 0) {
  TCollect collect;
  TLineSplitter lines(collect);
  if (pieceSize == 0) pieceSize = text.size() + 1;
  for (std::size_t at = 0; at < text.size(); at += pieceSize)
    lines.Feed(text.substr(at, pieceSize));
  lines.Finish();
  EXPECT_EQ(collect.Line, "");
  return collect.Lines;
}

TEST(LineSplitter, EveryBreakEndsALineAndTheLastAddsNone) {
  using V = std::vector<std::string>;
  const std::vector<std::pair<std::string, V>> cases = {
      {"", V{}},
      {"a", V{"a"}},
      {"a\r\nb\nc\rd", V{"a", "b", "c", "d"}},
      {"a\r\nb\n", V{"a", "b"}},
      {"a\r", V{"a"}},
      {"a\n\nb\n\r", V{"a", "", "b", ""}},
      {"\n", V{""}},
      {"\r\r\n\n\r", V{"", "", "", ""}},
      {":10\r\n:0100000000FF\r\n:00000001FF", V{":10", ":0100000000FF", ":00000001FF"}},
  };
  for (const auto& [text, lines] : cases) {
    // Pieces of every size give the same lines, also with CR LF cut apart.
    for (std::size_t size = 0; size <= text.size(); ++size) {
      EXPECT_EQ(LinesOf(text, size), lines)
          << "text of " << text.size() << " in pieces of " << size;
    }
  }
}

}  // namespace
}  // namespace surpio::codec
