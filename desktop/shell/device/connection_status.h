#pragma once
// The connection status display: the text and colour of the two status
// panels and the spinner, from the project's connection status and frame
// counter. The spinner turns one step each time the frame counter changes,
// so a stalled connection shows a still spinner. No Qt.

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/shell/controls/toolkit_colors.h"

namespace surpio::desk {

struct TConnectionView {
  std::string Text;     // for the text panel (without its leading blank)
  TColor Color = clBtnFace;
  std::string Spinner;  // for the spinner panel; empty while it is off
};

class TConnectionStatus {
 public:
  static constexpr char kSpinnerChars[] = {'-', '\\', '|', '/'};

  // status: the project's connection status, nullopt without a project;
  // frameCounter: the runtime's connection frame counter; connectionText:
  // the connection's description.
  [[nodiscard]] TConnectionView Show(std::optional<std::int32_t> status,
                                     std::int32_t frameCounter,
                                     const std::string& connectionText);

  [[nodiscard]] std::int32_t SpinnerStep() const noexcept { return FSpinnerStep; }

 private:
  std::int32_t FSpinnerFRC = 0;
  std::int32_t FSpinnerStep = 0;
  std::string FSpinnerChar;
};

}  // namespace surpio::desk
