/*
 * Keeps one current text per TMsg slot, filled on first use from the built-in texts listed in
 * message_slots.inc. The language loader overwrites slots by key or by id and must then call
 * BuildCombinedMessages. The combined slots are copies joined from other slots when they are
 * built, and they do not follow later changes. ResetMessages restores the built-ins and rebuilds
 * the combined slots.
 */
#include "desktop/shell/language/message_table.h"

#include <array>
#include <initializer_list>
#include <optional>

#include "desktop/binding/message_lookup.h"
#include "desktop/binding/program_texts.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// Who reads a slot from a language file: no one (no key), the loader from the file's root, or a
// page itself.
enum class TReader : std::uint8_t { None, Loader, Page };

struct TSlot {
  std::string_view Key;
  std::string_view BuiltIn;
  TReader Reader;
};

constexpr std::size_t kCount = static_cast<std::size_t>(TMsg::Count);

// In the order of TMsg.
constexpr std::array<TSlot, kCount> kSlots = {{
#define MSG_KEYED(id, key, text) {key, text, TReader::Loader},
#define MSG_PAGE(id, key, text) {key, text, TReader::Page},
#define MSG_PLAIN(id, text) {"", text, TReader::None},
#include "desktop/shell/language/message_slots.inc"
#undef MSG_KEYED
#undef MSG_PAGE
#undef MSG_PLAIN
}};

using TTexts = std::array<std::string, kCount>;

std::string& At(TTexts& texts, TMsg id) { return texts[static_cast<std::size_t>(id)]; }

// Adds a break only after non-empty text: texts "A","B" give "A\nB", but an empty first text gives
// just "B".
std::string Joined(TTexts& texts, std::initializer_list<TMsg> lines) {
  std::string text;
  for (const TMsg line : lines) {
    if (!text.empty()) text += '\n';
    text += At(texts, line);
  }
  return text;
}

// Lines are joined with the platform's line break, which the message box
// and the log show as such.
void BuildCombined(TTexts& t) {
  At(t, TMsg::MsgPriorities) =
      Joined(t, {TMsg::ErrPriorities1, TMsg::ErrPriorities2, TMsg::ErrPriorities3,
                 TMsg::ErrPriorities4, TMsg::ErrPriorities5, TMsg::ErrPriorities6});
  At(t, TMsg::MsgFirmwareFailed) =
      Joined(t, {TMsg::ErrFirmwareDownloadFailed1, TMsg::ErrFirmwareDownloadFailed2});
  At(t, TMsg::MsgLanUpdate) =
      Joined(t, {TMsg::InfFwUpdate1, TMsg::InfFwUpdate2, TMsg::InfFwUpdate3, TMsg::InfFwUpdate4});
  // The incompatible-firmware text, a break, then the download question with the program title
  // filled into its placeholder.
  At(t, TMsg::MsgUpdateQuestion) =
      At(t, TMsg::ErrIncompatibleFirmware) + '\n' +
      shared::PascalFormat(At(t, TMsg::QueryDownloadFirmware), Helpers::ProgramTitle());
  const std::string fb = "FB";
  // A text X becomes "FB X"; the prefix is fixed and not translated.
  At(t, TMsg::MsgFbPower) = shared::PascalFormat("%s %s", fb, At(t, TMsg::AndiPower));
  At(t, TMsg::MsgFbEnergy) = shared::PascalFormat("%s %s", fb, At(t, TMsg::AndiEnergy));
  At(t, TMsg::MsgFbTemp) = shared::PascalFormat("%s %s", fb, At(t, TMsg::AndiTemp));
  At(t, TMsg::MsgFbState) = shared::PascalFormat("%s %s", fb, At(t, TMsg::AndiState));
}

TTexts& Texts() {
  static TTexts texts = [] {
    TTexts built;
    for (std::size_t i = 0; i < kCount; ++i) built[i] = std::string(kSlots[i].BuiltIn);
    BuildCombined(built);
    return built;
  }();
  return texts;
}

std::optional<std::size_t> SlotOfKey(std::string_view key) {
  // Plain slots have empty keys, so they can never be set or looked up by key; the search is
  // linear over all slots.
  if (key.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kSlots[i].Key == key) return i;
  }
  return std::nullopt;
}

}  // namespace

const std::string& Message(TMsg id) { return Texts().at(static_cast<std::size_t>(id)); }

std::string_view MessageKey(TMsg id) { return kSlots.at(static_cast<std::size_t>(id)).Key; }

bool SetMessageByKey(std::string_view key, std::string text) {
  const std::optional<std::size_t> slot = SlotOfKey(key);
  if (!slot) return false;
  // Combined slots built from this one keep their old text until BuildCombinedMessages runs.
  Texts()[*slot] = std::move(text);
  return true;
}

void SetMessage(TMsg id, std::string text) {
  Texts().at(static_cast<std::size_t>(id)) = std::move(text);
}

std::string_view BuiltInMessage(TMsg id) { return kSlots.at(static_cast<std::size_t>(id)).BuiltIn; }

bool LoaderReadsSlot(TMsg id) {
  return kSlots.at(static_cast<std::size_t>(id)).Reader == TReader::Loader;
}

void ResetMessages() {
  for (std::size_t i = 0; i < kCount; ++i) Texts()[i] = std::string(kSlots[i].BuiltIn);
  BuildCombinedMessages();
}

void BuildCombinedMessages() { BuildCombined(Texts()); }

void InstallMessageTable() {
  SetMessageLookup([](std::string_view key) -> std::optional<std::string> {
    // Returns a copy of the current text, so a later load does not change a text already handed
    // out.
    if (const std::optional<std::size_t> slot = SlotOfKey(key)) return Texts()[*slot];
    return std::nullopt;
  });
}

}  // namespace surpio::desk
