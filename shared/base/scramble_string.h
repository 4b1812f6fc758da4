#pragma once
// Reversible, length-preserving scramble of the user fields that are stored
// scrambled (name, target name, target password).
//
// This hides a text from a casual look at a file; it is not encryption and
// anyone with this code can reverse it.

#include <string>
#include <string_view>

namespace surpio::shared {

[[nodiscard]] std::string ScrambleString(std::string_view text);
// UnscrambleString(ScrambleString(t)) == t for every t.
[[nodiscard]] std::string UnscrambleString(std::string_view text);

}  // namespace surpio::shared
