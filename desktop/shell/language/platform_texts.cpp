/*
 * Holds the button and log captions by key, each either its built-in English text or a translation
 * string held elsewhere. PointPlatformText stores only a pointer, so the pointed string must stay
 * alive until ResetPlatformTexts or another pointer replaces it. PlatformText returns the pointed
 * string when one is set, else the built-in.
 */
#include "desktop/shell/language/platform_texts.h"

#include <array>

namespace surpio::desk {

namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(TPlatformText::Count);

struct TEntry {
  std::string_view Key;
  std::string_view BuiltIn;
};

// In the order of TPlatformText, which is also the reading order.
constexpr std::array<TEntry, kCount> kEntries = {{
    {"btn_yes", "Yes"},
    {"btn_no", "No"},
    {"btn_ok", "OK"},
    {"btn_cancel", "Cancel"},
    {"btn_close", "Close"},
    {"btn_abort", "Abort"},
    {"btn_retry", "Retry"},
    {"btn_ignore", "Ignore"},
    {"btn_all", "All"},
    {"btn_notoall", "No to all"},
    {"btn_yestoall", "Yes to all"},
    {"btn_help", "Help"},
    {"log_error", "Error"},
    {"log_warning", "Warning"},
    {"log_note", "Note"},
    {"log_hint", "Hint"},
    {"log_info", "Info"},
    {"log_inputerror", "Input error"},
    {"log_ioerror", "I/O error"},
}};

// A null in Current means the entry shows its built-in text.
struct TState {
  std::array<std::string, kCount> BuiltIn;
  std::array<const std::string*, kCount> Current{};
};

TState& State() {
  static TState state = [] {
    TState made;
    for (std::size_t i = 0; i < kCount; ++i) made.BuiltIn[i] = std::string(kEntries[i].BuiltIn);
    return made;
  }();
  return state;
}

}  // namespace

const std::string& PlatformText(TPlatformText id) {
  const std::size_t i = static_cast<std::size_t>(id);
  TState& state = State();
  // at throws std::out_of_range for Count or any value outside the table.
  const std::string* current = state.Current.at(i);
  return current != nullptr ? *current : state.BuiltIn.at(i);
}

std::string_view PlatformTextKey(TPlatformText id) {
  return kEntries.at(static_cast<std::size_t>(id)).Key;
}

std::string_view BuiltInPlatformText(TPlatformText id) {
  return kEntries.at(static_cast<std::size_t>(id)).BuiltIn;
}

void PointPlatformText(TPlatformText id, const std::string* translation) {
  State().Current.at(static_cast<std::size_t>(id)) = translation;
}

// Returns every entry to its built-in text without touching the translation strings themselves.
void ResetPlatformTexts() { State().Current.fill(nullptr); }

}  // namespace surpio::desk
