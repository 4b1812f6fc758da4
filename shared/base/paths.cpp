/*
 * Builds and compares path texts. The metadata folders append "metadata/", a subfolder and "/" to
 * the base exactly as given, so the base needs its own trailing separator.
 */
#include "shared/base/paths.h"

#include <algorithm>

#include "shared/base/window_item_names.h"

namespace surpio::shared {

namespace {

constexpr std::string_view kMetadata = "metadata/";

bool IsSeparator(char c) noexcept { return c == '/' || c == '\\'; }

}  // namespace

std::string ExtractDir(std::string_view path) {
  const std::size_t last = path.find_last_of("/\\");
  if (last == std::string_view::npos) return {};
  // Keeps the separator itself: "a/b\c.txt" gives "a/b\".
  return std::string{path.substr(0, last + 1)};
}

bool SamePath(std::string_view a, std::string_view b) {
  // Lengths must match too, so two paths differing only by a trailing separator are not the same.
  return std::ranges::equal(
      a, b, [](char x, char y) { return x == y || (IsSeparator(x) && IsSeparator(y)); });
}

std::string DebugInfoFolder(std::string_view base) {
  return std::string{base}.append(kMetadata).append("debug_info/");
}

std::string ResourcesFolder(std::string_view base) {
  return std::string{base}.append(kMetadata).append("resources/");
}

std::string WindowItemFolder(std::string_view base, std::uint8_t kind) {
  // Kind 7 or an unknown kind gives an empty name, producing "metadata//".
  return std::string{base}.append(kMetadata).append(WindowKindToName(kind)).append("/");
}

}  // namespace surpio::shared
