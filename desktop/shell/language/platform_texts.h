#pragma once
// The texts of the message box's buttons and the log's level names. They
// belong to the widgets, not to the message table: each has a built-in
// English text, and a loaded translation is kept by its owner (the main
// window's FLangTexts) while the text points at it. GUI thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::desk {

enum class TPlatformText : std::uint8_t {
  BtnYes,
  BtnNo,
  BtnOk,
  BtnCancel,
  BtnClose,
  BtnAbort,
  BtnRetry,
  BtnIgnore,
  BtnAll,
  BtnNoToAll,
  BtnYesToAll,
  BtnHelp,
  LogError,
  LogWarning,
  LogNote,
  LogHint,
  LogInfo,
  LogInputError,
  LogIoError,
  Count
};

// The text now: the translation pointed at, else the built-in one.
[[nodiscard]] const std::string& PlatformText(TPlatformText id);
[[nodiscard]] std::string_view PlatformTextKey(TPlatformText id);
[[nodiscard]] std::string_view BuiltInPlatformText(TPlatformText id);
// Points the text at translation, which its owner keeps alive until it
// calls ResetPlatformTexts; null brings back the built-in text.
void PointPlatformText(TPlatformText id, const std::string* translation);
// Every text back to its built-in one.
void ResetPlatformTexts();

}  // namespace surpio::desk
