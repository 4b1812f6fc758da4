/*
 * Builds a framed panel with a title above the scroll area SBOSt. Its content widget,
 * SBOStContent, is empty here and resizes with the area. Only vertical scrolling is possible, and
 * stretch 1 gives the area all of the panel's spare height.
 */
#include "desktop/shell/panels/out_stats_panel.h"

#include <QFont>
#include <QScrollArea>
#include <QVBoxLayout>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"

namespace surpio::desk {

TOutStatsPanel::TOutStatsPanel(QWidget* parent) : TsPanel(parent) {
  setObjectName(QStringLiteral("PNOutStats"));
  setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Scaled(this, 4), Scaled(this, 6), Scaled(this, 4), Scaled(this, 4));
  TsLabel* title = NewTitle(this, "LBOutStats", QStringLiteral("Output status"));
  column->addWidget(title);
  SBOSt = new QScrollArea(this);
  SBOSt->setObjectName(QStringLiteral("SBOSt"));
  SBOSt->setWidgetResizable(true);
  // With the horizontal bar turned off, the content must fit the viewport's width, and the minimum
  // width below sets that width's lower limit.
  SBOSt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* frames = new QWidget(SBOSt);
  frames->setObjectName(QStringLiteral("SBOStContent"));
  SBOSt->setWidget(frames);
  SBOSt->setMinimumWidth(Scaled(this, 200));
  column->addWidget(SBOSt, 1);
}

}  // namespace surpio::desk
