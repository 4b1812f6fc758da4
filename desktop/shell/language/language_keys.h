#pragma once
// The language file's caption keys: each names a control of the main window
// (or an item of a combo box) whose caption it replaces, with the caption
// the window is built with, which the English language file holds. In the
// order the loader reads them. No widgets here, so the English file's
// generator links it alone.

#include <span>
#include <string_view>

namespace surpio::desk {

struct TCaptionKey {
  std::string_view Key;
  std::string_view Control;  // object name
  int Item;                  // combo item; -1 for the control's own caption
  std::string_view English;  // the built-in caption (for "power_sum" its word)
};

[[nodiscard]] std::span<const TCaptionKey> CaptionKeys();
// The statistics page's caption keys, which the page reads itself.
[[nodiscard]] std::span<const TCaptionKey> StatCaptionKeys();
// The built-in caption of a statistics page control; empty for another name.
[[nodiscard]] std::string_view StatCaption(std::string_view control);

// The language file's root element.
inline constexpr std::string_view kLanguageRoot = "surpiodesk_common_language_set";

}  // namespace surpio::desk
