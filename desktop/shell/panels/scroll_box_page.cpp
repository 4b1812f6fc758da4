/*
 * Builds a tab holding one resizable scroll area, with a 4-design-pixel margin on each side. The
 * area's inner widget takes the frames and is named after the box plus "Content".
 */
#include "desktop/shell/panels/scroll_box_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "desktop/shell/controls/form_controls.h"

namespace surpio::desk {

TScrollBoxPage::TScrollBoxPage(QWidget* parent, const char* name, const char* boxName)
    : QWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Scaled(this, 4), Scaled(this, 4), Scaled(this, 4), Scaled(this, 4));
  Box = new QScrollArea(this);
  Box->setObjectName(QString::fromLatin1(boxName));
  // With widget resizing on, the inner area fills the visible part and scrolls only where its
  // layout needs more room.
  Box->setWidgetResizable(true);
  Content = new QWidget(Box);
  Content->setObjectName(QString::fromLatin1(boxName) + QStringLiteral("Content"));
  Box->setWidget(Content);
  column->addWidget(Box);
}

}  // namespace surpio::desk
