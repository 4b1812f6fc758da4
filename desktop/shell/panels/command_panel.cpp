/*
 * Builds the main window's command column from top to bottom: the driver combo, three groups of
 * action buttons split by small gaps, the configuration name edit, and Exit pushed to the bottom
 * by a stretch.
 */
#include "desktop/shell/panels/command_panel.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/device/main_actions.h"

namespace surpio::desk {

TCommandPanel::TCommandPanel(QWidget* parent, TMainActions& actions) : QWidget(parent) {
  setObjectName(QStringLiteral("PNCommands"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Widgets inside a group sit 4 scaled units apart; gap() adds 6 more between groups.
  column->setSpacing(Scaled(this, 4));

  column->addWidget(NewLabel(this, "LBConnect", QStringLiteral("Connect through:")));
  CoBConnect = NewCombo(this, "CoBConnect");
  column->addWidget(CoBConnect);

  // Each action button starts without a caption and is bound to its action; all share a scaled
  // minimum width of 150.
  const auto button = [&](const char* name, QAction* action) {
    QPushButton* shown = NewButton(this, name, QString());
    shown->setMinimumWidth(Scaled(this, 150));
    BindButton(shown, action);
    column->addWidget(shown);
    return shown;
  };
  const auto gap = [&] { column->addSpacing(Scaled(this, 6)); };
  button("BUConnect", actions.ACConnect);
  button("BUDisconnect", actions.ACDisconnect);
  button("BUConfig", actions.ACConfig);
  gap();
  button("BURead", actions.ACRead);
  button("BUWrite", actions.ACWrite);
  gap();
  button("BULoad", actions.ACOpen);
  button("BUSave", actions.ACSave);
  button("BUSetDefaults", actions.ACSetDefaults);
  gap();
  column->addWidget(NewLabel(this, "LBDesc", QStringLiteral("Configuration name:")));
  EDDesc = NewEdit(this, "EDDesc");
  EDDesc->setToolTip(QStringLiteral("A name for this configuration, up to 16 characters"));
  column->addWidget(EDDesc);
  // The stretch takes any spare height, keeping BUClose at the bottom of the column.
  column->addStretch();
  BUClose = NewButton(this, "BUClose", QStringLiteral("Exit..."));
  BUClose->setToolTip(QStringLiteral("Close the program"));
  column->addWidget(BUClose);
}

}  // namespace surpio::desk
