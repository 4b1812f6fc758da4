#pragma once
// TKLog: the log component of the main window. It formats a line with the
// local time and the level's name and puts it on top of the log memo (newest
// first); the memo keeps at most kMaxLines lines and drops the oldest ones at
// the bottom. An entry equal to the one on top (same level and text) adds no
// line: the top line takes the latest time and a repeat count instead, so a
// message that comes every second cannot bury the rest. Keeps no lines of
// its own. GUI thread only.

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

class QPlainTextEdit;

namespace surpio::desk {

class TKLog : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxLines = 10000;

  // Levels and their names (message table texts).
  enum TLevel : std::int32_t {
    kError = 1,
    kWarning = 2,
    kNote = 3,
    kHint = 4,
    kInfo = 5,
    kInputError = 6,
    kIoError = 7,
  };

  // memo: the memo the lines go to (not owned, not null); parent owns this.
  TKLog(QPlainTextEdit* memo, QObject* parent);

  // "dd.mm.yy hh:nn:ss: [<level name>] <text>", or "<time>: <text>" for a
  // level without a name.
  [[nodiscard]] static QString FormatLine(std::int32_t level, const std::string& text);
  // Puts the line on top of the memo, or counts it into the top line.
  void Log(std::int32_t level, const std::string& text);

 private:
  QPlainTextEdit* FMemo;
  // The entry on the memo's top line and how often it came in a row.
  std::int32_t FTopLevel = 0;
  std::string FTopText;
  std::int64_t FTopCount = 0;
};

}  // namespace surpio::desk
