/*
 * Saves statistics text to disk in one piece and reads it back as a list of lines, capped in size.
 * SaveText writes through QSaveFile one line at a time and commits only after every line is
 * written, so a failed write leaves any earlier file of that name untouched. SetSaveFailureAfter
 * sets a byte budget that, once a line would cross it, makes SaveText write a cut-off piece and
 * then cancel. LoadLines reads at most one byte past kMaxFileSize and splits on "\n", dropping a
 * trailing "\r".
 */
#include "desktop/stats/stat_csv_file.h"

#include <QFile>
#include <QSaveFile>
#include <string_view>

namespace surpio::desk::StatCsv {

namespace {

// -1 turns the injected failure off; any value from 0 up is the byte count at which SaveText gives
// up.
qint64 gSaveFailureAfter = -1;

}  // namespace

void SetSaveFailureAfter(qint64 bytes) { gSaveFailureAfter = bytes; }

bool SaveText(const QString& path, const std::string& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Line by line, so a writer failing half-way is a real case to test.
  std::string_view rest(text);
  qint64 written = 0;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    // Each piece keeps its own "\n"; a last line without one is taken whole.
    const auto line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    auto size = static_cast<qint64>(line.size());
    // Example: budget 10, written 8, a 5-byte line: 8 + 5 > 10, so only 2 bytes go out, and the
    // save is cancelled even though they were written.
    const bool fail = gSaveFailureAfter >= 0 && written + size > gSaveFailureAfter;
    if (fail) size = gSaveFailureAfter - written;
    if (file.write(line.data(), size) != size || fail) {
      file.cancelWriting();
      return false;
    }
    written += size;
    rest.remove_prefix(line.size());
  }
  // Nothing reaches path until commit; an earlier cancelWriting leaves the old file as it was.
  return file.commit();
}

std::optional<std::vector<std::string>> LoadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // A regular file's reported size rejects an oversized file before anything is read.
  if (file.size() > kMaxFileSize) return std::nullopt;
  // A device file may not know its size: read one byte past the cap.
  const QByteArray bytes = file.read(kMaxFileSize + 1);
  if (bytes.size() > kMaxFileSize || file.error() != QFileDevice::NoError) return std::nullopt;
  std::vector<std::string> lines;
  std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    auto line = rest.substr(0, end);
    // A line ending "\r\n" gives the same text as one ending "\n".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // A text ending in "\n" gives no empty last line: "a\n" yields only "a", while "a\n\n" yields
    // "a" and "".
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace surpio::desk::StatCsv
