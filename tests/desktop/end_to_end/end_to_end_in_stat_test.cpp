// The FB input's status on the main panel against the real runtime and the
// simulated device: the device's power and energy, and a function changed
// on the input page taken only with the next configuration read. Needs an
// X server (xvfb-run); saves a screenshot when SURPIO_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "desktop/pages/input_frame.h"
#include "desktop/pages/page_frames.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/stats/in_stat_frame.h"
#include "tests/desktop/end_to_end/end_to_end_fixture.h"
#include "tests/desktop/end_to_end/end_to_end_session.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

class EndToEndInStat : public EndToEnd {};

TEST_F(EndToEndInStat, FBStatusShowsTheDeviceAndFollowsTheFunctionReadBack) {
  TEndToEndSession session(Bin, {.Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  TFrmInStat& status = *form.Frames()->InputStat(0);
  TFrmInput& input = *form.Frames()->Input(3);

  // The model's FB input counts pulses of a steady load of 1.50 to 1.70 kW.
  const auto shown = [&](const char* unit) {
    const QString text = status.EDPower->text();
    return text.endsWith(QString::fromUtf8(unit)) && !text.startsWith(QLatin1String("0.0"));
  };
  EXPECT_TRUE(WaitIdle([&] { return shown(" kW"); }, 5000)) << status.EDPower->text().toStdString();
  EXPECT_EQ(status.LBPower->text().toStdString(), "FB Power:");
  EXPECT_TRUE(status.EDEnergy->text().endsWith(QLatin1String(" kWh")));
  EXPECT_TRUE(status.EDEnergy->isVisibleTo(&status));
  Shot(form, "main_window_fb_status");

  // A temperature sensor chosen on the input page: the status keeps its
  // power display until the configuration is read again.
  input.CoBFunc->setCurrentIndex(2);
  input.CoBFuncChange();
  WaitIdle([] { return false; }, 200);
  EXPECT_EQ(status.Function(), 1);
  EXPECT_EQ(status.LBPower->text().toStdString(), "FB Power:");
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  EXPECT_TRUE(WaitIdle([&] { return shown(" \u00B0C"); }, 5000))
      << status.EDPower->text().toStdString();
  EXPECT_EQ(status.Function(), 2);
  EXPECT_EQ(status.LBPower->text().toStdString(), "FB Temp.:");
  EXPECT_FALSE(status.EDEnergy->isVisibleTo(&status));
}

}  // namespace
}  // namespace surpio::desk
