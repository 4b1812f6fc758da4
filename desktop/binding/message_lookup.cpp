/*
 * Keeps one process-wide message lookup and answers texts through it. SetMessageLookup replaces
 * it, and MessageText falls back to the built-in text when the lookup is empty or returns nullopt.
 */
#include "desktop/binding/message_lookup.h"

namespace surpio::desk {

namespace {

TMessageLookup& Lookup() {
  // Starts as an empty std::function, so MessageText gives built-in texts until a lookup is set.
  static TMessageLookup lookup;
  return lookup;
}

}  // namespace

void SetMessageLookup(TMessageLookup lookup) { Lookup() = std::move(lookup); }

std::string MessageText(std::string_view key, std::string_view builtIn) {
  // An empty std::function tests false here, so it is never called.
  if (const TMessageLookup& lookup = Lookup()) {
    if (std::optional<std::string> text = lookup(key)) return *std::move(text);
  }
  return std::string(builtIn);
}

}  // namespace surpio::desk
