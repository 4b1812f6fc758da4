/*
 * The optional status is mapped to a message and colour, and then the code decides whether the
 * spinner runs. The spinner stops without a project or when disconnected. Otherwise the connection
 * text is appended and the spinner character advances once per new frame counter value. The
 * spinner state lasts between calls in three members.
 */
#include "desktop/shell/device/connection_status.h"

#include "desktop/shell/language/message_table.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

TConnectionView TConnectionStatus::Show(std::optional<std::int32_t> status,
                                        std::int32_t frameCounter,
                                        const std::string& connectionText) {
  namespace qv = shared::qv;
  TConnectionView view;
  bool spinning = true;
  // No project: a grey panel and no spinner.
  if (!status) {
    view.Text = Message(TMsg::CommNotAssigned);
    view.Color = clBtnFace;
    spinning = false;
  } else {
    switch (*status) {
      case qv::kStatusConnecting:
      case qv::kStatusLost:
        view.Text = Message(TMsg::InfConnecting);
        view.Color = clYellow;
        break;
      case qv::kStatusConnected:
        view.Text = Message(TMsg::InfConnected);
        view.Color = clLime;
        break;
      case qv::kStatusDisconnecting:
        view.Text = Message(TMsg::InfDisconnecting);
        view.Color = clYellow;
        break;
      case qv::kStatusDisconnected:
        view.Text = Message(TMsg::InfDisconnected);
        view.Color = clRed;
        spinning = false;
        break;
      case qv::kStatusNoTargetInfo:
      case qv::kStatusLastFailed:
        view.Text = Message(TMsg::InfNoResponse);
        view.Color = clYellow;
        break;
      // Any other status, idle included, shows the idle text in yellow.
      default:
        view.Text = Message(TMsg::InfIdle);
        view.Color = clYellow;
        break;
    }
  }
  if (!spinning) {
    // Stopping resets the step, so the next run shows '-' first.
    FSpinnerStep = 0;
    FSpinnerChar.clear();
    return view;
  }
  view.Text = shared::PascalFormat("%s - %s", view.Text, connectionText);
  // Example: the counter reads 7, then 7 again, and the character stays the same; when it changes
  // to 8 the next character in the sequence is shown.
  if (frameCounter != FSpinnerFRC) {
    FSpinnerFRC = frameCounter;
    FSpinnerChar = std::string(1, kSpinnerChars[FSpinnerStep % 4]);
    FSpinnerStep = (FSpinnerStep + 1) % 4;  // counted round, never overflowing
  }
  view.Spinner = FSpinnerChar;
  return view;
}

}  // namespace surpio::desk
