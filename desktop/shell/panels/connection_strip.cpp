/*
 * Lays out the connection status row, a fixed-size spinner panel beside a text panel that takes
 * the remaining width; Show fills both from a TConnectionView and paints them in its colour.
 */
#include "desktop/shell/panels/connection_strip.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_panel.h"

namespace surpio::desk {

TConnectionStrip::TConnectionStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PNConnection"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scaled(this, 2));
  PNConnRun = NewPanel(this, "PNConnRun");
  PNConnRun->setFrameShape(QFrame::StyledPanel);
  PNConnRun->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  PNConnRun->setFixedSize(Scaled(this, 28), Scaled(this, 24));
  // Opaque: a spinner step repaints the spinner, not the window behind it.
  PNConnRun->setAutoFillBackground(true);
  PNConnText = NewPanel(this, "PNConnText");
  PNConnText->setFrameShape(QFrame::StyledPanel);
  PNConnText->setFixedHeight(Scaled(this, 24));
  PNConnText->SetCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SetBold(PNConnText);
  row->addWidget(PNConnRun);
  // Stretch factor 1 gives the text panel all the width beyond the spinner's fixed 28 units.
  row->addWidget(PNConnText, 1);
}

void TConnectionStrip::Show(const TConnectionView& view) {
  PNConnRun->SetCaption(QString::fromStdString(view.Spinner));
  PNConnRun->SetColor(view.Color);
  const QString text = QString::fromStdString(view.Text);
  // The leading space keeps the caption off the panel's left edge; the accessible name below uses
  // the text without it.
  PNConnText->SetCaption(QLatin1Char(' ') + text);
  PNConnText->SetColor(view.Color);
  // The status repeats many times a second; tell assistive tools of changes only.
  if (accessibleName() == text) return;
  for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(PNConnRun),
                        static_cast<QWidget*>(PNConnText)}) {
    part->setAccessibleName(text);
  }
}

}  // namespace surpio::desk
