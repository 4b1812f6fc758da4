// The log memo: newest line on top, level names, and its size limit.
#include "desktop/shell/controls/k_log.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <vector>

namespace surpio::desk {
namespace {

// Block 0 is the top of the memo, which holds the newest line.
QString Line(const QPlainTextEdit& memo, int index) {
  return memo.document()->findBlockByNumber(index).text();
}

// Level 99 has no name, so its line ends with just ": " and the text.
TEST(KLog, NewestLineOnTopWithItsLevelName) {
  QPlainTextEdit memo;
  TKLog log(&memo, nullptr);
  log.Log(TKLog::kNote, "first");
  log.Log(TKLog::kError, "second");
  log.Log(99, "third");
  ASSERT_EQ(memo.document()->blockCount(), 3);
  EXPECT_TRUE(Line(memo, 0).endsWith(QStringLiteral(": third"))) << Line(memo, 0).toStdString();
  EXPECT_TRUE(Line(memo, 1).endsWith(QStringLiteral(": [Error] second")));
  EXPECT_TRUE(Line(memo, 2).endsWith(QStringLiteral(": [Note] first")));
  // "dd.mm.yy hh:nn:ss: "
  EXPECT_EQ(Line(memo, 2).indexOf(QStringLiteral(": [")), 17);
  // A newline in an entry is replaced by a space, so each entry stays a single block.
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

TEST(KLog, AnEntryEqualToTheTopOneCountsIntoItWithTheLatestTime) {
  QPlainTextEdit memo;
  TKLog log(&memo, nullptr);
  log.Log(TKLog::kNote, "connected");
  log.Log(TKLog::kWarning, "No response...");
  const QString firstTime = Line(memo, 0).left(17);
  // The next entry comes in a later second.
  while (TKLog::FormatLine(TKLog::kWarning, "").left(17) == firstTime) QTest::qWait(50);
  log.Log(TKLog::kWarning, "No response...");
  log.Log(TKLog::kWarning, "No response...");
  ASSERT_EQ(memo.document()->blockCount(), 2);
  // Two more equal entries fold into the top line as "(3 times)", and the line takes the latest
  // time.
  EXPECT_TRUE(Line(memo, 0).endsWith(QStringLiteral("] No response... (3 times)")))
      << Line(memo, 0).toStdString();
  EXPECT_NE(Line(memo, 0).left(17), firstTime);
  EXPECT_TRUE(Line(memo, 1).endsWith(QStringLiteral("[Note] connected")));
}

// Each case lists its entries in order and the endings of the resulting lines, newest first.
TEST(KLog, ADifferentLevelOrTextStartsANewLine) {
  struct TEntry {
    std::int32_t Level;
    const char* Text;
  };
  struct TCase {
    const char* Name;
    std::vector<TEntry> Entries;
    std::vector<const char*> Ends;  // the lines' ends, top first
  };
  const std::vector<TCase> cases = {
      {"OtherLevel",
       {{TKLog::kWarning, "gone"}, {TKLog::kError, "gone"}, {TKLog::kError, "gone"}},
       {"[Error] gone (2 times)", "[Warning] gone"}},
      {"OtherText",
       {{TKLog::kWarning, "gone"}, {TKLog::kWarning, "gone!"}},
       {"[Warning] gone!", "[Warning] gone"}},
      // Only the top line counts: an older equal line is not reached back to.
      {"BackAfterAnother",
       {{TKLog::kWarning, "gone"}, {TKLog::kNote, "back"}, {TKLog::kWarning, "gone"}},
       {"[Warning] gone", "[Note] back", "[Warning] gone"}},
      {"NoLevelName", {{99, "plain"}, {99, "plain"}, {98, "plain"}}, {": plain", ": plain (2 times)"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QPlainTextEdit memo;
    TKLog log(&memo, nullptr);
    for (const TEntry& entry : c.Entries) log.Log(entry.Level, entry.Text);
    ASSERT_EQ(memo.document()->blockCount(), static_cast<int>(c.Ends.size()));
    for (std::size_t i = 0; i < c.Ends.size(); ++i) {
      EXPECT_TRUE(Line(memo, static_cast<int>(i)).endsWith(QString::fromLatin1(c.Ends[i])))
          << Line(memo, static_cast<int>(i)).toStdString();
    }
  }
}

// After the memo is cleared there is no top line to match, so the repeat is written as a fresh
// line with no count.
TEST(KLog, AfterTheMemoIsClearedARepeatIsANewLine) {
  QPlainTextEdit memo;
  TKLog log(&memo, nullptr);
  log.Log(TKLog::kWarning, "gone");
  log.Log(TKLog::kWarning, "gone");
  memo.clear();
  log.Log(TKLog::kWarning, "gone");
  ASSERT_EQ(memo.document()->blockCount(), 1);
  EXPECT_TRUE(Line(memo, 0).endsWith(QStringLiteral("[Warning] gone")));
}

}  // namespace
}  // namespace surpio::desk
