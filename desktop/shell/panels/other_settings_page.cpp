/*
 * Builds the other-settings tab as three columns in a TColumnFlow, each a stack of titled, framed
 * sections. AddSection makes each section, and the helpers Field, Choice, Check and Wide add rows
 * to that section's two-column grid. Only the controls the rest of the program reads are kept as
 * members; the others exist only under their object names. The language methods tie CoBLanguage to
 * the shared list from Helpers::Languages(): FillLanguageCombo writes that list's captions into
 * the combo, and LanguageName and SelectLanguage map between a combo index and a language name.
 */
#include "desktop/shell/panels/other_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "desktop/binding/languages.h"
#include "desktop/shell/controls/column_flow.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/items/default_values.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// A section: its title and the framed panel below it, with a two-column grid.
struct TSection {
  TsPanel* Panel;
  QGridLayout* Grid;
};

// Adds, in order, the title, the framed panel and a scaled 6-pixel gap to the column. Column 1 of
// the grid gets stretch 1, so the input side takes the panel's spare width and the labels in
// column 0 keep their natural size.
TSection AddSection(QVBoxLayout* column, QWidget* parent, const char* titleName,
                    const QString& title, const char* panelName) {
  column->addWidget(NewTitle(parent, titleName, title));
  TsPanel* panel = NewPanel(parent, panelName);
  QGridLayout* grid = FramedGrid(panel);
  grid->setColumnStretch(1, 1);
  column->addWidget(panel);
  column->addSpacing(Scaled(parent, 6));
  return {panel, grid};
}

// Adds a labelled line edit on a new grid row with a minimum width of 100 scaled pixels. The hint
// becomes its tooltip; by default the hint is empty, which leaves no tooltip.
QLineEdit* Field(TSection& section, const char* label, const QString& caption, const char* edit,
                 const QString& hint = {}) {
  QLineEdit* field = NewEdit(section.Panel, edit);
  field->setMinimumWidth(Scaled(section.Panel, 100));
  field->setToolTip(hint);
  AddRow(section.Grid, NewLabel(section.Panel, label, caption), field);
  return field;
}

QComboBox* Choice(TSection& section, const char* label, const QString& caption, const char* combo,
                  const QStringList& items) {
  QComboBox* box = NewCombo(section.Panel, combo);
  box->addItems(items);
  // An empty item list gets index -1, so the box shows nothing; otherwise the first item is
  // selected.
  box->setCurrentIndex(items.isEmpty() ? -1 : 0);
  AddRow(section.Grid, NewLabel(section.Panel, label, caption), box);
  return box;
}

QCheckBox* Check(TSection& section, const char* name, const QString& caption) {
  QCheckBox* box = NewCheck(section.Panel, name, caption);
  // In an empty grid the check box goes in row 0; otherwise it goes in row rowCount(), below every
  // row so far. In both cases it spans both columns, so long captions are not squeezed into the
  // label column.
  section.Grid->addWidget(box, section.Grid->count() == 0 ? 0 : section.Grid->rowCount(), 0, 1, 2);
  return box;
}

void Wide(TSection& section, QWidget* widget) {
  // Uses the same row choice as Check, so a widget placed with Wide also takes a full-width row of
  // its own.
  section.Grid->addWidget(widget, section.Grid->count() == 0 ? 0 : section.Grid->rowCount(), 0, 1,
                          2);
}

QStringList TimeZones() {
  QStringList zones;
  // Makes 27 items, from -12 to +14 hours. The sign is written on its own and the absolute hour is
  // padded to two digits: -5 gives "UTC-05:00", 0 gives "UTC+00:00" and 14 gives "UTC+14:00". An
  // item's index is hours + 12, so UTC+00:00 is index 12.
  for (int hours = -12; hours <= 14; ++hours) {
    zones << QString::fromStdString(
        shared::PascalFormat("UTC%s%.2d:00", hours < 0 ? "-" : "+", hours < 0 ? -hours : hours));
  }
  return zones;
}

}  // namespace

TOtherSettingsPage::TOtherSettingsPage(QWidget* parent, TMainActions& actions) : QWidget(parent) {
  setObjectName(QStringLiteral("TSOtherSettings"));
  // Three columns side by side; on a narrow tab the last ones go below.
  auto* columns = new TColumnFlow(this);
  columns->setContentsMargins(Scaled(this, 8), Scaled(this, 8), Scaled(this, 8), Scaled(this, 8));
  columns->setSpacing(Scaled(this, 12));
  auto* left = new QVBoxLayout();
  auto* middle = new QVBoxLayout();
  auto* right = new QVBoxLayout();
  columns->AddColumn(left);
  columns->AddColumn(middle);
  columns->AddColumn(right);

  // ---- Regulation ----
  TSection control =
      AddSection(left, this, "LBCtrlSettings", QStringLiteral("Regulation"), "PNCtrlSettings");
  CoBRegMode =
      Choice(control, "LBRegMode", QStringLiteral("Control mode:"), "CoBRegMode",
             {QStringLiteral("each phase separately"), QStringLiteral("sum of all phases")});
  EDPowerOffset = Field(control, "LBPowerOffset", QStringLiteral("Power offset:"), "EDPowerOffset",
                        QStringLiteral("-80.00 to 10.00 kW"));
  CoBPWMFreq = Choice(control, "LBPWMFreq", QStringLiteral("PWM frequency:"), "CoBPWMFreq",
                      {QStringLiteral("1 kHz"), QStringLiteral("2 kHz"), QStringLiteral("5 kHz"),
                       QStringLiteral("10 kHz")});
  QLineEdit* dcSource =
      Field(control, "LBDCSource", QStringLiteral("DC source voltage:"), "EDDCSource");
  // The DC source voltage is only shown: it cannot be edited, and the focus chain skips it.
  dcSource->setReadOnly(true);
  dcSource->setFocusPolicy(Qt::NoFocus);
  auto* ratio = new QHBoxLayout();
  ratio->addWidget(NewEdit(control.Panel, "EDVMul"));
  ratio->addWidget(NewLabel(control.Panel, "LBVRatioColon", QStringLiteral(":")));
  ratio->addWidget(NewEdit(control.Panel, "EDVDiv"));
  // The row is read before anything is added, so the label and the two-edit ratio layout share one
  // new row.
  const int ratioRow = control.Grid->rowCount();
  control.Grid->addWidget(
      NewLabel(control.Panel, "LBVCalib", QStringLiteral("Voltage calibration:")), ratioRow, 0);
  control.Grid->addLayout(ratio, ratioRow, 1);
  // These check boxes are not kept as members and can be found only by their object names.
  Check(control, "CBUseRelayControl", QStringLiteral("Optimize relay switching"));
  Check(control, "CBTestBlocking", QStringLiteral("Output test blocks the regulation"));
  EDTestTimeLimit = Field(control, "LBTestTimeLimit", QStringLiteral("Test time limit:"),
                          "EDTestTimeLimit", QStringLiteral("0 to 1440 min"));

  // ---- Duomix ----
  TSection duomix =
      AddSection(left, this, "LBDXSettings", QStringLiteral("Duomix"), "PNDXSettings");
  EDDelayTimeDX = Field(duomix, "LBDelayTimeDX", QStringLiteral("Delay time:"), "EDDelayTimeDX",
                        QStringLiteral("60 to 10800 s"));
  QLineEdit* timeDX = Field(duomix, "LBTimeDX", QStringLiteral("Production time:"), "EDTimeDX");
  timeDX->setReadOnly(true);
  timeDX->setFocusPolicy(Qt::NoFocus);
  EDDXProductionLimit = Field(duomix, "LBDXProductionLimit", QStringLiteral("Production limit:"),
                              "EDDXProductionLimit", QStringLiteral("0.01 to 5.00 kW"));
  CoBDXResetType = Choice(duomix, "LBDXResetType", QStringLiteral("Reset:"), "CoBDXResetType",
                          {QStringLiteral("at sunrise"), QStringLiteral("at a fixed time")});
  EDDXResetTime = Field(duomix, "LBDXResetTime", QStringLiteral("Reset time:"), "EDDXResetTime",
                        QStringLiteral("h:mm"));
  left->addStretch();

  // ---- Date and time ----
  TSection time =
      AddSection(middle, this, "LBTimeSettings", QStringLiteral("Date and time"), "PNTimeSettings");
  Check(time, "CBTimeSync", QStringLiteral("Set the device clock from the PC when writing"));
  Check(time, "CBNtpAutoSync", QStringLiteral("Synchronize with a time server"));
  Check(time, "CBUseDST", QStringLiteral("Daylight saving time"));
  CoBTimeZone =
      Choice(time, "LBTimeZone", QStringLiteral("Time zone:"), "CoBTimeZone", TimeZones());
  // Replaces the index 0 that Choice set with the default zone, which is an index into the 27
  // items from TimeZones.
  CoBTimeZone->setCurrentIndex(kDefaultTimeZone);
  auto* serverIp = new QHBoxLayout();
  // Makes four edits named EDNtpIP1 to EDNtpIP4, one for each part of the server address, each
  // limited to three characters.
  for (int i = 1; i <= 4; ++i) {
    const QByteArray name = "EDNtpIP" + QByteArray::number(i);
    QLineEdit* part = NewEdit(time.Panel, name.constData());
    part->setMaxLength(3);
    serverIp->addWidget(part);
  }
  const int ipRow = time.Grid->rowCount();
  time.Grid->addWidget(NewLabel(time.Panel, "LBNtpIP", QStringLiteral("Time server IP:")), ipRow,
                       0);
  time.Grid->addLayout(serverIp, ipRow, 1);
  // The time-server combo starts with no items and no selection.
  Choice(time, "LBNtpHost", QStringLiteral("Time server:"), "CoBNtpHost", {});
  Wide(time, NewButton(time.Panel, "BUNtpTest", QStringLiteral("Test time server")));
  QPushButton* sync = NewButton(time.Panel, "BUTimeSync", QString());
  // The sync button has no caption of its own and is bound to ACTimeSync, the same way the
  // firmware button is bound below.
  BindButton(sync, actions.ACTimeSync);
  Wide(time, sync);

  // ---- Location ----
  TSection place = AddSection(middle, this, "LBCoords", QStringLiteral("Location"), "PNCoords");
  EDLatitude = Field(place, "LBLatitude", QStringLiteral("Latitude:"), "EDLatitude",
                     QStringLiteral("-80 to 80 \u00B0"));
  EDLongitude = Field(place, "LBLongitude", QStringLiteral("Longitude:"), "EDLongitude",
                      QStringLiteral("-180 to 180 \u00B0"));

  // ---- Statistics assignment ----
  TSection stats = AddSection(middle, this, "LBStatSettings",
                              QStringLiteral("Statistics assignment"), "PNStatSettings");
  PNStatSettings = stats.Panel;
  // The Label and Combo templates hold a %d for the phase number. For example, phase 2 with kind 1
  // gives "LBStatSurplusL2" and "CoBStatSurplus0L2".
  const struct {
    const char* Label;
    const char* Caption;
    const char* Combo;
  } kKinds[] = {{"LBStatConsL%d", "Consumption:", "CoBStatCons0L%d"},
                {"LBStatSurplusL%d", "Surplus:", "CoBStatSurplus0L%d"},
                {"LBStatProdL%d", "Produced:", "CoBStatProd0L%d"}};
  // This grid holds three label and combo pairs per row across six columns, so the stretch that
  // AddSection put on column 1 is removed here.
  stats.Grid->setColumnStretch(1, 0);
  for (int phase = 1; phase <= 3; ++phase) {
    // Each phase takes two rows, a title row and a row of combos below it, so phase 3 uses rows 4
    // and 5.
    const int row = (phase - 1) * 2;
    const std::string caption = shared::PascalFormat("LBStatCaptionL%d", phase);
    stats.Grid->addWidget(
        NewTitle(stats.Panel, caption.c_str(),
                 QString::fromStdString(shared::PascalFormat("Phase L%d", phase))),
        row, 0, 1, 6);
    for (int kind = 0; kind < 3; ++kind) {
      const std::string label = shared::PascalFormat(kKinds[kind].Label, phase);
      const std::string combo = shared::PascalFormat(kKinds[kind].Combo, phase);
      // Kind k puts its label in column 2k and its combo in column 2k+1, so "Produced:" sits in
      // columns 4 and 5.
      stats.Grid->addWidget(
          NewLabel(stats.Panel, label.c_str(), QString::fromLatin1(kKinds[kind].Caption)), row + 1,
          kind * 2);
      // No items are added to these combos here.
      QComboBox* box = NewCombo(stats.Panel, combo.c_str());
      box->setMinimumWidth(Scaled(this, 96));
      stats.Grid->addWidget(box, row + 1, kind * 2 + 1);
    }
  }
  middle->addStretch();

  // ---- The program ----
  TSection program =
      AddSection(right, this, "LBSWSettings", QStringLiteral("Program settings"), "PNSWSettings");
  // The combo starts empty; FillLanguageCombo adds its items.
  CoBLanguage = Choice(program, "LBLanguage", QStringLiteral("Language:"), "CoBLanguage", {});
  TsLabel* note = NewLabel(program.Panel, "LBLangNote",
                           QStringLiteral("A new language takes effect at the next start."));
  note->setWordWrap(true);
  Wide(program, note);
  CoBDefaultTab =
      Choice(program, "LBDefaultTab", QStringLiteral("Page at start:"), "CoBDefaultTab", {});
  CoBDefaultStatTab = Choice(program, "LBDefaultStatTab",
                             QStringLiteral("Statistics page at start:"), "CoBDefaultStatTab", {});
  CBReset = Check(program, "CBReset", QStringLiteral("Reset the device after writing"));
  QPushButton* firmware = NewButton(program.Panel, "BUFWUpdate", QString());
  BindButton(firmware, actions.ACFWUpdate);
  Wide(program, firmware);
  Wide(program, NewButton(program.Panel, "BUCSRV", QStringLiteral("Web client exchange")));
  Check(program, "CBDiagProtocolEnabled", QStringLiteral("Diagnostics protocol"));
  Wide(program,
       NewButton(program.Panel, "BUDiagTerminalSendInfo", QStringLiteral("Send diagnostics")));

  // ---- Sections of other device models ----
  TSection network =
      AddSection(right, this, "LBNetworkSettings", QStringLiteral("Network"), "PNNetworkSettings");
  // These network rows are only full-width labels; apart from the DHCP combo, the section has no
  // input fields.
  for (auto [name, caption] :
       {std::pair{"LBIPAddress", "IP address:"}, std::pair{"LBMask", "Subnet mask:"},
        std::pair{"LBDefaultRouter", "Default router:"}, std::pair{"LBDNSserver", "DNS server:"},
        std::pair{"LBMACAddress", "MAC address:"}, std::pair{"LBUDPPort", "UDP port:"},
        std::pair{"LBHTTPPort", "HTTP port:"}}) {
    Wide(network, NewLabel(network.Panel, name, QString::fromLatin1(caption)));
  }
  Choice(network, "LBDHCPmode", QStringLiteral("DHCP:"), "CoBDHCPmode",
         {QStringLiteral("none"), QStringLiteral("DNS only"), QStringLiteral("all")});
  Wide(network,
       NewLabel(network.Panel, "LBNetworkNote", QStringLiteral("Takes effect after a reset.")));

  TSection login =
      AddSection(right, this, "LBAuthSettings", QStringLiteral("Authentication"), "PNAuthSettings");
  Check(login, "CBAdvancedSecurity", QStringLiteral("Advanced HTTP security"));
  Field(login, "LBUserName", QStringLiteral("New user name:"), "EDUsername");
  // The password edit shows mask characters instead of the typed text.
  Field(login, "LBPassword", QStringLiteral("New password:"), "EDPassword")
      ->setEchoMode(QLineEdit::Password);

  TSection cooling =
      AddSection(right, this, "LBCoolingSettings", QStringLiteral("Cooling"), "PNCooling");
  Wide(cooling, NewLabel(cooling.Panel, "LBMaxTemp", QStringLiteral("Maximum temperature:")));
  Wide(cooling, NewLabel(cooling.Panel, "LBFanTemp", QStringLiteral("Fan temperature:")));
  Check(cooling, "CBStandbyCooling", QStringLiteral("Cool in standby"));
  right->addStretch();
}

void TOtherSettingsPage::FillLanguageCombo() {
  // kNames is matched by position with the entries of Helpers::Languages(): entry i gets message
  // kNames[i] as its caption. The captions are written into that shared list, not only into the
  // combo.
  constexpr std::array<TMsg, 6> kNames = {TMsg::OseLangEn, TMsg::OseLangCz, TMsg::OseLangDe,
                                          TMsg::OseLangPl, TMsg::OseLangUa, TMsg::OseLangOther};
  QComboBox* combo = CoBLanguage;
  // The index is saved before clear(), because clearing the combo sets its index back to -1.
  const int selected = combo->currentIndex();
  TLanguages& languages = Helpers::Languages();
  for (std::size_t i = 0; i < languages.size(); ++i) languages[i].Caption = Message(kNames[i]);
  combo->clear();
  for (const TLanguage& language : languages)
    combo->addItem(QString::fromStdString(language.Caption));
  // The saved index is restored if it is still below the item count. Saving 2 with six languages
  // gives 2 again, and a saved -1 leaves nothing selected.
  combo->setCurrentIndex(selected < combo->count() ? selected : -1);
}

std::string TOtherSettingsPage::LanguageName() const {
  const int index = CoBLanguage->currentIndex();
  const TLanguages& languages = Helpers::Languages();
  // Any out-of-range index, including -1 for no selection, gives "english".
  if (index < 0 || index >= static_cast<int>(languages.size())) return "english";
  return std::string(languages[static_cast<std::size_t>(index)].Name);
}

void TOtherSettingsPage::SelectLanguage(const std::string& name) {
  if (name.empty()) {
    // An empty name selects the first entry.
    CoBLanguage->setCurrentIndex(0);
    return;
  }
  const std::int32_t index = Helpers::LanguageIndexByName(name);
  // A negative index from LanguageIndexByName means the name was not found, and the current
  // selection stays as it is.
  if (index >= 0) CoBLanguage->setCurrentIndex(index);
}

}  // namespace surpio::desk
