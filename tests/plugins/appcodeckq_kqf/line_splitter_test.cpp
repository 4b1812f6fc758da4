#include "plugins/appcodeckq_kqf/line_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace surpio::codec {
namespace {

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  TLineCursor cursor(text);
  std::string_view line;
  while (cursor.Next(line)) lines.emplace_back(line);
  return lines;
}

TEST(LineCursor, EveryBreakEndsALineAndTheLastAddsNone) {
  using V = std::vector<std::string>;
  EXPECT_EQ(LinesOf(""), V{});
  EXPECT_EQ(LinesOf("a"), V{"a"});
  EXPECT_EQ(LinesOf("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(LinesOf("a\r\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(LinesOf("a\r"), V{"a"});
  EXPECT_EQ(LinesOf("a\n\nb\n\r"), (V{"a", "", "b", ""}));
  EXPECT_EQ(LinesOf("\n"), V{""});
}

TEST(LineCursor, RestIsTheTextAfterTheLinesRead) {
  TLineCursor cursor(":line1\r\n:a\n:b");
  std::string_view line;
  ASSERT_TRUE(cursor.Next(line));
  EXPECT_EQ(line, ":line1");
  EXPECT_EQ(cursor.Rest(), ":a\n:b");
}

}  // namespace
}  // namespace surpio::codec
