#pragma once
// TsGauge: the gauge shell over a progress bar that shows its position as a
// percentage ("40%"). Progress, MinValue and MaxValue are the bar's position,
// minimum and maximum.

#include <QProgressBar>

namespace surpio::desk {

class TsGauge : public QProgressBar {
  Q_OBJECT

 public:
  explicit TsGauge(QWidget* parent = nullptr);

  [[nodiscard]] int Progress() const { return value(); }
  void SetProgress(int progress) { setValue(progress); }
  [[nodiscard]] int MinValue() const { return minimum(); }
  void SetMinValue(int value) { setMinimum(value); }
  [[nodiscard]] int MaxValue() const { return maximum(); }
  void SetMaxValue(int value) { setMaximum(value); }
};

}  // namespace surpio::desk
