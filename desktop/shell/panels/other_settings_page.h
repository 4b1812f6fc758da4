#pragma once
// TSOtherSettings: the device's regulation, Duomix, clock and location
// settings, the program's own settings and the statistics assignment. The
// network, log-in and cooling sections stay hidden on this device.

#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace surpio::desk {

class TMainActions;
class TsPanel;

class TOtherSettingsPage : public QWidget {
  Q_OBJECT

 public:
  // Items of CoBTimeZone: UTC-12:00 to UTC+14:00, one an hour.
  static constexpr int kTimeZoneCount = 27;

  TOtherSettingsPage(QWidget* parent, TMainActions& actions);

  // CoBLanguage: the languages' captions in the message table's language,
  // the selection kept.
  void FillLanguageCombo();
  // The selected language's name; "english" when none is selected.
  [[nodiscard]] std::string LanguageName() const;
  // Selects the language of that name; an empty name selects the first, an
  // unknown one leaves the selection.
  void SelectLanguage(const std::string& name);

  QComboBox* CoBRegMode;
  QLineEdit* EDPowerOffset;
  QComboBox* CoBPWMFreq;
  QLineEdit* EDTestTimeLimit;
  QLineEdit* EDDelayTimeDX;
  QLineEdit* EDDXProductionLimit;
  QComboBox* CoBDXResetType;
  QLineEdit* EDDXResetTime;
  QComboBox* CoBTimeZone;
  QLineEdit* EDLatitude;
  QLineEdit* EDLongitude;
  QComboBox* CoBLanguage;
  QComboBox* CoBDefaultTab;
  QComboBox* CoBDefaultStatTab;
  QCheckBox* CBReset;
  TsPanel* PNStatSettings;
};

}  // namespace surpio::desk
