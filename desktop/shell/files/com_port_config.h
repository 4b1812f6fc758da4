#pragma once
// TComPortConfig: the serial driver's configuration as the program lets the
// user change it: the port, picked from the serial device files found, and
// the read time-out. Every other field of the driver's text takes its fixed
// value when the text is written again. No widgets: the configuration dialog
// shows it, and the settings file passes the stored text through it.
//
//   TComPortConfig config;                 // lists the real /dev
//   config.FillPorts();
//   config.LoadXml(text);                  // FormatError for a text that is no XML
//   const std::string again = config.SaveXml();

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::desk {

class TComPortConfig {
 public:
  // The names of the entries of a folder given with its trailing "/" (no
  // "." or ".."); empty when it cannot be read.
  using TFolderLister = std::function<std::vector<std::string>(const std::string& folder)>;
  // The file system's listing.
  [[nodiscard]] static std::vector<std::string> ListFolder(const std::string& folder);

  static constexpr std::int32_t kReadTimeoutMin = 10;
  static constexpr std::int32_t kReadTimeoutMax = 10000;
  static constexpr std::int32_t kReadTimeoutStep = 10;
  static constexpr std::int32_t kReadTimeoutDefault = 500;

  explicit TComPortConfig(TFolderLister lister = ListFolder);

  // The serial device files ("/dev/ttyUSB*", "/dev/tty.usb*", "/dev/ttyS*"),
  // sorted without regard to case; the current port joins them when it
  // exists (a pseudo-terminal, such as the simulated device's).
  void FillPorts();
  // Appends the files that match pattern (a folder and a name with "*"),
  // each as the folder + its name; unsorted.
  void AddPorts(std::string_view pattern);
  [[nodiscard]] const std::vector<std::string>& Ports() const noexcept { return FPorts; }

  // Takes the port and the read time-out from a driver configuration text;
  // without the root "serial_driver_configuration", or for a missing
  // element, the value stays. A port matches the first listed one that
  // equals it without regard to case (which is then taken); another port
  // that exists ("/dev/pts/N", a link to it) is listed; a port that does not
  // exist is kept as a missing one. A time-out that is not an integer
  // reads as the default, one outside the limits is clamped. Throws
  // shared::FormatError for a text that is no XML (nothing changes then).
  void LoadXml(std::string_view text);
  // The whole driver configuration text: the port, the read time-out and
  // the fixed values of every other field.
  [[nodiscard]] std::string SaveXml() const;
  // No port, the default read time-out.
  void SetDefaults();

  // The port written; empty for none.
  [[nodiscard]] const std::string& Port() const noexcept { return FPort; }
  void SetPort(std::string port) { FPort = std::move(port); }
  // A port is set but is not among Ports().
  [[nodiscard]] bool PortMissing() const;
  [[nodiscard]] std::int32_t ReadTimeout() const noexcept { return FReadTimeout; }
  // Clamped to the limits.
  void SetReadTimeout(std::int32_t milliseconds);

  // What a stored driver text becomes: loaded into a fresh configuration
  // over the ports found now and written again, so that only the port and
  // the read time-out survive. Throws as LoadXml.
  [[nodiscard]] static std::string PassThrough(std::string_view text,
                                               TFolderLister lister = ListFolder);

 private:
  // Lists port when it exists (its folder's listing holds it) and is not
  // listed yet.
  void AdmitExisting(const std::string& port);
  void SortPorts();

  TFolderLister FLister;
  std::vector<std::string> FPorts;
  std::string FPort;
  std::int32_t FReadTimeout = kReadTimeoutDefault;
};

}  // namespace surpio::desk
