// Edits whose text the device keeps in ASCII drop any other character the
// user types or pastes.
#include "desktop/shell/controls/ascii_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

struct TFilterCase {
  const char* Text;  // UTF-8
  int Cursor;
  const char* Kept;
  int KeptCursor;
};

class WithoutNonAsciiTable : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(WithoutNonAsciiTable, DropsAbove127AndKeepsTheCursorInPlace) {
  const TFilterCase& c = GetParam();
  int cursor = c.Cursor;
  EXPECT_EQ(WithoutNonAscii(QString::fromUtf8(c.Text), cursor), QString::fromUtf8(c.Kept));
  EXPECT_EQ(cursor, c.KeptCursor);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WithoutNonAsciiTable,
    ::testing::Values(TFilterCase{"Garage 1", 8, "Garage 1", 8},
                      TFilterCase{"K\u00FCche", 2, "Kche", 1},  // cursor after the umlaut
                      TFilterCase{"K\u00FCche", 1, "Kche", 1},
                      TFilterCase{"\x7F~ ", 3, "\x7F~ ", 3},  // 127 is the last kept
                      TFilterCase{"a\u0080b", 3, "ab", 2},    // 128 is the first dropped
                      TFilterCase{"\U0001F525x", 3, "x", 1},  // both halves of a pair
                      TFilterCase{"\u017E\u00E1", 2, "", 0}));

class AsciiEdits : public test::TRunningForm {};

// Types each character as a key press carrying it as text.
void Type(QLineEdit* edit, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}

TEST_F(AsciiEdits, TypedAndPastedTextKeepsOnlyAscii) {
  for (const char* name : {"EDDesc", "EDUsername", "EDPassword", "EDDQLabel1", "EDDQLabel2",
                           "EDDQLabel3", "EDDQLabel4"}) {
    SCOPED_TRACE(name);
    auto* edit = Find<QLineEdit>(name);
    ASSERT_NE(edit, nullptr);
    edit->clear();
    Type(edit, QString::fromUtf8("S\u00FCd"));
    EXPECT_EQ(edit->text(), QStringLiteral("Sd"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u00E9t\u00E9"));
    edit->setCursorPosition(1);
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("Std"));
    EXPECT_EQ(edit->cursorPosition(), 2);
  }
}

TEST_F(AsciiEdits, ShownTextsStayAsTheyAre) {
  auto* edit = Find<QLineEdit>("EDDesc");
  edit->setText(QString::fromUtf8("S\u00FCd"));
  EXPECT_EQ(edit->text(), QString::fromUtf8("S\u00FCd"));
}

}  // namespace
}  // namespace surpio::desk
