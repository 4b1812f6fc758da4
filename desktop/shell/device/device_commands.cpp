/*
 * The device clock sync and the error-log clear are direct item writes through the command
 * gateway, each recorded for the given owner. LocalClockNow reads the computer's local time
 * through Qt. SyncDeviceClock takes the clock parts as an argument.
 */
#include "desktop/shell/device/device_commands.h"

#include <QDateTime>
#include <utility>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/device/command_gateway.h"
#include "desktop/shell/items/main_items.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {

namespace qv = shared::qv;

TClockParts LocalClockNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.day(), date.month(), date.year(), time.hour(), time.minute(), time.second()};
}

void SyncDeviceClock(const TMainItems& items, TCommandGateway& gateway, TCommandOwner& owner,
                     const TClockParts& now) {
  // The six clock parts come first and TimeSync 1 comes last, and the gateway queues them in that
  // order.
  const std::pair<const char*, std::int32_t> writes[] = {
      {"SetDay", now.Day}, {"SetMonth", now.Month}, {"SetYear", now.Year}, {"SetHour", now.Hour},
      {"SetMin", now.Min}, {"SetSec", now.Sec},     {"TimeSync", 1}};
  for (const auto& [title, value] : writes) {
    TQVDataItem* item = items.Find(title);
    // A missing title is skipped, and the other writes still go out.
    if (item == nullptr) continue;
    // A parameter's value to write would wait for the next parameter write.
    item->SetUsage(qv::kUsageValue);
    try {
      // The result is not checked, so one refused part does not stop the others.
      gateway.Write(*item, value, owner);
    } catch (...) {
      // The usage is restored before rethrowing, so a failure leaves the item a parameter again.
      item->SetUsage(qv::kUsageParam);
      throw;
    }
    item->SetUsage(qv::kUsageParam);
  }
}

bool ClearDeviceErrorLog(const TMainItems& items, TCommandGateway& gateway, TCommandOwner& owner) {
  TQVDataItem* item = items.Find("ClearErrorLog");
  // False when the item is missing or the gateway refused the write.
  return item != nullptr && gateway.Write(*item, 1, owner);
}

}  // namespace surpio::desk
