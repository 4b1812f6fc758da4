/*
 * Writes the main window's texts to files: SaveMemoText and ErrorListCsv build the text, and
 * WriteTextFile truncates the file and writes it, throwing IoError when the open fails or fewer
 * bytes are written.
 */
#include "desktop/shell/files/text_exports.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>

#include "desktop/shell/items/main_items_table.h"
#include "desktop/shell/language/message_table.h"
#include "shared/base/error.h"

namespace surpio::desk {

void SaveMemoText(const QPlainTextEdit& memo, const std::string& path) {
  QByteArray text;
  // An empty memo writes an empty file rather than a single line feed; otherwise every line, the
  // last included, ends in "\n", so "a\nb" becomes "a\nb\n".
  if (!memo.document()->isEmpty()) {
    for (const QString& line : memo.toPlainText().split(QLatin1Char('\n'))) {
      text += line.toUtf8() + '\n';
    }
  }
  WriteTextFile(path, text.toStdString());
}

std::string ErrorListCsv(const std::function<std::string(int entry)>& dateText,
                         const std::function<std::string(int entry)>& codeText) {
  std::string text =
      Message(TMsg::LogIndex) + ";" + Message(TMsg::LogDate) + ";" + Message(TMsg::LogCode) + ";\n";
  for (int entry = 0; entry < kErrorLogEntries; ++entry) {
    // Rows are numbered from 1, so entry 0 becomes "1;date;code;".
    text += std::to_string(entry + 1) + ";" + dateText(entry) + ";" + codeText(entry) + ";\n";
  }
  return text;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  QFile file(QString::fromStdString(path));
  // A short write counts as a failure just like a failed open.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size())) {
    throw shared::IoError(path, file.errorString().toStdString());
  }
}

}  // namespace surpio::desk
