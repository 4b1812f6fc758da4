/*
 * Builds the main window's fixed set of QActions and later switches them on or off from one
 * TActionEnabling record. Each action's object name matches its member's name. The actions are
 * children of this object, which is itself a child of the window, so the window's destruction
 * frees them all. The window also holds each action, so that its shortcut fires while the window
 * is active.
 */
#include "desktop/shell/device/main_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "desktop/shell/device/action_rules.h"

namespace surpio::desk {

namespace {

// Makes one action owned by list, with its object name, tooltip and shortcut; the default empty
// QKeySequence leaves it without a shortcut.
QAction* NewAction(TMainActions* list, QWidget* window, const char* name, const QString& caption,
                   const QString& hint, const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, list);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(hint);
  action->setShortcut(shortcut);
  // A QAction's shortcut only acts while the action is added to a visible widget; adding it to the
  // window lets F9, Ctrl+O and the others work without a menu.
  window->addAction(action);
  return action;
}

}  // namespace

// Parented to the window, so it and its actions live exactly as long as the window does.
TMainActions::TMainActions(QWidget* window) : QObject(window) {
  setObjectName(QStringLiteral("ALMain"));
  ACConnect = NewAction(this, window, "ACConnect", QStringLiteral("Connect"),
                        QStringLiteral("Connect to the device (F9)"), QKeySequence(Qt::Key_F9));
  ACDisconnect = NewAction(this, window, "ACDisconnect", QStringLiteral("Disconnect"),
                           QStringLiteral("Close the connection to the device (F10)"),
                           QKeySequence(Qt::Key_F10));
  ACConfig = NewAction(this, window, "ACConfig", QStringLiteral("Configure connection..."),
                       QStringLiteral("Choose the serial port and its time-out"));
  ACRead = NewAction(this, window, "ACRead", QStringLiteral("Read"), QStringLiteral("Read the configuration from the device"));
  ACWrite = NewAction(this, window, "ACWrite", QStringLiteral("Write"),
                      QStringLiteral("Write the configuration into the device"));
  ACOpen = NewAction(this, window, "ACOpen", QStringLiteral("Open..."), QStringLiteral("Open a configuration file (Ctrl+O)"),
                     QKeySequence(Qt::CTRL | Qt::Key_O));
  ACSave = NewAction(this, window, "ACSave", QStringLiteral("Save..."), QStringLiteral("Save the configuration to a file (Ctrl+S)"),
                     QKeySequence(Qt::CTRL | Qt::Key_S));
  ACSetDefaults = NewAction(this, window, "ACSetDefaults", QStringLiteral("Reset to defaults..."),
                            QStringLiteral("Set every setting back to its default"));
  ACTimeSync = NewAction(this, window, "ACTimeSync", QStringLiteral("Synchronize time now!"),
                         QStringLiteral("Set the device clock to the PC clock"));
  ACFWUpdate = NewAction(this, window, "ACFWUpdate", QStringLiteral("Update firmware..."),
                         QStringLiteral("Download a firmware package into the device"));
  ACClearErrorLog = NewAction(this, window, "ACClearErrorLog", QStringLiteral("Clear error list"),
                              QStringLiteral("Empty the device's error list"));
  ACDQSearch = NewAction(this, window, "ACDQSearch", QStringLiteral("Search sensors"),
                         QStringLiteral("Search for digital temperature sensors"));
}

// Copies each flag of on to its action. ACDQSearch is not touched here and keeps whatever enabled
// state it has.
void TMainActions::Enable(const TActionEnabling& on) {
  ACConnect->setEnabled(on.Connect);
  ACDisconnect->setEnabled(on.Disconnect);
  ACConfig->setEnabled(on.Config);
  ACRead->setEnabled(on.Read);
  ACWrite->setEnabled(on.Write);
  ACOpen->setEnabled(on.Open);
  ACSave->setEnabled(on.Save);
  ACSetDefaults->setEnabled(on.SetDefaults);
  ACTimeSync->setEnabled(on.TimeSync);
  ACFWUpdate->setEnabled(on.FWUpdate);
  ACClearErrorLog->setEnabled(on.ClearErrorLog);
}

}  // namespace surpio::desk
