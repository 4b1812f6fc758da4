#pragma once
// TRealtimeChart: the statistics page's real-time chart tab at work. It sets
// up the two charts (seven line series of 144 points each, a time axis and a
// value axis), assigns the slots to series after a read or an opened file,
// draws the rings the page's own list delivered, copies the user's choices
// into the configuration items, and says when those choices differ from
// what the device runs. The page owns the controls and the items; this
// class only works on them. GUI thread only.

#include <QObject>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/stats/realtime_chart_rules.h"

class QComboBox;
class QDateTimeAxis;
class QLabel;
class QTimer;
class QValueAxis;
class QWidget;

namespace surpio::desk {

class KChartView;
class TKFastLineSeries;
class TPageItem;

// What the chart needs of the window.
class TRealtimeChartHost {
 public:
  virtual ~TRealtimeChartHost() = default;
  // Outputs 7 to 12 are shown.
  [[nodiscard]] virtual bool RemoteOutputs() const = 0;
  // The name field of output page i (0 to 11); empty without that page.
  [[nodiscard]] virtual std::string OutputPageName(std::int32_t i) const = 0;
  // The total power label's caption as shown.
  [[nodiscard]] virtual std::string PowerSumCaption() const = 0;
  // The device's date items "Year", "Month", "Day" as they stand (not
  // necessarily a date).
  [[nodiscard]] virtual std::array<std::int64_t, 3> DeviceDate() const = 0;
};

class TRealtimeChart : public QObject {
  Q_OBJECT

 public:
  // The page's chart-tab controls; the page keeps them alive longer than
  // this object.
  struct TControls {
    KChartView* CHPowers = nullptr;
    KChartView* CHTemperatures = nullptr;
    QWidget* PNChartContainer = nullptr;
    QWidget* PNChart = nullptr;
    QComboBox* CoBChartTimeBase = nullptr;
    std::array<QComboBox*, kChartSlots> CoBChartSeries{};
    std::array<QLabel*, kChartSlots> LBChartSeries{};
    // Shown while a combo differs from its item.
    QLabel* LBChartPending = nullptr;
    QTimer* TIMain = nullptr;
  };
  // The chart's items: configuration in the main list, ring in the page's
  // own list. Null until the page defined them.
  struct TItems {
    TPageItem* Period = nullptr;
    std::array<TPageItem*, kChartSlots> Index{};
    std::array<TPageItem*, kChartSlots> Divisor{};
    TPageItem* Modified = nullptr;
    TPageItem* Stamp = nullptr;
    TPageItem* DataPtr = nullptr;
    std::array<TPageItem*, kChartSlots> Values{};
  };

  // Sets up both charts (series, axes, titles) and fills the time base
  // combo; the series show 144 zero points back from now.
  TRealtimeChart(const TControls& controls, const TRealtimeChartHost& host,
                 QObject* parent = nullptr);

  void SetItems(const TItems& items);

  // The source list from the window's state now.
  void BuildSourceNames();
  [[nodiscard]] const std::vector<std::string>& SourceNames() const noexcept {
    return FSourceNames;
  }
  // Assigns slots to series, refills the combos, lays the charts out and
  // sets the page timer's interval.
  void BuildChartSeries();
  // The charts placed again for the container's size now (after a resize).
  void Relayout();
  // The rings into the series; nothing for a period outside the table.
  void DrawChart();
  // The combos into the configuration items; configModified is the page's
  // flag, raised on any difference, and then "StatChartModified" is set.
  void StoreToItems(bool& configModified);
  // Period 5, sources 1, 2, 3 and nothing else.
  void SetDefaults(bool& configModified);
  // The note shows while a combo differs from its item.
  void UpdatePendingNote();
  // Titles, series labels and the source list from the language's texts now.
  void UpdateTexts();
  // The time axis' tick count for the chart's plot width now.
  void UpdateTickCounts();

  // The series of each chart and the source each shows (-1 when unused).
  [[nodiscard]] const std::array<TKFastLineSeries*, kChartSlots>& PowerSeries() const noexcept {
    return FPowerSeries;
  }
  [[nodiscard]] const std::array<TKFastLineSeries*, kChartSlots>& TemperatureSeries()
      const noexcept {
    return FTemperatureSeries;
  }

 private:
  struct TChartAxes {
    QDateTimeAxis* Time = nullptr;
    QValueAxis* Values = nullptr;
  };
  void SetUpChart(KChartView& view, std::array<TKFastLineSeries*, kChartSlots>& series,
                  TChartAxes& axes);
  void RangeAxes(const std::array<TKFastLineSeries*, kChartSlots>& series, TChartAxes& axes);
  void RefillCombo(QComboBox& combo, std::int64_t itemValue);

  TControls FControls;
  const TRealtimeChartHost& FHost;
  TItems FItems;
  std::vector<std::string> FSourceNames;
  std::array<TKFastLineSeries*, kChartSlots> FPowerSeries{};
  std::array<TKFastLineSeries*, kChartSlots> FTemperatureSeries{};
  TChartAxes FPowerAxes;
  TChartAxes FTemperatureAxes;
  std::int32_t FPowerCount = 0;
  std::int32_t FTemperatureCount = 0;
};

// The source index a line series shows; -1 when it shows none.
[[nodiscard]] std::int32_t ChartSeriesSource(const QObject& series);

}  // namespace surpio::desk
