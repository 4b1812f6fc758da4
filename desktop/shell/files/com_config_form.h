#pragma once
// TComConfigForm: the modal dialog in which the user picks the serial port
// and the read time-out of the serial driver plug-in. It edits the driver's
// configuration text through a TComPortConfig; a port that the text names
// but that is not present now stays selectable, marked as missing, so that
// confirming without a choice keeps it. One instance, owned by the main
// window. GUI thread only.

#include <QDialog>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/shell/files/com_port_config.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace surpio::desk {

class TQVPluginList;
class TXmlLoc;

class TComConfigForm : public QDialog {
  Q_OBJECT

 public:
  // lister: where the serial device files are looked for (tests give
  // their own).
  explicit TComConfigForm(QWidget* owner,
                          TComPortConfig::TFolderLister lister = TComPortConfig::ListFolder);

  // Refreshes the port list, loads text and shows the dialog modally. On OK
  // text becomes the newly written configuration and the result is true;
  // on Cancel text stays. Throws shared::FormatError, before showing
  // anything, for a text that is no XML.
  bool Execute(std::string& text);
  // The controls from a configuration text (TComPortConfig::LoadXml).
  void LoadXml(std::string_view text);
  // The configuration text from the controls.
  [[nodiscard]] std::string SaveXml();
  void FillPorts();
  void AddPorts(std::string_view pattern);
  // The driver's texts of the language document's "com_driver_localization"
  // section, when the current section has one; the current section is the
  // same afterwards. Missing keys keep their texts.
  void Localize(TXmlLoc& document);
  // No port selected, the default read time-out.
  void BUDefaultsClick();

  // The serial driver's configuration edited: the driver's current text,
  // the dialog, and on OK the edited text back to the driver. A failure or
  // a refused text is shown in a message box over the owner.
  void ConfigureDriver(TQVPluginList& drivers, std::int32_t index);

  QGroupBox* GBSettings;
  QLabel* LBPort;
  QComboBox* CoBPort;
  QGroupBox* GBTimeouts;
  QLabel* LBReadTimeout;
  QSpinBox* EDReadTimeout;
  QPushButton* BUDefaults;
  QPushButton* BUOK;
  QPushButton* BUCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The user's choice into FConfig, and FConfig's state into the controls.
  void StoreControls();
  void ShowConfig();
  void MarkMissingChoice();

  TComPortConfig FConfig;
  // Follows a missing entry in the port list (language key "port_missing").
  QString FMissingText = QStringLiteral("(missing)");
};

}  // namespace surpio::desk
