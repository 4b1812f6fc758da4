#pragma once
// TSplashForm: the borderless picture with a gauge that stands while the
// main window is made and its pages are built. Made when the program starts,
// before the main window; freed when it ends.

#include <QWidget>

namespace surpio::desk {

class TsGauge;

class TSplashForm : public QWidget {
  Q_OBJECT

 public:
  // Needs the image module (the picture "SPLASH").
  TSplashForm();

  // A gauge of steps steps at 0; the window shows and paints at once.
  void Start(int steps);
  // One step further, painted at once.
  void Step();
  void Finish();

  [[nodiscard]] TsGauge* Gauge() const noexcept { return FGauge; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TsGauge* FGauge;
};

}  // namespace surpio::desk
