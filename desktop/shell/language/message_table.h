#pragma once
// The program's message table: every text the shell shows that is not a
// control's caption, each with its built-in English text and, where a
// language file may replace it, its language key. Texts are read at the
// moment of use, so a loaded language applies to everything shown afterwards.
// Texts with placeholders are formatted with shared/text's PascalFormat,
// never handed to printf. The slots are listed in message_slots.inc. GUI
// thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::desk {

enum class TMsg : std::uint16_t {
#define MSG_KEYED(id, key, text) id,
#define MSG_PAGE(id, key, text) id,
#define MSG_PLAIN(id, text) id,
#include "desktop/shell/language/message_slots.inc"
#undef MSG_KEYED
#undef MSG_PAGE
#undef MSG_PLAIN
  Count
};

// The text of the slot now.
[[nodiscard]] const std::string& Message(TMsg id);
// The slot's language key; empty for a slot that no language file fills.
[[nodiscard]] std::string_view MessageKey(TMsg id);
// The slot's built-in English text.
[[nodiscard]] std::string_view BuiltInMessage(TMsg id);
// True for a slot that the language loader reads from the file's root; the
// statistics and external-station pages read their own slots.
[[nodiscard]] bool LoaderReadsSlot(TMsg id);

// Replaces the text of the slot with that key (exact, lower case); false when
// no slot has it. The language loader calls it.
bool SetMessageByKey(std::string_view key, std::string text);
// Replaces the slot's text (the loader's joined texts).
void SetMessage(TMsg id, std::string text);
// Every slot back to its built-in text (combined texts built again).
void ResetMessages();
// Builds the texts joined from other slots out of their current texts;
// the language loader calls it after every load.
void BuildCombinedMessages();

// Makes the binding's helpers (units, combo entries) read their texts from
// this table. Called at start; a later call puts the table back after
// another lookup was set.
void InstallMessageTable();

}  // namespace surpio::desk
