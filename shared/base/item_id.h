#pragma once
// Identifiers of model objects: a GUID in lower case with braces and dashes
// turned into "_" and framed by "_".

#include <string>
#include <string_view>

namespace surpio::shared {

// A new identifier from a new random GUID, e.g.
// "_0f3a9c2e_5b1d_4e7a_9c0b_1a2b3c4d5e6f_" (38 characters).
[[nodiscard]] std::string NewItemId();

// Lower-cases A..Z, turns every "{", "}" and "-" into "_", then frames the text
// by one "_" on each side where it has none. The empty text stays empty.
[[nodiscard]] std::string ToItemId(std::string_view text);

// ToItemId, then every character other than 0-9, a-z and "_" becomes "_", so
// that an identifier read from a file can name a file without leaving its
// folder ("../x" gives "_____x_").
[[nodiscard]] std::string ToFileSafeItemId(std::string_view text);

}  // namespace surpio::shared
