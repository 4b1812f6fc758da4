/*
 * Keeps one built-in key and text per TMessage, indexed by the enum value, next to a mutex-guarded
 * copy of the texts that localization can replace. Readers copy a text under the lock, and
 * formatting with PascalFormat happens after the lock is released. LoadLocalization and
 * SaveLocalization move texts between that copy and an XML document with one child per message key
 * under a fixed root. ResetMessages puts the built-in texts back.
 */
#include "plugins/prtkqs/messages.h"

#include <array>
#include <mutex>

#include "shared/text/pascal_format.h"
#include "shared/xml/xml.h"

namespace surpio::prtkqs {

namespace {

struct TMessageDef {
  std::string_view Key;
  std::string_view Text;
};

// Entries must stay in TMessage order, because IndexOf uses the enum value as the array position.
// A misplaced entry would give one message another's key and text.
constexpr std::array<TMessageDef, kMessageCount> kDefs = {{
    {"prt_nodriver", "Protocol error: No device driver assigned!"},
    {"prt_badresponse", "Protocol error: Bad response while performing \"%s\" command!"},
    {"prt_badcrc", "Protocol error: Bad CRC detected!"},
    {"prt_connect", "Protocol error: Cannot connect to device %s!"},
    {"prt_disconnect", "Protocol error: Cannot disconnect from device %s!"},
    {"prt_targetinfo", "Protocol error: Cannot read target info!"},
    {"prt_terminal", "Protocol error: Cannot read from terminal service!"},
    {"prt_writetodriver", "Protocol error: Error while writing data to device %s!"},
    {"prt_readfromdriver", "Protocol error: Error while reading data from device %s!"},
    {"prt_logintoolong",
     "Username and password strings too long for preset message payload size (%d)"},
    {"prt_noport", "Protocol error: No serial port is configured!"},
    {"prt_portnotfound", "Protocol error: Cannot connect to device %s: the port does not exist!"},
    {"prt_portaccess",
     "Protocol error: Cannot connect to device %s: permission denied! The user must be allowed "
     "to use serial ports."},
    {"prt_portaccessgroup",
     "Protocol error: Cannot connect to device %s: permission denied! The user must be allowed "
     "to use serial ports, e.g. as a member of the group \"%s\" that owns the device file."},
    {"prt_portbusy",
     "Protocol error: Cannot connect to device %s: the port is in use by another program!"},
    {"prt_portnotserial", "Protocol error: Cannot connect to device %s: it is not a serial port!"},
    {"prt_portfailed", "Protocol error: Cannot connect to device %s: %s!"},
}};

// Library-wide texts: localization calls come from the host's thread while a
// communication thread formats messages.
struct TTable {
  std::mutex Lock;
  std::array<std::string, kMessageCount> Texts;
  TTable() { Reset(); }
  // The constructor calls this without the lock, while ResetMessages calls it with Lock held.
  void Reset() {
    for (std::size_t i = 0; i < kMessageCount; ++i) Texts[i] = std::string(kDefs[i].Text);
  }
};

TTable& Table() {
  // A function-local static is built once on first use, and its initialization is thread-safe.
  static TTable table;
  return table;
}

std::size_t IndexOf(TMessage message) noexcept { return static_cast<std::size_t>(message); }

}  // namespace

std::string_view MessageKey(TMessage message) noexcept { return kDefs[IndexOf(message)].Key; }

std::string_view DefaultMessageText(TMessage message) noexcept {
  return kDefs[IndexOf(message)].Text;
}

std::string MessageText(TMessage message) {
  TTable& table = Table();
  const std::lock_guard lock(table.Lock);
  // A copy is returned, so the caller can format it after the lock is released.
  return table.Texts[IndexOf(message)];
}

std::string FormatMessage(TMessage message, std::string_view argument) {
  // MessageText returns before formatting starts, so the lock is never held while PascalFormat
  // runs.
  return shared::PascalFormat(MessageText(message), argument);
}

std::string FormatMessage(TMessage message, long long argument) {
  return shared::PascalFormat(MessageText(message), argument);
}

std::string FormatMessage(TMessage message, std::string_view first, std::string_view second) {
  return shared::PascalFormat(MessageText(message), first, second);
}

void LoadLocalization(std::string_view xmlText) {
  shared::TXml doc;
  doc.SetText(xmlText);
  // The document is parsed before the lock is taken. Without the named root, nothing in the table
  // changes.
  const shared::TXmlNode* top = doc.Nodes().NodeByName(kLocalizationRoot);
  if (top == nullptr) return;
  TTable& table = Table();
  const std::lock_guard lock(table.Lock);
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    // Keys missing from the document keep their current text, which may come from an earlier load
    // rather than the built-in set.
    if (const shared::TXmlNode* node = top->Children().NodeByName(kDefs[i].Key)) {
      table.Texts[i] = node->GetValue();
    }
  }
}

std::string SaveLocalization() {
  shared::TXml doc;
  // Every message is written in table order, so the output can be loaded back as it is.
  shared::TXmlNode& top = doc.Nodes().Add(kLocalizationRoot);
  TTable& table = Table();
  const std::lock_guard lock(table.Lock);
  for (std::size_t i = 0; i < kMessageCount; ++i)
    top.Children().Add(kDefs[i].Key).SetValue(table.Texts[i]);
  return doc.GetText();
}

void ResetMessages() {
  TTable& table = Table();
  const std::lock_guard lock(table.Lock);
  table.Reset();
}

}  // namespace surpio::prtkqs
