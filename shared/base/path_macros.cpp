/*
 * Expands ${NAME} macros in one pass with two flags. dollarPending marks a "$" that may start a
 * macro. insideMacro collects the name until "}".
 */
#include "shared/base/path_macros.h"

namespace surpio::shared {

namespace {

std::string_view WithoutTrailingSeparator(std::string_view folder) noexcept {
  // Only one separator is dropped, so "/a//" becomes "/a/".
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
  return folder;
}

}  // namespace

std::string ExpandPathMacros(std::string_view path, std::string_view projectGroupDir,
                             std::string_view projectDir, std::string_view toolsetDir) {
  std::string result;
  std::string name;
  bool dollarPending = false;
  bool insideMacro = false;
  for (const char c : path) {
    if (c == '$') {
      // A "$" after a pending one is written out, but the pending flag stays set. So "$$x" gives
      // "$x", while "$${PROJ_DIR}" gives "$" followed by the folder.
      if (insideMacro || dollarPending) {
        result += '$';
      } else {
        dollarPending = true;
      }
    } else if (c == '{') {
      if (dollarPending) {
        name.clear();
        insideMacro = true;
        dollarPending = false;
      } else {
        result += '{';
      }
    } else if (c == '}') {
      if (insideMacro) {
        if (name == "PROJ_GROUP_DIR") {
          result += WithoutTrailingSeparator(projectGroupDir);
        } else if (name == "PROJ_DIR") {
          result += WithoutTrailingSeparator(projectDir);
        } else if (name == "TOOLSET_DIR") {
          result += WithoutTrailingSeparator(toolsetDir);
        }
        insideMacro = false;
      } else {
        result += '}';
      }
      // Clears a pending "$", so "$}" gives just "}".
      dollarPending = false;
    } else {
      if (insideMacro) {
        name += c;
      } else {
        result += c;
      }
      dollarPending = false;
    }
  }
  // A macro still open here is dropped with its collected name, and a trailing "$" is never
  // written.
  return result;
}

}  // namespace surpio::shared
