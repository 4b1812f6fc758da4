#pragma once
// Firmware update: a package file the user picks, or the current package
// from the maker's server (a zip archive behind a short ";"-separated
// header), unpacked into the configuration folder and handed to the
// runtime's download. The server request runs beside the event loop with a
// progress frame and Cancel, so the timer keeps the runtime going meanwhile.
// What the server sends is untrusted: its size, the names in it and what the
// archive unpacks to are capped and checked before anything is written.
// GUI thread only.

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

class QNetworkAccessManager;
class QWidget;

namespace surpio::desk {

class TFileDialogShell;
class TProgressForm;
struct TFirmwareChecks;

// A failed update step; what() is the reason the failure text shows.
class TFirmwareError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace firmware {

inline constexpr std::int64_t kMiB = 1024 * 1024;
inline constexpr std::int64_t kMaxReplySize = 16 * kMiB;
inline constexpr std::int64_t kMaxUnpackedSize = 16 * kMiB;
inline constexpr int kTransferTimeoutMs = 30000;

// The next ";"-separated field of body from position on; position moves past
// the field and its ";" (or to the end).
[[nodiscard]] std::string ReadReplyField(std::string_view body, std::size_t& position);

// The request's address on server. Throws TFirmwareError for a server that
// is neither https nor http on the loopback.
[[nodiscard]] std::string RequestUrl(const std::string& server);

// A name that stays a file in the folder it is written to: not empty, no
// "/", no "..", no control characters.
[[nodiscard]] bool IsPlainName(std::string_view name);

// Writes every entry of the archive whose name ends in ".kqf" into folder
// (ending in "/"); other entries are not read. Names must be plain, and the
// entries together at most kMaxUnpackedSize; all are read before the first
// is written. Returns the path of the last one written; empty when there is
// none. Throws TFirmwareError.
[[nodiscard]] std::string UnpackFirmware(const std::string& archivePath, const std::string& folder);

}  // namespace firmware

// What the update needs of the main window.
struct TFirmwareHost {
  std::function<void(std::int32_t level, const std::string& text)> Log;
  std::function<void()> ShowLogPage;
  std::function<void()> CloseReadProgress;
  // Queues the runtime's download of the package.
  std::function<void(const std::string& path)> StartDownload;
  std::function<bool()> ProjectExists;
  // The server's address (the settings) and the folder archives go to.
  std::function<std::string()> Server;
  std::function<std::string()> Folder;
};

class TFirmwareUpdate : public QObject {
  Q_OBJECT

 public:
  TFirmwareUpdate(QWidget* window, TProgressForm& progress, TFirmwareHost host);
  ~TFirmwareUpdate() override;

  // The package last handed to the download.
  std::string FFirmwareFile;

  // The user picks a package file; it is downloaded. Cancelling does nothing.
  void ChooseFirmwareFile(TFileDialogShell& dialog);

  // Starts the server request; false (the failure shown) when it could not
  // start. The rest follows when the reply is in; Finished tells the end.
  bool AutoFirmwareUpdate();
  [[nodiscard]] bool Running() const noexcept { return FReply != nullptr; }
  // Ends a running request: nothing is written, nothing downloaded.
  void Cancel();

  // The outdated-firmware question, once per connection: asked when it is
  // due while the connection can be ended, no download runs and no request
  // either (a due question waits for the request). A decline, or a request
  // that ends without a download, lets it come again.
  void AskIfDue(TFirmwareChecks& checks, bool disconnectEnabled, bool downloading);

 signals:
  // The request ended; queued: the download was handed to the runtime.
  void Finished(bool queued);

 private:
  void ReplyFinished();
  void ProcessReply(const QByteArray& body);
  void Fail(const std::string& reason);
  void End(bool queued);

  QWidget* FWindow;
  TProgressForm& FProgress;
  TFirmwareHost FHost;
  QNetworkAccessManager* FNetwork;
  QPointer<QNetworkReply> FReply;
  QByteArray FBody;
  std::string FTooLarge;  // the reason when the reply grew past its cap
  bool FCancelled = false;
  // The checks whose question started the request (their asked flag clears
  // when it ends without a download).
  TFirmwareChecks* FAskedBy = nullptr;
};

}  // namespace surpio::desk
