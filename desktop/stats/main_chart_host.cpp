/*
 * Answers the real-time chart's questions from the main window: whether outputs are remote, each
 * output page's name field, the text of the LBPowerSum label and the device date reduced to year,
 * month and day.
 */
#include "desktop/stats/main_chart_host.h"

#include <QLabel>
#include <QLineEdit>

#include "desktop/binding/qv_data_item.h"
#include "desktop/pages/output_frame.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/stat_window.h"

namespace surpio::desk {

bool TMainChartHost::RemoteOutputs() const { return FWindow.RemoteOutputs(); }

std::string TMainChartHost::OutputPageName(std::int32_t i) const {
  // An index outside the output slots, a slot without an output page, or a page without a name
  // field all give an empty name.
  if (i < 0 || i >= TPageSlots::kOutputs) return {};
  const auto* page =
      dynamic_cast<const TFrmOutput*>(FWindow.Pages().Outputs[static_cast<std::size_t>(i)]);
  return page != nullptr && page->EDName != nullptr ? page->EDName->text().toStdString()
                                                    : std::string();
}

std::string TMainChartHost::PowerSumCaption() const {
  const auto* label = FWindow.findChild<QLabel*>(QStringLiteral("LBPowerSum"));
  return label != nullptr ? label->text().toStdString() : std::string();
}

std::array<std::int64_t, 3> TMainChartHost::DeviceDate() const {
  // Only year, month and day of the host's device date are passed on.
  const TStatHost::TDeviceDate date = DeviceDateOf(FWindow);
  return {date.Year, date.Month, date.Day};
}

}  // namespace surpio::desk
