/*
 * Helpers for the end-to-end tests that drive the main form through its actions and poll it with
 * WaitIdle until a condition holds or a timeout passes. ConnectAndRead triggers Connect and waits
 * for the configuration read that follows. WriteAndReadBack triggers Write and accepts it only if
 * exactly one written notice appears, no write error appears, and the read-back ends.
 */
#include "tests/desktop/end_to_end/end_to_end_fixture.h"

#include <QAction>
#include <algorithm>
#include <fstream>

#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/window/main_form.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {

using test::WaitIdle;

::testing::AssertionResult ConnectAndRead(TMainForm& form, bool* progressShown) {
  if (!WaitIdle([&] { return form.Actions().ACConnect->isEnabled(); }, 5000))
    return ::testing::AssertionFailure() << "Connect never enabled";
  form.Actions().ACConnect->trigger();
  bool shown = false;
  const bool read = WaitIdle(
      [&] {
        const TProgressFrame* frame = form.Progress().Frame("read");
        // The flag is latched because the progress frame may appear and vanish between polls.
        shown = shown || (frame != nullptr && form.Progress().isVisible());
        // Write being enabled is not enough while a read is still running.
        return form.Actions().ACWrite->isEnabled() && !form.Reading();
      },
      15000);
  // The flag is reported even when the read timed out.
  if (progressShown != nullptr) *progressShown = shown;
  if (!read) return ::testing::AssertionFailure() << "the configuration read never ended";
  return ::testing::AssertionSuccess();
}

int Count(const std::vector<TMessageBoxCall>& calls, const std::string& text) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                         [&](const TMessageBoxCall& c) { return c.Text == text; }));
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  // A missing file gives an empty list.
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

::testing::AssertionResult WriteAndReadBack(TMainForm& form, test::TMessageBoxes& boxes) {
  const std::string written = Message(TMsg::InfConfigWritten);
  // The recorded calls build up over a test, so later counts are compared against this baseline.
  const int before = Count(boxes.Calls, written);
  if (!WaitIdle([&] { return form.Actions().ACWrite->isEnabled(); }, 5000))
    return ::testing::AssertionFailure() << "Write never enabled";
  form.Actions().ACWrite->trigger();
  const std::string failed = Message(TMsg::ErrConfigWrite);
  const int failedBefore = Count(boxes.Calls, failed);
  // The notice comes at an idle step after the write has ended.
  if (!WaitIdle(
          [&] {
            return Count(boxes.Calls, written) > before || Count(boxes.Calls, failed) > failedBefore;
          },
          15000) ||
      Count(boxes.Calls, written) != before + 1) {
    return ::testing::AssertionFailure()
           << "no single written notice; last box: "
           << (boxes.Calls.empty() ? std::string() : boxes.Calls.back().Text);
  }
  if (!WaitIdle([&] { return form.Actions().ACWrite->isEnabled() && !form.Reading(); }, 15000))
    return ::testing::AssertionFailure() << "the read-back never ended";
  // Checking again after the read-back catches a notice that came late.
  if (Count(boxes.Calls, written) != before + 1 || Count(boxes.Calls, failed) != failedBefore)
    return ::testing::AssertionFailure() << "a second notice or an error after the notice";
  return ::testing::AssertionSuccess();
}

}  // namespace surpio::desk
