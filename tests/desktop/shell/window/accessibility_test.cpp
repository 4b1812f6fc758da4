// What assistive tools find in the main window: each value field named by
// the caption beside it, no picture-only button or box without a name (in
// the chosen language), the connection strip telling its state, and no way
// into the hidden statistics tab.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <cstdlib>
#include <fstream>
#include <string>

#include "desktop/binding/program_texts.h"
#include "desktop/shell/files/app_settings.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/language/platform_texts.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/stat_frame.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk::test {
namespace {

bool IsField(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// Part of another control (a combo's edit, a grid's in-place editor).
bool InsideAControl(const QWidget* widget) {
  for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (IsField(w) || qobject_cast<const QAbstractItemView*>(w) != nullptr) return true;
  }
  return false;
}

// The caption a person sees as the field's: a label with words (not a
// separator such as ":" or "-"), same parent, at the field's left on its
// line with at most a small gap, or just above it, left-aligned with it.
QLabel* CaptionBeside(QWidget* field) {
  QWidget* parent = field->parentWidget();
  if (parent == nullptr) return nullptr;
  const QRect f = field->geometry();
  const int gap = field->fontMetrics().height();
  QLabel* best = nullptr;
  int bestDistance = 0;
  for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label->isHidden() || !label->text().contains(QRegularExpression(QStringLiteral("\\w"))))
      continue;
    const QRect l = label->geometry();
    const bool left = l.right() < f.left() && f.left() - l.right() <= gap &&
                      std::abs(l.center().y() - f.center().y()) <= f.height() / 2;
    const bool above = l.bottom() < f.top() && f.top() - l.bottom() <= gap / 2 &&
                       std::abs(l.left() - f.left()) <= gap / 2;
    if (!left && !above) continue;
    const int distance = left ? f.left() - l.right() : f.top() - l.bottom();
    if (best == nullptr || distance < bestDistance) {
      best = label;
      bestDistance = distance;
    }
  }
  return best;
}

class Accessibility : public ::testing::Test {
 protected:
  void TearDown() override {
    Form.reset();
    ResetMessages();
    ResetPlatformTexts();
  }
  // The window past its first idle run, in the language of the file text
  // given (English without one).
  void Start(const std::string& language = {}) {
    if (!language.empty()) {
      std::ofstream(Folder.Path() + "custom.xml", std::ios::binary) << language;
      TAppSettings settings;
      settings.Language = "custom";
      TSettingsFile::Save(Config.SettingsFile(), settings, Helpers::ConfigDir(), nullptr);
    }
    Form = std::make_unique<TMainForm>(Splash, Folder.Path());
    Form->AEMainIdle();
    ASSERT_TRUE(Form->Running());
  }
  template <class W>
  W* Find(QObject* root, const char* name) {
    W* control = root->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // Shows each page and statistics tab in turn and calls check on it.
  template <class Check>
  void OnEveryPage(Check check) {
    auto* pages = Find<QTabWidget>(Form.get(), "PCConfig");
    auto* stats = Find<QTabWidget>(Form.get(), "PCStat");
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      const int statTabs = pages->currentWidget()->isAncestorOf(stats) ? stats->count() - 1 : 1;
      for (int s = 0; s < statTabs; ++s) {
        if (statTabs > 1) stats->setCurrentIndex(s);
        QApplication::processEvents();
        check();
      }
    }
  }

  TConfigFolder Config;
  TMessageBoxes Boxes;
  TProgramFolder Folder{SURPIO_STUB_GOOD};
  TSplashForm Splash;
  std::unique_ptr<TMainForm> Form;
};

TEST_F(Accessibility, EveryFieldIsNamedByTheCaptionBesideIt) {
  Start();
  int checked = 0;
  OnEveryPage([&] {
    for (QWidget* field : Form->findChildren<QWidget*>()) {
      if (!IsField(field) || !field->isVisible() || InsideAControl(field)) continue;
      QLabel* caption = CaptionBeside(field);
      if (caption == nullptr) continue;
      ++checked;
      EXPECT_EQ(caption->buddy(), field)
          << field->objectName().toStdString() << " beside " << caption->objectName().toStdString();
      // The label relation is what a screen reader reads the field by.
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
      ASSERT_NE(face, nullptr);
      bool related = false;
      for (const auto& relation : face->relations(QAccessible::Label))
        related = related || relation.first->object() == caption;
      EXPECT_TRUE(related) << field->objectName().toStdString();
    }
  });
  // The walk found the window's fields, not an empty tree.
  EXPECT_GT(checked, 50);
}

TEST_F(Accessibility, ControlsWithoutTextHaveNames) {
  Start();
  OnEveryPage([&] {
    for (QAbstractButton* button : Form->findChildren<QAbstractButton*>()) {
      if (!button->isVisible() || !button->text().trimmed().isEmpty()) continue;
      if (qobject_cast<QTabBar*>(button->parentWidget()) != nullptr) continue;  // scroll arrows
      EXPECT_FALSE(button->accessibleName().trimmed().isEmpty())
          << button->objectName().toStdString();
    }
  });
}

// The picture-only schedule buttons and the weekday boxes (their letters
// stand above them) are named by their hints, in the chosen language.
TEST_F(Accessibility, ScheduleButtonsAndWeekdayBoxesAreNamedInTheLanguage) {
  struct TCase {
    const char* Control;
    TMsg Text;
    const char* Key;
  };
  const TCase cases[] = {{"BUAdd", TMsg::TimeAdd, "time_add"},
                         {"BURemove", TMsg::TimeDel, "time_del"},
                         {"CBMonday", TMsg::WdMon, "wd_mon"},
                         {"CBThursday", TMsg::WdThu, "wd_thu"},
                         {"CBSunday", TMsg::WdSun, "wd_sun"}};
  std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpiodesk_common_language_set>\n";
  for (const TCase& c : cases)
    file += std::string("<") + c.Key + ">X " + c.Key + "</" + c.Key + ">\n";
  file += "</surpiodesk_common_language_set>\n";
  for (const bool translated : {false, true}) {
    SCOPED_TRACE(translated);
    TearDown();
    Start(translated ? file : std::string());
    auto* group = Find<QWidget>(Form.get(), "FrmTimSchGroup0");
    ASSERT_NE(group, nullptr);
    for (const TCase& c : cases) {
      auto* control = Find<QAbstractButton>(group, c.Control);
      ASSERT_NE(control, nullptr);
      const QString expected =
          translated ? QStringLiteral("X ") + QLatin1String(c.Key)
                     : QString::fromStdString(std::string(BuiltInMessage(c.Text)));
      EXPECT_EQ(control->accessibleName(), expected) << c.Control;
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(face->text(QAccessible::Name), expected) << c.Control;
    }
  }
}

TEST_F(Accessibility, ConnectionStripReadsTheConnectionState) {
  Start();
  auto* text = Find<QWidget>(Form.get(), "PNConnText");
  auto* spinner = Find<QWidget>(Form.get(), "PNConnRun");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(spinner, nullptr);
  const struct {
    int Status;
    const char* Starts;
  } states[] = {{1, "Connected"}, {3, "Disconnected."}, {7, "Connecting..."}, {1, "Connected"}};
  for (const auto& state : states) {
    SCOPED_TRACE(state.Status);
    Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", state.Status);
    Form->TIMainTimer();
    for (QWidget* part : {text, spinner, text->parentWidget()}) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(part);
      ASSERT_NE(face, nullptr);
      EXPECT_TRUE(face->text(QAccessible::Name).startsWith(QLatin1String(state.Starts)))
          << part->objectName().toStdString() << ": " << face->text(QAccessible::Name).toStdString();
    }
  }
}

TEST_F(Accessibility, TheHiddenStatisticsTabCannotBeOpened) {
  Start();
  auto* stats = Find<TFrmStat>(Form.get(), "FrmStat");
  ASSERT_NE(stats, nullptr);
  const int hidden = TFrmStat::kTabs - 1;
  ASSERT_FALSE(stats->PCStat->isTabVisible(hidden));
  stats->PCStat->setCurrentWidget(stats->TSMonth);
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(stats->PCStat->tabBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_GT(bar->childCount(), hidden);
  QAccessibleInterface* tab = bar->child(hidden);
  ASSERT_NE(tab, nullptr);
  if (QAccessibleActionInterface* actions = tab->actionInterface()) {
    for (const QString& action : actions->actionNames()) actions->doAction(action);
  }
  EXPECT_EQ(stats->PCStat->currentWidget(), stats->TSMonth);
  stats->PCStat->setCurrentIndex(hidden);
  EXPECT_EQ(stats->PCStat->currentWidget(), stats->TSMonth);
  // Shown tabs are still reached that way.
  QAccessibleInterface* week = bar->child(2);
  ASSERT_NE(week, nullptr);
  ASSERT_NE(week->actionInterface(), nullptr);
  week->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(stats->PCStat->currentWidget(), stats->TSWeek);
}

}  // namespace
}  // namespace surpio::desk::test
