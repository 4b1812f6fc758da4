/*
 * Builds the program title from the program title text, an optional suffix and the version, and
 * the window caption from that title plus an optional legal notice.
 */
#include "desktop/shell/window/window_title.h"

#include "desktop/binding/program_texts.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

TWindowTitle ComposeWindowTitle(const std::string& suffix, const std::string& version,
                                const std::string& legal) {
  // An empty version is replaced by the unknown-version message, so the title never ends with a
  // bare space.
  const std::string& shown = version.empty() ? Message(TMsg::AppVerUnknown) : version;
  const std::string& program = Helpers::ProgramTitle();
  TWindowTitle title;
  title.Title = suffix.empty() ? shared::PascalFormat("%s %s", program, shown)
                               : shared::PascalFormat("%s %s %s", program, suffix, shown);
  // Without a legal notice the caption ends with the title, not with ", ".
  title.Caption = legal.empty() ? title.Title : shared::PascalFormat("%s, %s", title.Title, legal);
  return title;
}

}  // namespace surpio::desk
