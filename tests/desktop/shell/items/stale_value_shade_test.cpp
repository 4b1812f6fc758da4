// The device's values in the main window are greyed while the connection is
// not up, keep what they show, and come back with the first item update
// after the connection is up again.
#include "desktop/shell/items/stale_value_shade.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/window/main_form.h"
#include "shared/qv_api/qv_codes.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

class StaleValues : public test::TRunningForm {
 protected:
  void Status(std::int32_t status) {
    Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", status);
    Form->TIMainTimer();
  }
  void Arrive(const char* title, std::int64_t value, const std::string& text) {
    TQVDataItem& item = Form->Items().Get(title);
    item.SetValueAsInt(value);
    item.SetValueAsText(text);
    Form->EventItemUpdate(item.Handle());
  }
  // The text colour shown while the control is enabled and active, by name.
  static std::string Shown(const QWidget* control, QPalette::ColorRole role = QPalette::Text) {
    return control->palette().color(QPalette::Active, role).name().toStdString();
  }
  // The plain disabled text colour.
  static std::string Grey(const QWidget* control, QPalette::ColorRole role = QPalette::Text) {
    return QApplication::palette(control).color(QPalette::Disabled, role).name().toStdString();
  }
};

TEST_F(StaleValues, GreyWhileTheConnectionIsDownAndBackWithTheFirstUpdateAfterIt) {
  auto* power = Find<QLineEdit>("EDPowerL1");
  auto* clock = Find<QLineEdit>("EDTimeReg");
  auto* light = Find<QLabel>("IMErrL1");
  auto* offset = Find<QLineEdit>("EDPowerOffset");
  auto* zone = Find<QComboBox>("CoBTimeZone");
  auto* dst = Find<QCheckBox>("CBUseDST");
  auto* statCombo = Find<QComboBox>("CoBStatCons0L1");

  // Before any device: greyed from the start.
  EXPECT_FALSE(power->isEnabled());
  EXPECT_EQ(Shown(offset), Grey(offset));
  Status(shared::qv::kStatusConnected);
  Arrive("PowerL1", -150, "-1.50");
  Arrive("ErrorImpulsesL1", 1, "1");
  Arrive("PowerOffset", 250, "2.50");
  ASSERT_TRUE(power->isEnabled());
  const std::string statColour = Shown(statCombo);
  const std::string offsetColour = Shown(offset);
  EXPECT_NE(offsetColour, Grey(offset));
  ASSERT_EQ(Shown(power), "#ff0000");

  // The device is lost: every value keeps its text, the look is greyed.
  Status(shared::qv::kStatusLost);
  EXPECT_FALSE(power->isEnabled());
  EXPECT_EQ(power->text(), QStringLiteral("-1.50 kW"));
  EXPECT_EQ(power->palette().color(QPalette::Disabled, QPalette::Text).name().toStdString(),
            Grey(power));
  EXPECT_FALSE(clock->isEnabled());
  // A light fades but keeps its picture: lit stays lit.
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(light->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  EXPECT_LT(fade->opacity(), 1.0);
  EXPECT_TRUE(light->property("lit").toBool());
  // Settings the user edits stay editable and readable, in grey.
  EXPECT_TRUE(offset->isEnabled());
  EXPECT_FALSE(offset->isReadOnly());
  EXPECT_EQ(offset->text(), QStringLiteral("2.50 kW"));
  EXPECT_EQ(Shown(offset), Grey(offset));
  EXPECT_NE(Shown(offset), offsetColour);
  EXPECT_TRUE(zone->isEnabled());
  EXPECT_EQ(Shown(zone, QPalette::ButtonText), Grey(zone, QPalette::ButtonText));
  EXPECT_EQ(zone->currentText(), QStringLiteral("UTC+01:00"));
  EXPECT_EQ(Shown(dst, QPalette::WindowText), Grey(dst, QPalette::WindowText));
  EXPECT_EQ(Shown(statCombo), Grey(statCombo));

  // A value shown while greyed stays grey; the connection back is not enough.
  Arrive("PowerL1", 230, "2.30");
  Status(shared::qv::kStatusLost);
  Status(shared::qv::kStatusConnected);
  EXPECT_FALSE(power->isEnabled());
  EXPECT_EQ(Shown(offset), Grey(offset));

  // The first update after the reconnect brings everything back.
  Arrive("PowerL2", 10, "0.10");
  EXPECT_TRUE(power->isEnabled());
  EXPECT_EQ(power->text(), QStringLiteral("2.30 kW"));
  EXPECT_EQ(Shown(power), "#008000");
  EXPECT_TRUE(clock->isEnabled());
  EXPECT_EQ(light->graphicsEffect(), nullptr);
  EXPECT_EQ(Shown(offset), offsetColour);
  EXPECT_EQ(Shown(statCombo), statColour);
  EXPECT_NE(Shown(dst, QPalette::WindowText), Grey(dst, QPalette::WindowText));
}

// The status frames' values: the output-status strip (also of a remote
// output whose frame is made while the values are greyed) and the FB input.
TEST_F(StaleValues, TheStatusFramesGreyAndComeBackWithTheOthers) {
  struct TControl {
    const char* Frame;
    const char* Name;
    bool Light;
  };
  const TControl controls[] = {
      {"FrmOutStat0", "EDActPower", false}, {"FrmOutStat3", "EDActPower", false},
      {"FrmOutStat3", "EDActEnergy", false}, {"FrmOutStat3", "IMNormal", true},
      {"FrmOutStat3", "IMDX", true},         {"FrmOutStat3", "IMEnforced", true},
      {"FrmOutStat3", "IMRestricted", true}, {"FrmOutStat3", "IMExt", true},
      {"FrmOutStat7", "EDActPower", false},  {"FrmOutStat7", "IMNormal", true},
      {"FrmInStat0", "EDPower", false},      {"FrmInStat0", "EDEnergy", false},
  };
  const auto control = [this](const TControl& c) -> QWidget* {
    auto* frame = Form->findChild<QWidget*>(QString::fromLatin1(c.Frame));
    return frame != nullptr ? frame->findChild<QWidget*>(QString::fromLatin1(c.Name)) : nullptr;
  };
  const auto greyed = [](const TControl& c, QWidget* shown) {
    if (!c.Light) return !shown->isEnabled();
    const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(shown->graphicsEffect());
    return fade != nullptr && fade->opacity() < 1.0;
  };

  Status(shared::qv::kStatusConnected);
  Arrive("PowerL1", 5, "0.05");
  // The device goes; then the remote outputs are shown.
  Status(shared::qv::kStatusLost);
  Form->ShowRemoteOutputs();
  Status(shared::qv::kStatusLost);
  for (const TControl& c : controls) {
    SCOPED_TRACE(std::string(c.Frame) + "." + c.Name);
    QWidget* shown = control(c);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(greyed(c, shown));
    if (!c.Light) {
      EXPECT_EQ(shown->palette().color(QPalette::Disabled, QPalette::Text).name().toStdString(),
                Grey(shown));
    }
  }

  // The connection alone is not enough; the first update is.
  Status(shared::qv::kStatusConnected);
  EXPECT_TRUE(greyed(controls[1], control(controls[1])));
  EXPECT_TRUE(greyed(controls[3], control(controls[3])));
  Arrive("PowerL1", 6, "0.06");
  for (const TControl& c : controls) {
    SCOPED_TRACE(std::string(c.Frame) + "." + c.Name);
    QWidget* shown = control(c);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(greyed(c, shown));
    EXPECT_TRUE(shown->isEnabled());
    EXPECT_EQ(shown->graphicsEffect(), nullptr);
  }
}

TEST_F(StaleValues, OnlyConnectedAndIdleCountAsLive) {
  auto* power = Find<QLineEdit>("EDPowerL1");
  for (std::int32_t status = 0; status <= 7; ++status) {
    SCOPED_TRACE(status);
    const bool live = status == 1 || status == 6;
    EXPECT_EQ(TStaleValueShade::IsLive(status), live);
    Status(shared::qv::kStatusDisconnected);
    Status(status);
    Arrive("PowerL1", 5, "0.05");
    Form->TIMainTimer();
    EXPECT_EQ(power->isEnabled(), live);
  }
  EXPECT_FALSE(TStaleValueShade::IsLive(std::nullopt));
}

TEST(StaleValueShade, AnUpdateInTheTickOfTheReconnectCountsAndControlsMayGo) {
  QLineEdit shown;
  shown.setReadOnly(true);
  auto* edited = new QLineEdit;
  TStaleValueShade shade({&shown, edited});
  shade.ShowStatus(shared::qv::kStatusDisconnected);
  EXPECT_TRUE(shade.Greyed());
  EXPECT_FALSE(shown.isEnabled());
  // The update comes inside the periodic call, before the tick sees the
  // connection up.
  shade.ItemArrived();
  EXPECT_TRUE(shade.Greyed());
  delete edited;
  shade.ShowStatus(shared::qv::kStatusIdle);
  EXPECT_FALSE(shade.Greyed());
  EXPECT_TRUE(shown.isEnabled());

  // A control that another part disabled stays disabled.
  shown.setEnabled(false);
  shade.ShowStatus(std::nullopt);
  shade.ShowStatus(shared::qv::kStatusConnected);
  shade.ItemArrived();
  EXPECT_FALSE(shown.isEnabled());
}

}  // namespace
}  // namespace surpio::desk
