#pragma once
// How the helpers reach the program's message table: a text by its language
// key, with the built-in text when no table is set or the table has none.
// The message table installs its lookup once at start. GUI thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace surpio::desk {

// The current text of a message-table key; nullopt when the table has none.
using TMessageLookup = std::function<std::optional<std::string>(std::string_view key)>;

// Replaces the lookup; an empty one brings back the built-in texts.
void SetMessageLookup(TMessageLookup lookup);

// The text of key now, or builtIn.
[[nodiscard]] std::string MessageText(std::string_view key, std::string_view builtIn);

}  // namespace surpio::desk
