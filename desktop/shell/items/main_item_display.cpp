/*
 * Builds, once at construction, a table from each main data item to the closure that redraws its
 * control, then redraws on demand by matching a runtime handle against that table. The constructor
 * finds every named control, records it through Keep, and stores one TRoute per defined item in
 * one of three vectors: the window's own items, the error-log and input-check items, and the
 * statistics-assignment combos. Show, ShowLogOrInputCheck and ShowStatAssignment each scan only
 * their own vector through ShowFrom. Date, time, reset-time and sunrise parts are stored in
 * members by their routes, and their combined field is rebuilt from those members each time one
 * part arrives.
 */
#include "desktop/shell/items/main_item_display.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTime>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/items/edit_rules.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/items/value_display.h"
#include "shared/base/error.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Narrows the item's 64-bit value to int; every part stored through it is range-checked before it
// is shown.
int IntOf(TQVDataItem& item) { return static_cast<int>(item.GetValueAsInt()); }

// "h:nn" of hours and minutes; nothing for a combination that is no time.
void ShowHourMinute(QLineEdit* edit, int hours, int minutes) {
  // A part still at its starting -1, or any out-of-range value, leaves the field unchanged. For
  // example, hours 6 and minutes 5 pass the check and become MinutesToText(365).
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return;
  SetTextIfChanged(edit, Text(MinutesToText(hours * 60 + minutes)));
}

}  // namespace

void TMainItemDisplay::Route(const TMainItems& items, const char* title,
                             std::function<void(TQVDataItem&)> display) {
  // A title that is not defined in the list gets no route and is skipped silently. The order of
  // the Route calls is the order in which Show compares handles.
  if (TQVDataItem* item = items.Find(title)) FRoutes.push_back({item, std::move(display)});
}

TMainItemDisplay::TMainItemDisplay(QWidget* form, const TMainItems& items, TMainItemEvents events)
    : FEvents(std::move(events)),
      FDateReg(Keep(Control<QLineEdit>(form, "EDDateReg"))),
      FTimeReg(Keep(Control<QLineEdit>(form, "EDTimeReg"))) {
  // Each helper finds and keeps its control now and returns a closure that holds only the control
  // pointer. A missing control therefore throws during construction, not when a value arrives.
  const auto power = [&](const char* name) {
    QLineEdit* edit = Keep(Control<QLineEdit>(form, name));
    return [edit](TQVDataItem& item) {
      ShowSignedPower(edit, item.GetValueAsText(), item.GetValueAsInt());
    };
  };
  const auto light = [&](const char* name) {
    QLabel* indicator = Keep(Control<QLabel>(form, name));
    return [indicator](TQVDataItem& item) { ShowIndicator(indicator, item.GetValueAsInt() != 0); };
  };
  const auto combo = [&](const char* name) {
    QComboBox* box = Keep(Control<QComboBox>(form, name));
    return [box](TQVDataItem& item) { SelectClamped(box, item.GetValueAsInt()); };
  };
  const auto withUnit = [&](const char* name, TMsg unit) {
    QLineEdit* edit = Keep(Control<QLineEdit>(form, name));
    return [edit, unit](TQVDataItem& item) { ShowWithUnit(edit, item.GetValueAsText(), unit); };
  };
  // whenZero sets the polarity. With true the box is ticked when the value is 0, so
  // TestNonBlocking drives CBTestBlocking inverted; with false the box is ticked when the value is
  // non-zero.
  const auto check = [&](const char* name, bool whenZero) {
    QCheckBox* box = Keep(Control<QCheckBox>(form, name));
    return [box, whenZero](TQVDataItem& item) {
      box->setChecked((item.GetValueAsInt() == 0) == whenZero);
    };
  };
  // The closure stores the new value in the referenced member, then redraws the combined field.
  // The reference stays valid because the routes live inside this object, which cannot be copied.
  const auto part = [](int& kept, auto redraw) {
    return [&kept, redraw](TQVDataItem& item) {
      kept = IntOf(item);
      redraw();
    };
  };

  QLineEdit* resetTime = Keep(Control<QLineEdit>(form, "EDDXResetTime"));
  QLineEdit* sunrise = Keep(Control<QLineEdit>(form, "EDSunrise"));
  QLineEdit* dayOfWeek = Keep(Control<QLineEdit>(form, "EDDOW"));
  QLineEdit* serial = Keep(Control<QLineEdit>(form, "EDSN"));
  QLineEdit* description = Keep(Control<QLineEdit>(form, "EDDesc"));
  QLineEdit* fwType = Keep(Control<QLineEdit>(form, "EDFWType"));
  QLineEdit* fwVersion = Keep(Control<QLineEdit>(form, "EDFWVersion"));
  QLabel* networkText = Keep(Control<QLabel>(form, "LBInfJennicPresent"));
  QLabel* networkLight = Keep(Control<QLabel>(form, "IMInfJennicPresent"));
  // These read the members when called, so whichever of hour or minute arrives second completes
  // the text. Until both have arrived, the -1 start value keeps the field unchanged.
  const auto redrawReset = [this, resetTime] { ShowHourMinute(resetTime, FResetHour, FResetMin); };
  const auto redrawSunrise = [this, sunrise] {
    ShowHourMinute(sunrise, FSunriseHour, FSunriseMin);
  };

  // FRC gets an empty route, so Show reports it as handled without drawing anything.
  Route(items, "FRC", [](TQVDataItem&) {});
  Route(items, "PowerL1", power("EDPowerL1"));
  Route(items, "PowerL2", power("EDPowerL2"));
  Route(items, "PowerL3", power("EDPowerL3"));
  Route(items, "PowerSum", power("EDPowerSum"));
  Route(items, "ErrorImpulsesL1", light("IMErrL1"));
  Route(items, "ErrorDCOverload", light("IMErrDC_Overload"));
  Route(items, "InfLowTarif", light("IMInfLowTarif"));
  Route(items, "InfDuomix", light("IMInfDuomix"));
  Route(items, "InfIsDST", light("IMInfIsDST"));
  Route(items, "InfTestActive", light("IMInfTestOutputs"));
  // One value drives two controls: the label text is replaced only when it differs, and the
  // indicator is lit according to ExternalNetworkLit.
  Route(items, "ENCpresent", [networkText, networkLight](TQVDataItem& item) {
    const std::int64_t value = item.GetValueAsInt();
    const QString text = Text(ExternalNetworkText(value));
    if (networkText->text() != text) networkText->setText(text);
    ShowIndicator(networkLight, ExternalNetworkLit(value));
  });
  Route(items, "RegMode", combo("CoBRegMode"));
  Route(items, "PowerOffset", withUnit("EDPowerOffset", TMsg::Kw));
  Route(items, "PWMFreq", combo("CoBPWMFreq"));
  Route(items, "V1", withUnit("EDDCSource", TMsg::Volts));
  Route(items, "TestNonBlocking", check("CBTestBlocking", true));
  Route(items, "TestTimeLimit", withUnit("EDTestTimeLimit", TMsg::Minute));
  Route(items, "Description", [description](TQVDataItem& item) {
    SetTextIfChanged(description, Text(item.GetAllValuesAsText()));
  });
  Route(items, "DelayTimeDX", withUnit("EDDelayTimeDX", TMsg::Second));
  Route(items, "TimeDX", withUnit("EDTimeDX", TMsg::Second));
  Route(items, "DXProductionLimit", withUnit("EDDXProductionLimit", TMsg::Kw));
  Route(items, "Day", part(FDay, [this] { ShowDate(); }));
  Route(items, "Month", part(FMonth, [this] { ShowDate(); }));
  Route(items, "Year", part(FYear, [this] { ShowDate(); }));
  Route(items, "Hour", part(FHour, [this] { ShowTime(); }));
  Route(items, "Min", part(FMin, [this] { ShowTime(); }));
  Route(items, "Sec", part(FSec, [this] { ShowTime(); }));
  Route(items, "DayOfWeek", [dayOfWeek](TQVDataItem& item) {
    SetTextIfChanged(dayOfWeek, Text(DayName(item.GetValueAsInt())));
  });
  Route(items, "DXResetType", combo("CoBDXResetType"));
  Route(items, "DXResetHour", part(FResetHour, redrawReset));
  Route(items, "DXResetMin", part(FResetMin, redrawReset));
  Route(items, "SunriseHour", part(FSunriseHour, redrawSunrise));
  Route(items, "SunriseMin", part(FSunriseMin, redrawSunrise));
  Route(items, "Latitude", withUnit("EDLatitude", TMsg::Deg));
  Route(items, "Longitude", withUnit("EDLongitude", TMsg::Deg));
  Route(items, "UseDST", check("CBUseDST", false));
  Route(items, "TimeZone", combo("CoBTimeZone"));
  Route(items, "TimeSync", check("CBTimeSync", false));
  Route(items, "SerialNumber", [serial](TQVDataItem& item) {
    SetTextIfChanged(serial, Text(SerialNumberText(item.GetValueAsText())));
  });
  // DKVersion draws nothing. Its value is cast to 32 unsigned bits and passed on only when the
  // window set that event.
  Route(items, "DKVersion", [this](TQVDataItem& item) {
    if (FEvents.InterfaceVersion) {
      FEvents.InterfaceVersion(static_cast<std::uint32_t>(item.GetValueAsInt()));
    }
  });
  Route(items, "FWVersionString", [this, fwType, fwVersion](TQVDataItem& item) {
    // A text under four characters gives nullopt, and the two fields keep their old contents. The
    // event below then receives a default TFirmwareVersion whose flags are all false.
    const auto shown = TLegacy::FirmwareVersion(item.GetAllValuesAsText());
    if (shown) {
      SetTextIfChanged(fwType, Text(shown->Type));
      SetTextIfChanged(fwVersion, Text(shown->Version));
    }
    // Also a text without a verdict: the window decides what it means.
    if (FEvents.FirmwareVersion) FEvents.FirmwareVersion(shown.value_or(TFirmwareVersion{}));
  });
  Route(items, "ErrorWeavio", light("IMErrExt"));

  // All error-log dates and codes share this one closure, which ignores its item, so the window
  // learns only that the log changed.
  const auto errorLog = [this](TQVDataItem&) {
    if (FEvents.ErrorLogChanged) FEvents.ErrorLogChanged();
  };
  // Entries whose items were not defined are left out, so this vector can hold fewer than 2 *
  // kErrorLogEntries routes.
  for (int i = 0; i < kErrorLogEntries; ++i) {
    if (items.ErrorLogDates[i] != nullptr) {
      FLogAndInputCheck.push_back({items.ErrorLogDates[i], errorLog});
    }
    if (items.ErrorLogCodes[i] != nullptr) {
      FLogAndInputCheck.push_back({items.ErrorLogCodes[i], errorLog});
    }
  }
  for (int i = 0; i < kInputCheckInputs; ++i) {
    if (items.InputCheck[i] == nullptr) continue;
    // i is captured by value, so each closure reports its own input index, 0 to kInputCheckInputs
    // - 1.
    FLogAndInputCheck.push_back({items.InputCheck[i], [this, i](TQVDataItem&) {
                                   if (FEvents.InputCheckChanged) FEvents.InputCheckChanged(i);
                                 }});
  }
  // Unlike the other controls, the statistics combos are looked up as children of PNStatSettings.
  // A missing combo throws shared::Error with its name.
  QWidget* statSettings = Control<QWidget>(form, "PNStatSettings");
  constexpr const char* kKindCombos[kStatKinds] = {"CoBStatCons%dL%d", "CoBStatSurplus%dL%d",
                                                   "CoBStatProd%dL%d"};
  for (int phase = 0; phase < kStatPhases; ++phase) {
    for (int kind = 0; kind < kStatKinds; ++kind) {
      // The index is phase * kStatKinds + kind; for example, phase 2, kind 1 gives slot 7.
      TQVDataItem* item = items.StatConfig[phase * kStatKinds + kind];
      if (item == nullptr) continue;
      // The first number is always 0. For example, phase 1, kind 2 formats "CoBStatProd%dL%d" with
      // 0 and 2.
      const QString name = Text(shared::PascalFormat(kKindCombos[kind], 0, phase + 1));
      auto* box = statSettings->findChild<QComboBox*>(name);
      if (box == nullptr) throw shared::Error("The control " + name.toStdString() + " is missing");
      Keep(box);
      FStatAssignment.push_back({item, [box](TQVDataItem& item) {
                                   // The item's value is used as the combo index as it stands.
                                   box->setCurrentIndex(static_cast<int>(item.GetValueAsInt()));
                                 }});
    }
  }
}

bool TMainItemDisplay::Show(const void* handle) { return ShowFrom(FRoutes, handle); }

bool TMainItemDisplay::ShowLogOrInputCheck(const void* handle) {
  return ShowFrom(FLogAndInputCheck, handle);
}

bool TMainItemDisplay::ShowStatAssignment(const void* handle) {
  return ShowFrom(FStatAssignment, handle);
}

// Linear scan in which the first route whose item handle matches wins. A handle found in no route
// returns false, so the caller can try the next group.
bool TMainItemDisplay::ShowFrom(std::vector<TRoute>& routes, const void* handle) {
  for (TRoute& route : routes) {
    if (route.Item->Handle() == handle) {
      route.Display(*route.Item);
      return true;
    }
  }
  return false;
}

void TMainItemDisplay::ShowDate() {
  // The starting zeros make an invalid QDate, so nothing is shown until day, month and year have
  // all arrived. An impossible date such as 31 February also stays hidden.
  const QDate date(FYear, FMonth, FDay);
  if (!date.isValid()) return;
  SetTextIfChanged(FDateReg, QLocale().toString(date, QLocale::ShortFormat));
}

void TMainItemDisplay::ShowTime() {
  // The check keeps QTime from being built from the -1 start values or from out-of-range device
  // values. The format is fixed, not taken from the locale.
  if (FHour < 0 || FHour > 23 || FMin < 0 || FMin > 59 || FSec < 0 || FSec > 59) return;
  const QTime time(FHour, FMin, FSec);
  SetTextIfChanged(FTimeReg, QLocale().toString(time, QStringLiteral("HH:mm:ss")));
}

}  // namespace surpio::desk
