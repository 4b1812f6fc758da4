#pragma once
// Reading a text export through the two-call protocol, as a host does.

#include <cstdint>
#include <string>

namespace surpio::runtime::test {

// fn(handle, buffer, length): the whole text, or "<false>" when a call fails.
template <class Fn>
std::string ReadText(Fn fn) {
  std::int32_t length = -7;
  if (!fn(nullptr, &length)) return "<false>";
  if (length < 0) return "<negative length>";
  std::string text(static_cast<std::size_t>(length) + 4, '#');
  std::int32_t asked = length;
  if (!fn(text.data(), &asked)) return "<false>";
  if (asked != length) return "<length changed>";
  // Nothing past the text (no NUL either).
  if (text.substr(static_cast<std::size_t>(length)) != "####") return "<wrote past the text>";
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace surpio::runtime::test
