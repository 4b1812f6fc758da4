/*
 * Holds the serial driver's chosen port and read time-out, the serial device files found now, and
 * the conversion to and from the driver's XML text. Ports are found by listing folders through a
 * replaceable lister and matching the names with fnmatch; a configured port outside the patterns
 * is added when its file exists. LoadXml and PortMissing compare against FPorts, so FillPorts must
 * run before LoadXml for the text's port to match a listed one.
 */
#include "desktop/shell/files/com_port_config.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <memory>

#include "shared/base/ascii_case.h"
#include "shared/xml/xml.h"

namespace surpio::desk {

namespace {

constexpr std::string_view kRoot = "serial_driver_configuration";
// Where the serial devices are looked for, in this order.
constexpr std::string_view kPortPatterns[] = {"/dev/ttyUSB*", "/dev/tty.usb*", "/dev/ttyS*"};

struct TDirClose {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// Case-insensitive order, with a plain comparison breaking ties, so /dev/ttyS1 always comes before
// /dev/ttys1.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const std::string lowerA = shared::LowerAsciiText(a);
  const std::string lowerB = shared::LowerAsciiText(b);
  return lowerA != lowerB ? lowerA < lowerB : a < b;
}

}  // namespace

// Every entry except . and ..; a folder that is missing or cannot be opened yields an empty list,
// not an error.
std::vector<std::string> TComPortConfig::ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, TDirClose> dir(::opendir(folder.c_str()));
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

TComPortConfig::TComPortConfig(TFolderLister lister) : FLister(std::move(lister)) {}

void TComPortConfig::FillPorts() {
  FPorts.clear();
  for (const std::string_view pattern : kPortPatterns) AddPorts(pattern);
  AdmitExisting(FPort);
  SortPorts();
}

void TComPortConfig::AddPorts(std::string_view pattern) {
  // Splits at the last slash: /dev/ttyUSB* gives folder /dev/ and name pattern ttyUSB*. Matches
  // are appended in the listing's order.
  const std::size_t slash = pattern.rfind('/');
  const std::string folder(pattern.substr(0, slash + 1));
  const std::string name(pattern.substr(slash + 1));
  for (const std::string& entry : FLister(folder)) {
    if (::fnmatch(name.c_str(), entry.c_str(), 0) == 0) FPorts.push_back(folder + entry);
  }
}

void TComPortConfig::SortPorts() {
  std::stable_sort(FPorts.begin(), FPorts.end(), LessIgnoringCase);
}

void TComPortConfig::AdmitExisting(const std::string& port) {
  // A port the user configured that exists (a pseudo-terminal, a link to
  // one, a modem port of no listed pattern) is offered as it is.
  const std::size_t slash = port.rfind('/');
  // Paths without a folder or file part, such as ttyUSB0 or /dev/, are ignored, as are listed
  // ports. /dev/pts/3 is added only when listing /dev/pts/ shows 3.
  if (slash == std::string::npos || slash + 1 == port.size()) return;
  if (std::find(FPorts.begin(), FPorts.end(), port) != FPorts.end()) return;
  const std::vector<std::string> present = FLister(port.substr(0, slash + 1));
  if (std::find(present.begin(), present.end(), port.substr(slash + 1)) == present.end()) return;
  FPorts.push_back(port);
  SortPorts();
}

void TComPortConfig::LoadXml(std::string_view text) {
  shared::TXml document(shared::TXmlVariant::Desktop);
  document.SetText(text);
  const shared::TXmlNode* root = document.Nodes().NodeByName(kRoot);
  if (root == nullptr) return;
  if (const shared::TXmlNode* port = root->Children().NodeByName("port")) {
    const std::string value = port->GetValue();
    // A listed port that matches ignoring case is taken in the list's spelling, so /DEV/TTYUSB0
    // becomes /dev/ttyUSB0 when that is listed.
    const auto listed = std::find_if(FPorts.begin(), FPorts.end(), [&](const std::string& p) {
      return shared::SameTextIgnoreAsciiCase(p, value);
    });
    if (listed != FPorts.end()) {
      FPort = *listed;
    } else {
      // Kept as written even when AdmitExisting does not find its file; PortMissing then reports
      // it.
      FPort = value;
      AdmitExisting(FPort);
    }
  }
  if (const shared::TXmlNode* timeout = root->Children().NodeByName("read_timeout")) {
    // A value that is no integer falls back to the default; any number is clamped into the allowed
    // range.
    SetReadTimeout(shared::Xml::TextToInteger(timeout->GetValue()).value_or(kReadTimeoutDefault));
  }
}

std::string TComPortConfig::SaveXml() const {
  shared::TXml document(shared::TXmlVariant::Desktop);
  shared::TXmlNode& root = document.Nodes().Add(kRoot);
  root.Children().Add("port").SetValue(FPort);
  root.Children().Add("read_timeout").SetAsInteger(FReadTimeout);
  // 38400 baud, eight data bits, one stop bit, no parity.
  root.Children().Add("baud_rate").SetAsInteger(9);
  root.Children().Add("data_bits").SetAsInteger(1);
  root.Children().Add("stop_bits").SetAsInteger(0);
  root.Children().Add("parity").SetAsInteger(0);
  root.Children().Add("inter_byte_timeout").SetAsInteger(5);
  return document.GetText();
}

void TComPortConfig::SetDefaults() {
  FPort.clear();
  FReadTimeout = kReadTimeoutDefault;
}

bool TComPortConfig::PortMissing() const {
  // Exact comparison, unlike LoadXml's. An empty port never counts as missing.
  return !FPort.empty() && std::find(FPorts.begin(), FPorts.end(), FPort) == FPorts.end();
}

void TComPortConfig::SetReadTimeout(std::int32_t milliseconds) {
  FReadTimeout = std::clamp(milliseconds, kReadTimeoutMin, kReadTimeoutMax);
}

// Ports are scanned anew, so the port is matched as LoadXml matches it. All elements other than
// port and read time-out are written fresh with SaveXml's fixed values.
std::string TComPortConfig::PassThrough(std::string_view text, TFolderLister lister) {
  TComPortConfig config(std::move(lister));
  config.FillPorts();
  config.LoadXml(text);
  return config.SaveXml();
}

}  // namespace surpio::desk
