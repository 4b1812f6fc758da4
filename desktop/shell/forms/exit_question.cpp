/*
 * Builds the exit question; while downloading, a warning line comes first and No becomes the
 * default.
 */
#include "desktop/shell/forms/exit_question.h"

#include "desktop/binding/program_texts.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

TMessageBoxCall ExitQuestion(bool downloading) {
  const std::string question =
      shared::PascalFormat(Message(TMsg::QueryExit), Helpers::ProgramTitle());
  if (!downloading) {
    return TMessageBoxCall{Helpers::ProgramTitle(), question, TMsgButtons::YesNo,
                           TMsgIcon::Question};
  }
  // DefaultButton 2 is No in Yes/No order, so pressing Enter does not end the program during a
  // download.
  return TMessageBoxCall{Helpers::ProgramTitle(), Message(TMsg::QueryExitDownload) + '\n' + question,
                         TMsgButtons::YesNo, TMsgIcon::Question, 2};
}

}  // namespace surpio::desk
