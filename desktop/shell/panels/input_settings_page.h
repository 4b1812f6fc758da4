#pragma once
// TSInputSettings: the tab of the measuring inputs. The input frames go on
// PNInputSettings (inputs 1 to 3) and PNANDISettings (the FB input); below
// them the input check chart CHInputCheck shows the last 60 samples of the
// input chosen in CoBInputCheck. Hidden: the temperature sensors.

#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLineSeries;

namespace surpio::desk {

class TMainActions;
class TQVDataItem;
class TsPanel;

class TInputSettingsPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSamples = 60;

  TInputSettingsPage(QWidget* parent, TMainActions& actions);

  // Legend and title off; time axis 0 to 20 ms in three intervals, sample
  // axis fixed 0 to 4096; white background.
  void PrepareChart();
  // The series of kSamples points at 20 * i / 60 ms, all 0.
  void CreateSeries();
  // The series' y values (as many as given, up to kSamples); nothing
  // without a series.
  void SetSamples(const std::vector<double>& values);
  // The input check item's kSamples values, drawn.
  void ShowSamples(TQVDataItem& samples);
  [[nodiscard]] QLineSeries* Series() const noexcept { return FSeries; }

  TsPanel* PNInputSettings;
  TsPanel* PNANDISettings;
  QComboBox* CoBInputCheck;
  QChartView* CHInputCheck;

 private:
  QChart* FChart;
  QLineSeries* FSeries = nullptr;
};

}  // namespace surpio::desk
