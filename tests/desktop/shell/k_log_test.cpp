// The log memo: newest line on top, level names, and its size limit.
#include "desktop/shell/k_log.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>

namespace surpio::desk {
namespace {

// Gives the text of the memo block at index, where block 0 is the topmost and so the newest line.
QString Line(const QPlainTextEdit& memo, int index) {
  return memo.document()->findBlockByNumber(index).text();
}

TEST(KLog, NewestLineOnTopWithItsLevelName) {
  QPlainTextEdit memo;
  TKLog log(&memo, nullptr);
  log.Log(TKLog::kNote, "first");
  log.Log(TKLog::kError, "second");
  // Level 99 has no name, so its line is expected to carry no bracketed level part.
  log.Log(99, "third");
  ASSERT_EQ(memo.document()->blockCount(), 3);
  EXPECT_TRUE(Line(memo, 0).endsWith(QStringLiteral(": third"))) << Line(memo, 0).toStdString();
  EXPECT_TRUE(Line(memo, 1).endsWith(QStringLiteral(": [Error] second")));
  EXPECT_TRUE(Line(memo, 2).endsWith(QStringLiteral(": [Note] first")));
  // "dd.mm.yy hh:nn:ss: "
  EXPECT_EQ(Line(memo, 2).indexOf(QStringLiteral(": [")), 17);
  // The line break inside the message becomes a space, so each entry stays one block.
  log.Log(TKLog::kIoError, "two\nlines");
  EXPECT_TRUE(Line(memo, 0).endsWith(QStringLiteral("[I/O error] two lines")));
}

TEST(KLog, KeepsTenThousandLinesAndDropsTheOldest) {
  QPlainTextEdit memo;
  TKLog log(&memo, nullptr);
  for (int i = 1; i <= TKLog::kMaxLines + 1; ++i) log.Log(TKLog::kInfo, "line " + std::to_string(i));
  EXPECT_EQ(memo.document()->blockCount(), TKLog::kMaxLines);
  EXPECT_TRUE(Line(memo, 0).endsWith(QStringLiteral("] line 10001")));
  EXPECT_TRUE(Line(memo, TKLog::kMaxLines - 1).endsWith(QStringLiteral("] line 2")));
}

}  // namespace
}  // namespace surpio::desk
