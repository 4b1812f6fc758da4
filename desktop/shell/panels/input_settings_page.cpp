/*
 * Builds the input settings page: panels for the IL and FB input frames, a temperature sensor
 * group, the input check combo and a chart of one input's samples. PrepareChart must run before
 * CreateSeries, because the series attaches to the axes made there; SetSamples and ShowSamples
 * then change only the y values of the points CreateSeries laid out.
 */
#include "desktop/shell/panels/input_settings_page.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/device/main_actions.h"

namespace surpio::desk {

namespace {

// Takes the chart's first horizontal axis for AlignBottom and its first vertical one for any other
// side; nullptr when there is none or it is not a QValueAxis.
QValueAxis* Axis(QChart* chart, Qt::Alignment side) {
  const auto axes = chart->axes(side == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

}  // namespace

TInputSettingsPage::TInputSettingsPage(QWidget* parent, TMainActions& actions) : QWidget(parent) {
  setObjectName(QStringLiteral("TSInputSettings"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(Scaled(this, 8), Scaled(this, 8), Scaled(this, 8), Scaled(this, 8));
  grid->setHorizontalSpacing(Scaled(this, 10));

  grid->addWidget(NewTitle(this, "LBInputSettings", QStringLiteral("IL input settings:")), 0, 0);
  grid->addWidget(NewTitle(this, "LBANDISettings", QStringLiteral("FB input settings:")), 0, 1);
  PNInputSettings = NewPanel(this, "PNInputSettings");
  PNInputSettings->setFrameShape(QFrame::StyledPanel);
  // Minimum widths are 6 + 116 * 3 + 4 = 358 scaled units for the IL panel and 6 + 116 + 4 = 126
  // for the FB panel.
  PNInputSettings->setMinimumSize(Scaled(this, 6 + 116 * 3 + 4), Scaled(this, 260));
  PNANDISettings = NewPanel(this, "PNANDISettings");
  PNANDISettings->setFrameShape(QFrame::StyledPanel);
  PNANDISettings->setMinimumSize(Scaled(this, 6 + 116 + 4), Scaled(this, 260));
  grid->addWidget(PNInputSettings, 1, 0);
  grid->addWidget(PNANDISettings, 1, 1);

  // Temperature sensors: not fitted to this device.
  auto* sensors = new QVBoxLayout();
  sensors->addWidget(NewTitle(this, "LBDQSettings", QStringLiteral("Temperature sensors:")));
  TsPanel* dq = NewPanel(this, "PNDQSettings");
  dq->setFrameShape(QFrame::StyledPanel);
  auto* dqRows = new QVBoxLayout(dq);
  dqRows->addWidget(NewLabel(dq, "LBDQType", QStringLiteral("Sensor type:")));
  auto* labels = new QGroupBox(QStringLiteral("Sensor labels"), dq);
  labels->setObjectName(QStringLiteral("GBDQLabels"));
  auto* labelRows = new QVBoxLayout(labels);
  for (int i = 1; i <= 4; ++i) {
    const QByteArray name = "EDDQLabel" + QByteArray::number(i);
    QLineEdit* edit = NewEdit(labels, name.constData());
    edit->setMaxLength(16);
    labelRows->addWidget(edit);
  }
  dqRows->addWidget(labels);
  QPushButton* search = NewButton(dq, "BUDQSearch", QString());
  BindButton(search, actions.ACDQSearch);
  dqRows->addWidget(search);
  sensors->addWidget(dq);
  sensors->addStretch();
  // The sensor column spans rows 0 and 1 in column 2, beside the two input panels.
  grid->addLayout(sensors, 0, 2, 2, 1);

  auto* check = new QHBoxLayout();
  check->addWidget(NewTitle(this, "LBInputCheck", QStringLiteral("Input check:")));
  check->addStretch();
  CoBInputCheck = NewCombo(this, "CoBInputCheck");
  CoBInputCheck->setMinimumWidth(Scaled(this, 80));
  check->addWidget(CoBInputCheck);
  grid->addLayout(check, 2, 0, 1, 2);

  FChart = new QChart();
  // The view takes ownership of the chart, which has no parent, so the chart is deleted with the
  // view.
  CHInputCheck = new QChartView(FChart, this);
  CHInputCheck->setObjectName(QStringLiteral("CHInputCheck"));
  CHInputCheck->setRenderHint(QPainter::Antialiasing);
  CHInputCheck->setMinimumHeight(Scaled(this, 220));
  grid->addWidget(CHInputCheck, 3, 0, 1, 2);
  grid->setRowStretch(3, 1);
  // Column 3 holds nothing; its stretch takes any spare width, so the used columns keep their
  // natural width.
  grid->setColumnStretch(3, 1);
}

void TInputSettingsPage::PrepareChart() {
  FChart->legend()->hide();
  FChart->setTitle(QString());
  FChart->setBackgroundBrush(Qt::white);
  FChart->setMargins(QMargins(4, 4, 4, 4));
  auto* time = new QValueAxis(FChart);
  time->setRange(0, 20);
  // Ticks fall at 0, 6.67, 13.33 and 20 ms, shown as 0, 7, 13 and 20 ms by the %.0f format.
  time->setTickCount(4);  // three intervals
  time->setLabelFormat(QStringLiteral("%.0f ms"));
  auto* samples = new QValueAxis(FChart);
  samples->setRange(0, 4096);
  samples->setLabelFormat(QStringLiteral("%.0f dig"));
  FChart->addAxis(time, Qt::AlignBottom);
  FChart->addAxis(samples, Qt::AlignLeft);
}

void TInputSettingsPage::CreateSeries() {
  FSeries = new QLineSeries(FChart);
  QList<QPointF> points;
  points.reserve(kSamples);
  // Points are spread evenly over the 20 ms axis with y at 0; the point i = kSamples / 2 sits at
  // 10 ms, and the last stops one step short of 20.
  for (int i = 0; i < kSamples; ++i) points.append(QPointF(20.0 * i / kSamples, 0));
  FSeries->replace(points);
  FChart->addSeries(FSeries);
  // If PrepareChart has not run, no axis is found and the series stays unattached.
  if (QValueAxis* time = Axis(FChart, Qt::AlignBottom)) FSeries->attachAxis(time);
  if (QValueAxis* samples = Axis(FChart, Qt::AlignLeft)) FSeries->attachAxis(samples);
}

void TInputSettingsPage::SetSamples(const std::vector<double>& values) {
  // Before CreateSeries there is no series, so the samples are dropped.
  if (FSeries == nullptr) return;
  QList<QPointF> points = FSeries->points();
  // Only y changes: surplus values are ignored, and with fewer values the remaining points keep
  // their old y; replace then sets all points in one call.
  for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(points.size()); ++i) {
    points[static_cast<qsizetype>(i)].setY(values[i]);
  }
  FSeries->replace(points);
}

void TInputSettingsPage::ShowSamples(TQVDataItem& samples) {
  std::vector<double> values;
  values.reserve(kSamples);
  for (int i = 0; i < kSamples; ++i) values.push_back(samples.GetValues(i));
  SetSamples(values);
  CHInputCheck->update();
}

}  // namespace surpio::desk
