// The main window on screens smaller than its content: the command column
// and the connection strip stay in view, the panels scroll at their natural
// size; log lines and the error list's dates show whole.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextLayout>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/page_tabs.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/shell/shell_fixture.h"

namespace surpio::desk {
namespace {

class WindowFit : public test::TRunningForm {
 protected:
  // The scroll area a page lies in.
  static QScrollArea* ScrollOf(QWidget* page) {
    return qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
  }
  void FitTo(const QSize& screen) {
    Form->SizeToContent(QRect(QPoint(0, 0), screen));
    QApplication::processEvents();
  }
};

TEST_F(WindowFit, CommandsAndConnectionStripStayInViewOnSmallScreens) {
  auto* pages = Find<QTabWidget>("PCConfig");
  auto* other = Find<QWidget>("TSOtherSettings");
  auto* log = Find<QWidget>("TSLog");
  for (const QSize screen : {QSize(1366, 768), QSize(1600, 1000)}) {
    SCOPED_TRACE(screen.width());
    FitTo(screen);
    EXPECT_LE(Form->width(), screen.width());
    EXPECT_LE(Form->height(), screen.height());
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(Form->geometry()));
    for (const char* name : {"BUConnect", "BUDisconnect", "BUConfig", "BURead", "BUWrite", "BULoad",
                             "BUSave", "BUSetDefaults", "BUClose", "PNConnRun", "PNConnText"}) {
      auto* control = Find<QWidget>(name);
      ASSERT_NE(control, nullptr);
      const QRect inWindow(control->mapTo(Form.get(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(Form->rect().contains(inWindow)) << name;
      // Not clipped by a scrolled area either.
      EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << name;
    }
    // A page wider than its tab keeps its size and scrolls in the tab; the
    // log fits.
    pages->setCurrentIndex(PageIndex(pages, other));
    QApplication::processEvents();
    EXPECT_GE(other->width(), other->minimumSizeHint().width());
    pages->setCurrentIndex(PageIndex(pages, log));
    QApplication::processEvents();
    EXPECT_EQ(ScrollOf(log)->horizontalScrollBar()->maximum(), 0);
  }

  // Where the screen has room, the window shows all of its content.
  FitTo(QSize(3840, 2160));
  auto* scroll = Find<QScrollArea>("SBMain");
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_GE(pages->width(), pages->sizeHint().width());
  pages->setCurrentIndex(PageIndex(pages, other));
  QApplication::processEvents();
  EXPECT_EQ(ScrollOf(other)->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(ScrollOf(other)->verticalScrollBar()->maximum(), 0);
}

TEST_F(WindowFit, LogLinesAndErrorListDatesAreNotCut) {
  FitTo(QSize(1366, 768));
  auto* pages = Find<QTabWidget>("PCConfig");
  pages->setCurrentWidget(Find<QWidget>("TSLog"));

  TQVDataItem& date = *Form->Items().ErrorLogDates[0];
  date.SetValueAsInt(0x60A54000);
  date.SetValueAsText("21.06.2024 04:00:00");
  Form->EventItemUpdate(date.Handle());
  QApplication::processEvents();
  auto* errors = Find<QTableView>("SGErrorLog");
  const QModelIndex cell = errors->model()->index(0, 1);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("21.06.2024 04:00:00"));
  EXPECT_GE(errors->columnWidth(1), errors->sizeHintForIndex(cell).width());
  EXPECT_GE(errors->columnWidth(1), errors->horizontalHeader()->sectionSizeHint(1));
  EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), cell.data().toString());

  auto* memo = Find<QPlainTextEdit>("MELog");
  const std::string text =
      "Kernel error: Could not login to target... " + std::string(300, 'x') + " end";
  Form->Log(1, text);
  QApplication::processEvents();
  EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
  const QTextBlock first = memo->document()->firstBlock();
  EXPECT_TRUE(first.text().endsWith(QStringLiteral(" end")));
  ASSERT_NE(first.layout(), nullptr);
  EXPECT_GT(first.layout()->lineCount(), 1);
}

}  // namespace
}  // namespace surpio::desk
