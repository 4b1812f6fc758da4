// The statistics page's CSV export and import: files on disk, dialogs and
// messages.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "desktop/stats/stat_csv_file.h"

namespace surpio::desk::test {
namespace {

std::string Content(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll().toStdString();
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(StatCsvFile, AWriterFailingHalfWayKeepsTheEarlierFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("stats_month.csv"));
  const std::string text = "date;a;\n1.1.2024;1.00;\nnote;\n";
  struct TCase {
    qint64 FailAfter;
    bool Saved;
  };
  for (const TCase& c : {TCase{0, false}, TCase{10, false},
                         TCase{static_cast<qint64>(text.size()) - 1, false}, TCase{-1, true}}) {
    Put(path, "earlier;\n");
    StatCsv::SetSaveFailureAfter(c.FailAfter);
    EXPECT_EQ(StatCsv::SaveText(path, text), c.Saved) << c.FailAfter;
    StatCsv::SetSaveFailureAfter(-1);
    EXPECT_EQ(Content(path), c.Saved ? text : "earlier;\n") << c.FailAfter;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
  }
  EXPECT_FALSE(StatCsv::SaveText(folder.filePath(QStringLiteral("missing/x.csv")), text));
}

TEST(StatCsvFile, ReadsLinesOfAnyLineEndUpToTheCap) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("in.csv"));
  Put(path, "a;\r\nb;\n\nc;");
  const auto lines = StatCsv::LoadLines(path);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (std::vector<std::string>{"a;", "b;", "", "c;"}));
  Put(path, QByteArray(StatCsv::kMaxFileSize + 1, ';'));
  EXPECT_FALSE(StatCsv::LoadLines(path).has_value());
  EXPECT_FALSE(StatCsv::LoadLines(folder.filePath(QStringLiteral("none.csv"))).has_value());
  EXPECT_FALSE(StatCsv::LoadLines(folder.path()).has_value()) << "a folder";
}

}  // namespace
}  // namespace surpio::desk::test
