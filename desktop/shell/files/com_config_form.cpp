/*
 * Builds the serial port dialog and keeps its controls in step with one TComPortConfig. Each
 * public change (loading text, refreshing or adding ports) first saves the current choice into the
 * config with StoreControls, lets the config act, then redraws the controls with ShowConfig, so a
 * choice is not lost when the list is rebuilt. Combo items carry the port path as item data, which
 * is what StoreControls reads back; the shown text of a missing port differs from it.
 */
#include "desktop/shell/files/com_config_form.h"

#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/xml_loc.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/widgets/control_helpers.h"
#include "shared/base/error.h"

namespace surpio::desk {

namespace {

// Set as ForegroundRole only on the missing entry; MarkMissingChoice recognises that entry by this
// data.
const QColor kMissingColour(176, 0, 0);

QString Q(const std::string& text) { return QString::fromStdString(text); }

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QGroupBox* NamedGroup(QWidget* parent, const char* name, const QString& caption) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

}  // namespace

TComConfigForm::TComConfigForm(QWidget* owner, TComPortConfig::TFolderLister lister)
    : QDialog(owner), FConfig(std::move(lister)) {
  setObjectName(QStringLiteral("ComConfigForm"));
  setWindowTitle(QStringLiteral("USB/COM driver configuration"));
  setModal(true);

  GBSettings = NamedGroup(this, "GBSettings", QStringLiteral("Port settings"));
  LBPort = NamedLabel(GBSettings, "LBPort", QStringLiteral("Port:"));
  CoBPort = NewCombo(GBSettings, "CoBPort");
  CoBPort->setEditable(false);
  CoBPort->setMinimumWidth(Scaled(this, 220));
  CoBPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* portRow = new QGridLayout(GBSettings);
  portRow->addWidget(LBPort, 0, 0);
  portRow->addWidget(CoBPort, 0, 1);
  portRow->setColumnStretch(1, 1);

  GBTimeouts = NamedGroup(this, "GBTimeouts", QStringLiteral("Timeouts:"));
  LBReadTimeout = NamedLabel(GBTimeouts, "LBReadTimeout", QStringLiteral("Default read timeout:"));
  EDReadTimeout = new QSpinBox(GBTimeouts);
  EDReadTimeout->setObjectName(QStringLiteral("EDReadTimeout"));
  EDReadTimeout->setRange(TComPortConfig::kReadTimeoutMin, TComPortConfig::kReadTimeoutMax);
  EDReadTimeout->setSingleStep(TComPortConfig::kReadTimeoutStep);
  EDReadTimeout->setSuffix(QStringLiteral(" [ms]"));
  EDReadTimeout->setAlignment(Qt::AlignRight);
  LBReadTimeout->setBuddy(EDReadTimeout);
  auto* timeoutRow = new QGridLayout(GBTimeouts);
  timeoutRow->addWidget(LBReadTimeout, 0, 0);
  timeoutRow->addWidget(EDReadTimeout, 0, 1);
  timeoutRow->setColumnStretch(1, 1);

  BUDefaults = NewButton(this, "BUDefaults", QStringLiteral("Set defaults"));
  BUOK = NewButton(this, "BUOK", QStringLiteral("OK"));
  BUOK->setDefault(true);
  BUCancel = NewButton(this, "BUCancel", QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BUDefaults);
  buttons->addStretch(1);
  buttons->addWidget(BUOK);
  buttons->addWidget(BUCancel);

  auto* column = new QVBoxLayout(this);
  column->addWidget(GBSettings);
  column->addWidget(GBTimeouts);
  column->addLayout(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(BUDefaults, &QPushButton::clicked, this, &TComConfigForm::BUDefaultsClick);
  connect(BUOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BUCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Recolours the closed combo box whenever the selection moves onto or off the missing entry.
  connect(CoBPort, &QComboBox::currentIndexChanged, this, &TComConfigForm::MarkMissingChoice);

  // Set before FillPorts, whose StoreControls reads the spin box back into the config; otherwise
  // the spin box's initial range minimum would replace the default time-out.
  EDReadTimeout->setValue(FConfig.ReadTimeout());
  FillPorts();
  Helpers::FixControlHeights(this);
}

void TComConfigForm::StoreControls() {
  const int index = CoBPort->currentIndex();
  // No selection (index -1) stores an empty port. Otherwise the item data is used, so the missing
  // entry, despite its marker text, stores the bare path.
  FConfig.SetPort(index < 0 ? std::string() : CoBPort->itemData(index).toString().toStdString());
  FConfig.SetReadTimeout(EDReadTimeout->value());
}

void TComConfigForm::ShowConfig() {
  // Blocked so that clearing and refilling do not call MarkMissingChoice at each step; it runs
  // once at the end.
  const QSignalBlocker quiet(CoBPort);
  CoBPort->clear();
  for (const std::string& port : FConfig.Ports()) CoBPort->addItem(Q(port), Q(port));
  if (FConfig.PortMissing()) {
    // Kept so that OK without a choice writes it back; marked, so that the
    // user sees it is not there now.
    const QString port = Q(FConfig.Port());
    CoBPort->addItem(port + QLatin1Char(' ') + FMissingText, port);
    const int last = CoBPort->count() - 1;
    CoBPort->setItemData(last, kMissingColour, Qt::ForegroundRole);
    CoBPort->setItemData(last, FMissingText, Qt::ToolTipRole);
  }
  // An empty port selects nothing. Any other port is either listed or was just appended as the
  // missing entry, so findData finds it.
  CoBPort->setCurrentIndex(FConfig.Port().empty() ? -1 : CoBPort->findData(Q(FConfig.Port())));
  EDReadTimeout->setValue(FConfig.ReadTimeout());
  MarkMissingChoice();
}

void TComConfigForm::MarkMissingChoice() {
  const int index = CoBPort->currentIndex();
  // Only the missing entry has ForegroundRole data. For any other choice, the dialog's own palette
  // colours are put back.
  const bool missing = index >= 0 && CoBPort->itemData(index, Qt::ForegroundRole).isValid();
  QPalette colours = CoBPort->palette();
  const QPalette standard = palette();
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText}) {
    colours.setColor(role, missing ? kMissingColour : standard.color(role));
  }
  CoBPort->setPalette(colours);
}

// Ports are refreshed before the text is loaded, so the text's port is matched against the current
// list; text changes only on OK.
bool TComConfigForm::Execute(std::string& text) {
  FillPorts();
  LoadXml(text);
  if (exec() != QDialog::Accepted) return false;
  text = SaveXml();
  return true;
}

void TComConfigForm::LoadXml(std::string_view text) {
  StoreControls();
  FConfig.LoadXml(text);
  ShowConfig();
}

std::string TComConfigForm::SaveXml() {
  StoreControls();
  return FConfig.SaveXml();
}

void TComConfigForm::FillPorts() {
  StoreControls();
  FConfig.FillPorts();
  ShowConfig();
}

void TComConfigForm::AddPorts(std::string_view pattern) {
  StoreControls();
  FConfig.AddPorts(pattern);
  ShowConfig();
}

void TComConfigForm::BUDefaultsClick() {
  // The choice is not stored first: the defaults replace the user's choice outright.
  FConfig.SetDefaults();
  ShowConfig();
}

void TComConfigForm::Localize(TXmlLoc& document) {
  shared::TXmlNode* section = document.Find("com_driver_localization");
  if (section == nullptr) return;
  {
    const TXmlLocSection inSection(document, section);
    std::string text;
    // A key that is present passes its text to the setter; a missing key leaves the control as it
    // is.
    const auto apply = [&](std::string_view key, auto&& set) {
      if (document.GetText(key, text)) set(Q(text));
    };
    apply("caption", [this](const QString& t) { setWindowTitle(t); });
    apply("portsettings", [this](const QString& t) { GBSettings->setTitle(t); });
    apply("port", [this](const QString& t) { LBPort->setText(t); });
    apply("timeouts", [this](const QString& t) { GBTimeouts->setTitle(t); });
    apply("readtimeout", [this](const QString& t) { LBReadTimeout->setText(t); });
    apply("defaults", [this](const QString& t) { BUDefaults->setText(t); });
    apply("ok", [this](const QString& t) { BUOK->setText(t); });
    apply("cancel", [this](const QString& t) { BUCancel->setText(t); });
    apply("port_missing", [this](const QString& t) { FMissingText = t; });
  }
  // Redrawn so that a new port_missing text reaches the missing entry's label; the choice is
  // stored first, so the redraw keeps it.
  StoreControls();
  ShowConfig();
}

void TComConfigForm::ConfigureDriver(TQVPluginList& drivers, std::int32_t index) {
  try {
    std::string text;
    drivers.SaveConfig(index, text);
    if (!Execute(text)) return;
    // Any result but 1 counts as a refusal. Cancel returns without giving the driver any text.
    if (drivers.LoadConfig(index, text) != 1) {
      throw shared::Error(Message(TMsg::ErrDriverConfigRefused));
    }
  } catch (const std::exception& e) {
    // Every error of the sequence, including a FormatError for a driver text that is no XML, ends
    // in this message box instead of leaving the method.
    ShowMessageBox(parentWidget(), e.what(), TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

void TComConfigForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, as the other start-up windows are.
  const QScreen* screen =
      parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace surpio::desk
