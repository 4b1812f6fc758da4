// The main window on screens smaller than its content: the command column
// and the connection strip stay in view, the panels scroll at their natural
// size, no page scrolls sideways at 1366 x 768 and every statistics tab
// shows its buttons; log lines, the error list's dates and the month
// chart's dates show whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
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
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/day_chart_frame.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_frame.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// Adds helpers for sizing the running window to a given screen, showing a page, and finding which
// parent clips a control.
class WindowFit : public test::TRunningForm {
 protected:
  // The scroll area a page lies in.
  static QScrollArea* ScrollOf(QWidget* page) {
    // A page's parent is the scroll area's viewport and the viewport's parent is the area;
    // anything else yields null from qobject_cast.
    return qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
  }
  void FitTo(const QSize& screen) {
    // The window sizes itself for a screen with that rectangle; processing events applies the new
    // geometry and layouts.
    Form->SizeToContent(QRect(QPoint(0, 0), screen));
    QApplication::processEvents();
  }
  // Shows the main page (and statistics tab) and lets the layouts settle.
  void Show(QWidget* page, QWidget* statTab = nullptr) {
    auto* pages = Find<QTabWidget>("PCConfig");
    pages->setCurrentIndex(PageIndex(pages, page));
    if (statTab != nullptr) Find<QTabWidget>("PCStat")->setCurrentWidget(statTab);
    // Several passes because settling one layout can post further layout and resize events.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Where control is cut by one of its parents up to stop, side to side,
  // or top to bottom as well; empty when it is whole.
  static std::string CutBy(const QWidget* control, const QWidget* stop, bool vertical) {
    // The rectangle starts in the control's own coordinates and, per step, moves by the widget's
    // position into its parent's coordinates before being compared with that parent's rect. E.g. a
    // control 100 wide at x 300 inside a parent 350 wide has right edge 399 > 349, so that
    // parent's name comes back.
    QRect rect(QPoint(0, 0), control->size());
    // The walk stops at stop without checking stop against its own parent, or at a widget that has
    // no parent.
    for (const QWidget* w = control; w != stop && w->parentWidget() != nullptr;
         w = w->parentWidget()) {
      rect.translate(w->pos());
      const QRect room = w->parentWidget()->rect();
      const bool cut = rect.left() < room.left() || rect.right() > room.right() ||
                       (vertical && (rect.top() < room.top() || rect.bottom() > room.bottom()));
      if (cut) return w->parentWidget()->objectName().toStdString();
    }
    return {};
  }
};

TEST_F(WindowFit, AtSmallScreensNoPageScrollsSidewaysAndNothingIsCut) {
  // 1366 by 768 is the small screen every page must fit sideways.
  FitTo(QSize(1366, 768));
  auto* pages = Find<QTabWidget>("PCConfig");
  for (int i = 0; i < pages->count(); ++i) {
    // Each tab's widget has to be a scroll area that holds the page.
    QScrollArea* box = qobject_cast<QScrollArea*>(pages->widget(i));
    ASSERT_NE(box, nullptr);
    Show(box->widget());
    SCOPED_TRACE(pages->tabText(i).toStdString());
    // A horizontal maximum of 0 means the page has no sideways scrolling room.
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    // Every value, button and table shows its whole width.
    for (QWidget* control : box->widget()->findChildren<QWidget*>()) {
      const bool wanted = qobject_cast<QLineEdit*>(control) != nullptr ||
                          qobject_cast<QComboBox*>(control) != nullptr ||
                          qobject_cast<QAbstractButton*>(control) != nullptr ||
                          qobject_cast<QTableView*>(control) != nullptr;
      // Parts of combo boxes, spin boxes, tab bars, scroll bars, headers and tables are left out;
      // whether they are clipped is up to the widget that holds them.
      if (!wanted || !control->isVisible() || control->parentWidget()->inherits("QComboBox") ||
          control->parentWidget()->inherits("QAbstractSpinBox") ||
          control->parentWidget()->inherits("QTabBar") ||
          control->parentWidget()->inherits("QScrollBar") ||
          control->parentWidget()->inherits("QHeaderView") ||
          control->parentWidget()->inherits("QTableView") ||
          control->parentWidget()->parentWidget()->inherits("QTableView")) {
        continue;
      }
      // Only side to side is checked, because pages may scroll downwards.
      EXPECT_EQ(CutBy(control, box, false), "") << control->objectName().toStdString();
    }
  }
}

TEST_F(WindowFit, AtSmallScreensEveryStatisticsTabShowsItsButtonsUnscrolled) {
  FitTo(QSize(1366, 768));
  auto* statistics = Find<QWidget>("TSStat");
  auto* page = Find<TFrmStat>("FrmStat");
  ASSERT_NE(page, nullptr);
  // Each statistics tab with the buttons that must be visible without scrolling; the Week tab has
  // none, so only its scroll checks apply.
  const struct {
    QWidget* Tab;
    std::vector<QWidget*> Buttons;
  } tabs[] = {{page->TSChart, {page->BUExportChart}},
              {page->TSDay, {page->BUStatReset}},
              {page->TSWeek, {}},
              {page->TSMonth, {page->BUExportMonth, page->BUImportMonth}},
              {page->TSYear, {page->BUExportYear, page->BUImportYear}}};
  for (const auto& tab : tabs) {
    SCOPED_TRACE(tab.Tab->objectName().toStdString());
    Show(statistics, tab.Tab);
    QScrollArea* box = ScrollOf(statistics);
    // Both scroll values at 0 show that the buttons are in view as the page first stands.
    EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    for (QWidget* button : tab.Buttons) {
      EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
      // Whole in the page's view, as it stands, without scrolling anything.
      EXPECT_EQ(CutBy(button, box->viewport(), true), "") << button->objectName().toStdString();
      // The button's rectangle in viewport coordinates must lie wholly inside the viewport.
      const QRect inView(button->mapTo(box->viewport(), QPoint(0, 0)), button->size());
      EXPECT_TRUE(box->viewport()->rect().contains(inView))
          << button->objectName().toStdString() << " at " << inView.y() << " in "
          << box->viewport()->height();
      // A visible region whose bounding rect equals the button's rect means no parent or sibling
      // clips any part of it.
      EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect())
          << button->objectName().toStdString();
    }
  }
  // The Day tab's values stand whole side to side (the tab scrolls only
  // downwards).
  Show(statistics, page->TSDay);
  // The six output rows of the Day tab.
  for (int o = 0; o < 6; ++o) {
    QWidget* row = page->GetOutDayStat(o);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CutBy(row, ScrollOf(statistics)->viewport(), false), "") << o;
  }
}

TEST_F(WindowFit, LargeScreensKeepTheStatisticsDesign) {
  FitTo(QSize(3840, 2160));
  auto* statistics = Find<QWidget>("TSStat");
  auto* page = Find<TFrmStat>("FrmStat");
  ASSERT_NE(page, nullptr);
  Show(statistics, page->TSDay);
  // At 3840 by 2160 the statistics page needs no scrolling either way.
  EXPECT_EQ(ScrollOf(statistics)->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(ScrollOf(statistics)->horizontalScrollBar()->maximum(), 0);
  // The output column beside the charts, as designed.
  EXPECT_LT(page->GetOutDayStat(0)->y(), page->FDayCharts[1]->y());
  EXPECT_GT(page->GetOutDayStat(0)->x(), page->FDayCharts[1]->geometry().right());
  Show(statistics, page->TSMonth);
  // The month chart is at least 240 pixels tall at 96 dpi, scaled by the logical dpi, minus 1 for
  // rounding; at 144 dpi that is 240 * 144 / 96 - 1 = 359.
  EXPECT_GE(page->CHMonthProd->height(), 240 * page->logicalDpiY() / 96 - 1);
}

// The month chart's date labels stand whole, "20.6.2024", not "20.6.2...".
TEST_F(WindowFit, MonthChartDatesAreWhole) {
  FitTo(QSize(1920, 1080));
  auto* page = Find<TFrmStat>("FrmStat");
  ASSERT_NE(page, nullptr);
  Show(Find<QWidget>("TSStat"), page->TSMonth);
  // A whole date is day and month of one or two digits and a four-digit year, separated by dots.
  const QRegularExpression date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
  for (KChartView* chart : {page->CHMonthProd, page->CHMonthCons}) {
    int whole = 0;
    for (QGraphicsItem* item : chart->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsTextItem*>(item);
      if (text == nullptr || !text->isVisible()) continue;
      const QString shown = text->toPlainText();
      // Both three dots and the single ellipsis character count as cut text.
      EXPECT_FALSE(shown.endsWith(QStringLiteral("...")) || shown.endsWith(QChar(0x2026)))
          << shown.toStdString();
      if (date.match(shown).hasMatch()) ++whole;
    }
    // Each chart has to show at least five whole date labels.
    EXPECT_GE(whole, 5) << chart->objectName().toStdString();
  }
}

TEST_F(WindowFit, CommandsAndConnectionStripStayInViewOnSmallScreens) {
  auto* pages = Find<QTabWidget>("PCConfig");
  auto* other = Find<QWidget>("TSOtherSettings");
  auto* log = Find<QWidget>("TSLog");
  // Two small screens, each checked separately.
  for (const QSize screen : {QSize(1366, 768), QSize(1600, 1000)}) {
    SCOPED_TRACE(screen.width());
    FitTo(screen);
    EXPECT_LE(Form->width(), screen.width());
    EXPECT_LE(Form->height(), screen.height());
    // The window's whole geometry has to lie within a screen placed at 0, 0.
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(Form->geometry()));
    for (const char* name : {"BUConnect", "BUDisconnect", "BUConfig", "BURead", "BUWrite", "BULoad",
                             "BUSave", "BUSetDefaults", "BUClose", "PNConnRun", "PNConnText"}) {
      auto* control = Find<QWidget>(name);
      ASSERT_NE(control, nullptr);
      // The control's rectangle mapped into window coordinates has to lie inside the window.
      const QRect inWindow(control->mapTo(Form.get(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(Form->rect().contains(inWindow)) << name;
      // Not clipped by a scrolled area either.
      EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << name;
    }
    // A page wider than its tab keeps its size and scrolls in the tab; the
    // log fits.
    pages->setCurrentIndex(PageIndex(pages, other));
    QApplication::processEvents();
    // A width no less than the minimum size hint shows the page keeps its size and scrolls rather
    // than being squeezed.
    EXPECT_GE(other->width(), other->minimumSizeHint().width());
    pages->setCurrentIndex(PageIndex(pages, log));
    QApplication::processEvents();
    EXPECT_EQ(ScrollOf(log)->horizontalScrollBar()->maximum(), 0);
  }

  // Where the screen has room, the window shows all of its content.
  FitTo(QSize(3840, 2160));
  // SBMain is the window's outer scroll area; at this size it needs no scrolling.
  auto* scroll = Find<QScrollArea>("SBMain");
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  // The page tabs get at least the width they ask for.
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
  // Both an integer and a text value are set; the checks below look only at the text reaching the
  // cell.
  date.SetValueAsInt(0x60A54000);
  date.SetValueAsText("21.06.2024 04:00:00");
  // The update is announced by handle, as the runtime would do, so the window refreshes the error
  // list from the item.
  Form->EventItemUpdate(date.Handle());
  QApplication::processEvents();
  auto* errors = Find<QTableView>("SGErrorLog");
  // Row 0, column 1 is the date cell of the first error.
  const QModelIndex cell = errors->model()->index(0, 1);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("21.06.2024 04:00:00"));
  // The column is at least as wide as both its cell and its header ask, so neither is cut.
  EXPECT_GE(errors->columnWidth(1), errors->sizeHintForIndex(cell).width());
  EXPECT_GE(errors->columnWidth(1), errors->horizontalHeader()->sectionSizeHint(1));
  // The tooltip repeats the cell's text.
  EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), cell.data().toString());

  auto* memo = Find<QPlainTextEdit>("MELog");
  const std::string text =
      "Kernel error: Could not login to target... " + std::string(300, 'x') + " end";
  Form->Log(1, text);
  QApplication::processEvents();
  // No horizontal scroll, the text still ending in " end" and more than one layout line together
  // show the line wraps whole instead of being cut.
  EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
  const QTextBlock first = memo->document()->firstBlock();
  EXPECT_TRUE(first.text().endsWith(QStringLiteral(" end")));
  ASSERT_NE(first.layout(), nullptr);
  EXPECT_GT(first.layout()->lineCount(), 1);
}

}  // namespace
}  // namespace surpio::desk
