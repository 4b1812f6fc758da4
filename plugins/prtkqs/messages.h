#pragma once
// The protocol plug-in's localizable message texts, shared by every instance.
// Texts are Pascal-style format strings: never hand them to printf.

#include <cstddef>
#include <string>
#include <string_view>

namespace surpio::prtkqs {

enum class TMessage : std::size_t {
  NoDriver,
  BadResponse,
  BadCrc,
  Connect,
  Disconnect,
  TargetInfo,
  Terminal,
  WriteToDriver,
  ReadFromDriver,
  LoginTooLong,
  // Why a connect failed, when the driver can tell.
  NoPort,
  PortNotFound,
  PortAccess,
  PortAccessGroup,
  PortBusy,
  PortNotSerial,
  PortFailed,
};
inline constexpr std::size_t kMessageCount = 17;

inline constexpr std::string_view kLocalizationRoot = "prtkqs_localization";

// Key of a message in the localization document ("prt_nodriver", ...).
[[nodiscard]] std::string_view MessageKey(TMessage message) noexcept;
// The built-in text.
[[nodiscard]] std::string_view DefaultMessageText(TMessage message) noexcept;

// The current text (a copy; the table may change from another thread).
[[nodiscard]] std::string MessageText(TMessage message);
// The current text filled with one argument ("%s" or "%d").
[[nodiscard]] std::string FormatMessage(TMessage message, std::string_view argument);
[[nodiscard]] std::string FormatMessage(TMessage message, long long argument);
[[nodiscard]] std::string FormatMessage(TMessage message, std::string_view first,
                                        std::string_view second);

// Replaces the texts present under "prtkqs_localization"; a missing root
// changes nothing. Throws when the text does not parse.
void LoadLocalization(std::string_view xmlText);
// All texts as a localization document.
[[nodiscard]] std::string SaveLocalization();
// Back to the built-in texts (tests).
void ResetMessages();

}  // namespace surpio::prtkqs
