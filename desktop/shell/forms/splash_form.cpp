#include "desktop/shell/forms/splash_form.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_gauge.h"
#include "desktop/shell/images/data_module_images.h"

namespace surpio::desk {

namespace {

const QPixmap& Picture() { return TDataModuleImages::Instance().Picture("SPLASH"); }

}  // namespace

TSplashForm::TSplashForm()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("SplashForm"));
  setWindowTitle(QStringLiteral("Surpiodesk Tesk"));
  const QSize size = Picture().deviceIndependentSize().toSize();
  setFixedSize(size);
  // The picture covers the whole window: no background to fill first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FGauge = new TsGauge(this);
  FGauge->setObjectName(QStringLiteral("PBSplash"));
  // Opaque: a step repaints the gauge, not the picture behind it.
  FGauge->setAutoFillBackground(true);
  const int margin = Scaled(this, 24);
  const int height = Scaled(this, 14);
  FGauge->setGeometry(margin, size.height() - Scaled(this, 10) - height, size.width() - 2 * margin,
                      height);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect box(QPoint(0, 0), size);
    box.moveCenter(screen->availableGeometry().center());
    move(box.topLeft());
  }
}

void TSplashForm::Start(int steps) {
  FGauge->SetMinValue(0);
  FGauge->SetMaxValue(steps);
  FGauge->SetProgress(0);
  show();
  repaint();
}

void TSplashForm::Step() {
  // The bar repaints itself at once when what it shows changes.
  FGauge->SetProgress(FGauge->Progress() + 1);
}

void TSplashForm::Finish() { hide(); }

void TSplashForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), Picture());
}

void TSplashForm::showEvent(QShowEvent* event) {
  // Rounded corners: ellipses of 35 by 35 pixels over the whole window.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 17.5, 17.5);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
  QWidget::showEvent(event);
}

}  // namespace surpio::desk
