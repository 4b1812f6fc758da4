/*
 * Fetches firmware from an update server, or takes a chosen local package file, and hands the
 * package to the host to start the download to the device. AutoFirmwareUpdate checks the server
 * address, sends a GET through the Qt network manager and collects the body under a size limit,
 * with progress and a cancel button in the progress form. ReplyFinished checks the answer and
 * passes the body to ProcessReply, which reads the ';'-separated header, stores the archive,
 * unpacks its packages with libzip and starts the download. Each end of a request goes through
 * End, which emits Finished. FReply holds the running request until its end is handled.
 */
#include "desktop/shell/files/firmware_update.h"

#include <zip.h>

#include <QHostAddress>
#include <QLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <memory>
#include <utility>
#include <vector>

#include "desktop/binding/program_texts.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/device/firmware_checks.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/forms/progress_frame.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

constexpr char kProgressKind[] = "firmware";
constexpr std::string_view kPackageExtension = ".kqf";

// A name as a message may show it: control characters become "?".
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Only ASCII control bytes and DEL are replaced; bytes from 0x80 up, such as UTF-8 sequences,
    // stay.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

void WriteFile(const std::string& path, const char* data, std::int64_t size) {
  // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
  // write leaves an earlier file at path as it was.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.commit()) {
    throw TFirmwareError(path + ": " + file.errorString().toStdString());
  }
}

std::string ZipErrorText(int code) {
  // The error structure is built from the libzip code and released once its message has been
  // copied.
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string TooLarge(TMsg id, std::int64_t limit) {
  // Shown in whole MiB, rounded down: a limit of one and a half MiB shows as 1.
  return shared::PascalFormat(Message(id), limit / firmware::kMiB);
}

}  // namespace

// ---- The pieces without a window -------------------------------------------------

namespace firmware {

// Reads from position up to the next ';' and moves position past it; the last field runs to the
// end. For "FILE;a;1;data" read from 0, the calls give "FILE", "a" and "1", and position is left
// at "data". At or past the end the result is empty.
std::string ReadReplyField(std::string_view body, std::size_t& position) {
  if (position >= body.size()) {
    position = body.size();
    return {};
  }
  const std::size_t end = body.find(';', position);
  std::string field(body.substr(
      position, end == std::string_view::npos ? std::string_view::npos : end - position));
  position = end == std::string_view::npos ? body.size() : end + 1;
  return field;
}

std::string RequestUrl(const std::string& server) {
  const QUrl url(QString::fromStdString(server), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const QString host = url.host();
  // https needs a host; http passes only for localhost or a loopback address; any other scheme or
  // an invalid url is refused.
  bool allowed = url.isValid() && !host.isEmpty() && scheme == QStringLiteral("https");
  if (url.isValid() && scheme == QStringLiteral("http")) {
    // Plain http carries the package unprotected: only to this computer.
    allowed = host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
              QHostAddress(host).isLoopback();
  }
  if (!allowed) {
    throw TFirmwareError(shared::PascalFormat(Message(TMsg::FirmwareServerRefused), server));
  }
  // The server text is used as given, with the script path and fixed query values appended.
  return shared::PascalFormat("%s%s?action=getfirmware&productcode=%s&swversion=%d", server,
                              "/remote.php", "stk", 6);
}

// Refuses empty names, any '/', any ".." anywhere (so "a..b.kqf" too) and control bytes, so that
// folder + name names a file directly in folder.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return false;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string UnpackFirmware(const std::string& archivePath, const std::string& folder) {
  // Builds the archive error naming the file and the reason; the callers throw it.
  const auto refused = [&](const std::string& reason) {
    return TFirmwareError(
        shared::PascalFormat(Message(TMsg::FirmwareBadArchive), archivePath, reason));
  };
  int code = 0;
  // zip_discard closes the archive without writing anything back, which fits an archive opened
  // read-only.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
      zip_open(archivePath.c_str(), ZIP_RDONLY, &code), &zip_discard);
  if (!archive) throw refused(ZipErrorText(code));

  struct TEntry {
    std::string Name;
    std::vector<char> Data;
  };
  std::vector<TEntry> packages;
  std::int64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An entry whose name or size libzip cannot report refuses the whole archive.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_NAME) == 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      throw refused(zip_strerror(archive.get()));
    }
    const std::string_view name = stat.name;
    // Only names ending in ".kqf", in that case, are unpacked; other entries, folders included,
    // are skipped.
    if (name.size() < kPackageExtension.size() ||
        name.substr(name.size() - kPackageExtension.size()) != kPackageExtension) {
      continue;
    }
    // Checked on the full entry name, so a package inside a folder of the archive ("a/b.kqf")
    // refuses the archive.
    if (!IsPlainName(name)) {
      throw TFirmwareError(
          shared::PascalFormat(Message(TMsg::FirmwareNameRefused), Printable(name)));
    }
    // The size the archive claims is checked before a byte is inflated; the
    // reader stops at that size and checks the data against its checksum.
    if (stat.size > static_cast<zip_uint64_t>(kMaxUnpackedSize - total)) {
      // Comparing against the limit minus the running total keeps the sum from overflowing: with a
      // limit of 10 and 7 already taken, an entry may claim at most 3.
      throw TFirmwareError(TooLarge(TMsg::FirmwareUnpackTooLarge, kMaxUnpackedSize));
    }
    // Every entry is held in memory until all have passed, so nothing is written for a refused
    // archive.
    TEntry entry{std::string(name), std::vector<char>(stat.size)};
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
    if (!file) throw refused(zip_strerror(archive.get()));
    std::size_t done = 0;
    // zip_fread may return fewer bytes than asked; the loop repeats until the claimed size is
    // filled.
    while (done < entry.Data.size()) {
      const zip_int64_t got =
          zip_fread(file.get(), entry.Data.data() + done, entry.Data.size() - done);
      if (got < 0) throw refused(zip_file_strerror(file.get()));
      if (got == 0) throw refused("entry " + Printable(name) + " is shorter than it claims");
      done += static_cast<std::size_t>(got);
    }
    char extra = 0;
    // One more read must report the end (0); extra data or a read error refuses the archive.
    if (zip_fread(file.get(), &extra, 1) != 0) {
      throw refused("entry " + Printable(name) + " is longer than it claims");
    }
    total += static_cast<std::int64_t>(stat.size);
    packages.push_back(std::move(entry));
  }
  std::string last;
  // Written in archive order; the path of the last one is returned, and empty when the archive
  // held no package.
  for (const TEntry& entry : packages) {
    last = folder + entry.Name;
    WriteFile(last, entry.Data.data(), static_cast<std::int64_t>(entry.Data.size()));
  }
  return last;
}

}  // namespace firmware

// ---- The update ---------------------------------------------------------------------

TFirmwareUpdate::TFirmwareUpdate(QWidget* window, TProgressForm& progress, TFirmwareHost host)
    : QObject(window),
      FWindow(window),
      FProgress(progress),
      FHost(std::move(host)),
      FNetwork(new QNetworkAccessManager(this)) {}

TFirmwareUpdate::~TFirmwareUpdate() {
  if (FReply) {
    // The window goes: nobody hears the end.
    FReply->disconnect(this);
    FReply->abort();
    delete FReply;
  }
}

void TFirmwareUpdate::ChooseFirmwareFile(TFileDialogShell& dialog) {
  // Needs a project and no running request; a cancelled dialog changes nothing, and the chosen
  // file goes to the host as it is, without unpacking.
  if (!FHost.ProjectExists() || Running()) return;
  dialog.DefaultExt = QStringLiteral("kqf");
  dialog.Filter = QString::fromStdString(Message(TMsg::FltApplication));
  if (!dialog.Execute(FWindow)) return;
  FFirmwareFile = dialog.FileName.toStdString();
  FHost.StartDownload(FFirmwareFile);
}

bool TFirmwareUpdate::AutoFirmwareUpdate() {
  if (!FHost.ProjectExists() || Running()) return false;
  FHost.ShowLogPage();
  FHost.Log(TKLog::kNote, Message(TMsg::InfFirmwareDownloadStart));
  const std::string server = FHost.Server();
  FHost.Log(TKLog::kNote, shared::PascalFormat(Message(TMsg::InfFirmwareDownloadConnect), server));
  std::string url;
  // A refused address fails through Fail before any request, so the user sees it and Finished is
  // emitted.
  try {
    url = firmware::RequestUrl(server);
  } catch (const TFirmwareError& e) {
    Fail(e.what());
    return false;
  }

  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setTransferTimeout(firmware::kTransferTimeoutMs);
  // A redirect may not lead to another server (or to plain http).
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::SameOriginRedirectPolicy);
  // The previous request's state is reset; from the assignment of FReply the request counts as
  // running.
  FBody.clear();
  FTooLarge.clear();
  FCancelled = false;
  QNetworkReply* reply = FNetwork->get(request);
  FReply = reply;
  // Records the refusal and aborts; finished still follows, and ReplyFinished then reports
  // FTooLarge instead of the body.
  const auto tooLarge = [this, reply] {
    FTooLarge = TooLarge(TMsg::FirmwareReplyTooLarge, firmware::kMaxReplySize);
    reply->abort();
  };
  connect(reply, &QNetworkReply::readyRead, this, [this, reply, tooLarge] {
    if (!FTooLarge.empty()) return;
    // Checked before reading, so no more than the limit is held: with 90 bytes held, 20 available
    // and a limit of 100, the request is aborted.
    if (FBody.size() + reply->bytesAvailable() > firmware::kMaxReplySize) {
      tooLarge();
      return;
    }
    FBody += reply->readAll();
  });
  connect(reply, &QNetworkReply::downloadProgress, this,
          [this, tooLarge](qint64 received, qint64 total) {
            if (!FTooLarge.empty()) return;
            // A server announcing a larger total is refused before its data arrives; an unknown
            // total only skips the progress.
            if (total > firmware::kMaxReplySize) {
              tooLarge();
              return;
            }
            if (total > 0 && received > 0) {
              // Percent, at most 100: 50 of 200 gives 25.
              FProgress.SetProgress(
                  kProgressKind, static_cast<int>(std::min<qint64>(100, received * 100 / total)));
            }
          });
  connect(reply, &QNetworkReply::finished, this, &TFirmwareUpdate::ReplyFinished);

  FProgress.Start(kProgressKind, 100, Message(TMsg::FirmwareProgress), true);
  // The cancel button is found by object name, so a frame reused by a later update gets no second
  // one.
  if (TProgressFrame* frame = FProgress.Frame(kProgressKind);
      frame != nullptr && frame->findChild<QPushButton*>(QStringLiteral("BUCancel")) == nullptr) {
    auto* cancel = new QPushButton(QString::fromStdString(Message(TMsg::FirmwareCancel)),
                                   frame->PNContainer());
    cancel->setObjectName(QStringLiteral("BUCancel"));
    frame->PNContainer()->layout()->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &TFirmwareUpdate::Cancel);
  }
  // The request runs on; its end arrives through ReplyFinished.
  return true;
}

void TFirmwareUpdate::Cancel() {
  if (!FReply) return;
  // abort makes the reply finish; FCancelled makes ReplyFinished log a cancel instead of a
  // failure.
  FCancelled = true;
  FReply->abort();
}

void TFirmwareUpdate::ReplyFinished() {
  QNetworkReply* reply = FReply;
  if (reply == nullptr) return;
  // Cleared first, so a second finished signal or a later Cancel does nothing.
  FReply = nullptr;
  // deleteLater, because this runs inside the reply's own signal and the reply is still read
  // below.
  reply->deleteLater();
  FProgress.Finish(kProgressKind);
  if (FCancelled) {
    FBody.clear();
    FHost.Log(TKLog::kNote, shared::PascalFormat(Message(TMsg::FirmwareCancelled), FHost.Server()));
    End(false);
    return;
  }
  // Data that arrived after the last readyRead is read here under the same limit.
  if (FTooLarge.empty() && reply->bytesAvailable() > 0) {
    if (FBody.size() + reply->bytesAvailable() > firmware::kMaxReplySize) {
      FTooLarge = TooLarge(TMsg::FirmwareReplyTooLarge, firmware::kMaxReplySize);
    } else {
      FBody += reply->readAll();
    }
  }
  // Moved out, so FBody is empty whatever the outcome.
  const QByteArray body = std::exchange(FBody, QByteArray());
  if (!FTooLarge.empty()) {
    Fail(FTooLarge);
    return;
  }
  // No status means no answer; a status other than 200 is a bad answer; a transfer error after a
  // 200, such as a time-out, counts as no answer; then an empty body is a bad answer.
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    Fail(Message(TMsg::ErrFirmwareDownloadNoresponse));
  } else if (status.toInt() != 200) {
    Fail(Message(TMsg::ErrFirmwareDownloadBadresponse));
  } else if (reply->error() != QNetworkReply::NoError) {
    // The answer broke off (time-out, connection lost).
    Fail(Message(TMsg::ErrFirmwareDownloadNoresponse));
  } else if (body.isEmpty()) {
    Fail(Message(TMsg::ErrFirmwareDownloadBadresponse));
  } else {
    ProcessReply(body);
  }
}

void TFirmwareUpdate::ProcessReply(const QByteArray& body) {
  try {
    const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
    std::size_t position = 0;
    // The body is "FILE;name;version;" followed by the archive bytes; with any other first field
    // the second is the server's reason, passed to Fail.
    if (firmware::ReadReplyField(text, position) != "FILE") {
      Fail(firmware::ReadReplyField(text, position));
      return;
    }
    const std::string name = firmware::ReadReplyField(text, position);
    const std::string version = firmware::ReadReplyField(text, position);
    // The name comes from the server and becomes part of a path, so it is checked before anything
    // is written.
    if (!firmware::IsPlainName(name)) {
      throw TFirmwareError(
          shared::PascalFormat(Message(TMsg::FirmwareNameRefused), Printable(name)));
    }
    FHost.Log(TKLog::kNote,
              shared::PascalFormat(Message(TMsg::InfFirmwareDownloadVersionFound), Printable(version), name));
    const std::string folder = FHost.Folder();
    // The folder is joined without a separator; an earlier file of that name is replaced.
    const std::string archive = folder + name + ".zip";
    // Everything after the third ';' is the archive, stored as it came.
    WriteFile(archive, text.data() + position, static_cast<std::int64_t>(text.size() - position));
    FHost.Log(TKLog::kNote, shared::PascalFormat(Message(TMsg::InfFirmwareDownloadStop), archive));
    FHost.Log(TKLog::kNote, shared::PascalFormat(Message(TMsg::InfFirmwareUnpacking), archive));
    // Cleared first, so a throwing unpack leaves no earlier file name behind.
    FFirmwareFile.clear();
    FFirmwareFile = firmware::UnpackFirmware(archive, folder);
    // An archive without a package unpacks to nothing and counts as a bad package.
    if (FFirmwareFile.empty()) throw TFirmwareError(Message(TMsg::ErrFirmwareDownloadBadpackage));
    FHost.Log(TKLog::kNote,
              shared::PascalFormat(Message(TMsg::InfFirmwareDownloading), FFirmwareFile));
    FHost.StartDownload(FFirmwareFile);
  } catch (const std::exception& e) {
    // Failures from writing, unpacking or the name check end here; End(true) is reached only once
    // the host has started the download.
    Fail(e.what());
    return;
  }
  End(true);
}

void TFirmwareUpdate::Fail(const std::string& reason) {
  // Logged, shown in a modal stop box, then ended as not queued.
  const std::string text = shared::PascalFormat(Message(TMsg::MsgFirmwareFailed), reason);
  FHost.Log(TKLog::kError, text);
  ShowMessageBox(FWindow, text, TMsgButtons::Ok, TMsgIcon::Stop);
  End(false);
}

void TFirmwareUpdate::End(bool queued) {
  // queued is true only when the host was told to start the download; any other end frees the
  // question of the checks that started the update, so it can be asked again.
  if (!queued && FAskedBy != nullptr) FAskedBy->FFirmwareAsked = false;
  FAskedBy = nullptr;
  emit Finished(queued);
}

void TFirmwareUpdate::AskIfDue(TFirmwareChecks& checks, bool disconnectEnabled, bool downloading) {
  // A question that falls due during a request waits for its end.
  if (!disconnectEnabled || !checks.FAskFirmwareUpdate || Running()) return;
  // The due flag is used up even when the question is then skipped for a download or an earlier
  // question still open.
  checks.FAskFirmwareUpdate = false;
  if (checks.FFirmwareAsked || downloading) return;
  checks.FFirmwareAsked = true;
  FHost.CloseReadProgress();
  const int answer = ShowMessageBox(
      FWindow, Message(TMsg::MsgUpdateQuestion),
      TMsgButtons::YesNo, TMsgIcon::Question);
  // Any answer other than 1 frees the question for a later time.
  if (answer != 1) {
    checks.FFirmwareAsked = false;
    return;
  }
  // Set before starting, so End knows whose question to free if the update fails.
  FAskedBy = &checks;
  // A start that returns false may have ended without calling End, so the flag and FAskedBy are
  // reset here as well.
  if (!AutoFirmwareUpdate()) {
    checks.FFirmwareAsked = false;
    FAskedBy = nullptr;
  }
}

}  // namespace surpio::desk
