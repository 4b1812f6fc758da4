#include "desktop/shell/controls/k_log.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "desktop/shell/language/message_table.h"
#include "desktop/shell/language/platform_texts.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

const std::string* LevelName(std::int32_t level) {
  switch (level) {
    case TKLog::kError:
      return &PlatformText(TPlatformText::LogError);
    case TKLog::kWarning:
      return &PlatformText(TPlatformText::LogWarning);
    case TKLog::kNote:
      return &PlatformText(TPlatformText::LogNote);
    case TKLog::kHint:
      return &PlatformText(TPlatformText::LogHint);
    case TKLog::kInfo:
      return &PlatformText(TPlatformText::LogInfo);
    case TKLog::kInputError:
      return &PlatformText(TPlatformText::LogInputError);
    case TKLog::kIoError:
      return &PlatformText(TPlatformText::LogIoError);
    default:
      return nullptr;
  }
}

}  // namespace

TKLog::TKLog(QPlainTextEdit* memo, QObject* parent) : QObject(parent), FMemo(memo) {
  setObjectName(QStringLiteral("KLogMain"));
  // A log is never undone; an undo history would only grow with it.
  FMemo->setUndoRedoEnabled(false);
}

QString TKLog::FormatLine(std::int32_t level, const std::string& text) {
  const QString time = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy HH:mm:ss"));
  // One line per entry: a line break inside the text would split it.
  QString body = QString::fromStdString(text);
  body.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (const std::string* name = LevelName(level)) {
    return time + QStringLiteral(": [") + QString::fromStdString(*name) + QStringLiteral("] ") +
           body;
  }
  return time + QStringLiteral(": ") + body;
}

void TKLog::Log(std::int32_t level, const std::string& text) {
  QTextDocument* document = FMemo->document();
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::Start);
  const QString line = FormatLine(level, text);
  // A cleared memo has no top line to count into.
  if (!document->isEmpty() && FTopCount > 0 && level == FTopLevel && text == FTopText) {
    ++FTopCount;
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(
        shared::PascalFormat(Message(TMsg::LogRepeated), line.toStdString(), FTopCount)));
    return;
  }
  FTopLevel = level;
  FTopText = text;
  FTopCount = 1;
  // One insertion with the line break: much cheaper than a separate block.
  cursor.insertText(document->isEmpty() ? line : line + QLatin1Char('\n'));
  // Oldest lines leave at the bottom.
  while (document->blockCount() > kMaxLines) {
    QTextCursor last(document->lastBlock());
    last.select(QTextCursor::BlockUnderCursor);
    last.removeSelectedText();
  }
}

}  // namespace surpio::desk
