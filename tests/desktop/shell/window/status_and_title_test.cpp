// The connection status display, its spinner, and the window title.
#include <gtest/gtest.h>

#include "desktop/binding/program_texts.h"
#include "desktop/shell/device/connection_status.h"
#include "desktop/shell/window/window_title.h"

namespace surpio::desk {
namespace {

// One row of the table: the status (nullopt for no communication object), the expected text and
// colour, and whether the spinner shows.
struct TStatusCase {
  std::optional<std::int32_t> Status;
  const char* Text;
  TColor Color;
  bool Spinning;
};

class StatusDisplay : public ::testing::TestWithParam<TStatusCase> {};

TEST_P(StatusDisplay, ShowsTheStatusTextColourAndSpinner) {
  const TStatusCase& c = GetParam();
  TConnectionStatus status;
  // Frame counter 1 and the port name; the port is appended only to texts of states that keep a
  // connection going.
  const TConnectionView view = status.Show(c.Status, 1, "/dev/ttyUSB0");
  EXPECT_EQ(view.Text, c.Text);
  EXPECT_EQ(view.Color, c.Color);
  // A non-empty spinner string means spinning.
  EXPECT_EQ(view.Spinner.empty(), !c.Spinning);
}

// Status 7 shows the same as 0, and 4 and 5 share one text, so several raw statuses map to one
// display.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusDisplay,
    ::testing::Values(
        TStatusCase{std::nullopt, "Communication object not assigned.", clBtnFace, false},
        TStatusCase{0, "Connecting... - /dev/ttyUSB0", clYellow, true},
        TStatusCase{7, "Connecting... - /dev/ttyUSB0", clYellow, true},
        TStatusCase{1, "Connected - /dev/ttyUSB0", clLime, true},
        TStatusCase{2, "Disconnecting... - /dev/ttyUSB0", clYellow, true},
        TStatusCase{3, "Disconnected.", clRed, false},
        TStatusCase{4, "No response... - /dev/ttyUSB0", clYellow, true},
        TStatusCase{5, "No response... - /dev/ttyUSB0", clYellow, true},
        TStatusCase{6, "Idle - /dev/ttyUSB0", clYellow, true}));

TEST(StatusDisplay, SpinnerTurnsOnlyWithTheFrameCounter) {
  TConnectionStatus status;
  std::string shown;
  // Each new counter value moves the spinner one character through the four-character cycle, so 5
  // to 9 give "-", "\", "|", "/" and back to "-".
  for (const std::int32_t frameCounter : {5, 6, 7, 8, 9}) {
    shown += status.Show(1, frameCounter, "").Spinner;
  }
  EXPECT_EQ(shown, "-\\|/-");
  // A stalled connection: the counter stays, so does the spinner.
  EXPECT_EQ(status.Show(1, 9, "").Spinner, "-");
  // A changed status with an unchanged counter also keeps the character.
  EXPECT_EQ(status.Show(7, 9, "").Spinner, "-");
  EXPECT_EQ(status.Show(1, 10, "").Spinner, "\\");
  // Disconnected: off, and the next connection starts from the first character.
  EXPECT_EQ(status.Show(3, 11, "").Spinner, "");
  EXPECT_EQ(status.SpinnerStep(), 0);
  EXPECT_EQ(status.Show(0, 12, "").Spinner, "-");
}

TEST(WindowTitle, HasTwoPartsWithoutASuffixAndThreeWithOne) {
  const std::string& version = Helpers::VersionText();
  // Without a suffix, Title and Caption are the same two parts.
  EXPECT_EQ(ComposeWindowTitle("", version, "").Title, "Surpiodesk Tesk " + version);
  EXPECT_EQ(ComposeWindowTitle("", version, "").Caption, "Surpiodesk Tesk " + version);
  EXPECT_EQ(ComposeWindowTitle("Beta", version, "").Title, "Surpiodesk Tesk Beta " + version);
  // An empty version is replaced by "(unknown version)".
  EXPECT_EQ(ComposeWindowTitle("", "", "").Title, "Surpiodesk Tesk (unknown version)");
  // A suffix is joined to the Caption after ", ".
  EXPECT_EQ(ComposeWindowTitle("", version, "(c) Maker").Caption,
            "Surpiodesk Tesk " + version + ", (c) Maker");
}

}  // namespace
}  // namespace surpio::desk
