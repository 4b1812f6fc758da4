#pragma once
// TControlStore: copies what the user edited in the main window and its
// device pages into the items, before every configuration write and file
// save. The project group's item-update slot is empty meanwhile, so the
// values set do not come back into the controls half-way. GUI thread only.

#include <QDateTime>
#include <functional>

#include "desktop/binding/qv_project_group.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace surpio::desk {

class TMainItems;
class TPageSlots;

class TControlStore {
 public:
  // The PC's local date and time.
  using TClock = std::function<QDateTime()>;

  // form: the window; its controls are found by name here and must outlive
  // this object (shared::Error names one that is missing). items: the main
  // items, also outliving this. clock: the current local time when empty.
  TControlStore(QWidget* form, const TMainItems& items, TClock clock = {});

  // The pages (empty slots skipped) and the window's controls into their
  // items. slot: the group's item-update handler, empty while storing and
  // given back afterwards, also when a step throws (the error passes on).
  void Store(TItemUpdateHandler& slot, const TPageSlots& pages) const;

 private:
  void StoreOwnControls() const;
  void StoreStatAssignment() const;
  void StoreClock() const;
  void Set(const char* title, std::int64_t value) const;

  const TMainItems& FItems;
  TClock FClock;
  QLineEdit* EDDesc;
  QLineEdit* EDPowerOffset;
  QComboBox* CoBRegMode;
  QComboBox* CoBPWMFreq;
  QCheckBox* CBTestBlocking;
  QLineEdit* EDTestTimeLimit;
  QLineEdit* EDDelayTimeDX;
  QLineEdit* EDDXProductionLimit;
  QComboBox* CoBDXResetType;
  QLineEdit* EDDXResetTime;
  QLineEdit* EDLatitude;
  QLineEdit* EDLongitude;
  QCheckBox* CBUseDST;
  QComboBox* CoBTimeZone;
  QCheckBox* CBTimeSync;
  QCheckBox* CBReset;
  QWidget* PNStatSettings;
};

}  // namespace surpio::desk
