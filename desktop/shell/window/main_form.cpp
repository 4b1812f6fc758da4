/*
 * The program's main window. Construction builds the controls, loads the runtime library and
 * creates the runtime project with its four plug-ins and main item list. The first idle run then
 * checks the plug-ins, builds the page frames, sizes the window and shows it. From then on a 10 ms
 * timer drives the runtime's periodic work and the connection display, while each idle moment runs
 * the periodic step and recomputes the enabled actions. Runtime events come in through handlers
 * that route item values, pass command results to the gateway and write the log. Destruction
 * silences every runtime event but errors and frees everything in reverse order.
 */
#include "desktop/shell/window/main_form.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <array>
#include <exception>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/program_texts.h"
#include "desktop/binding/qv_com_profile.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/qv_target_system.h"
#include "desktop/binding/runtime_library.h"
#include "desktop/pages/page_frames.h"
#include "desktop/pages/page_item_map.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/device/action_rules.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/files/config_file.h"
#include "desktop/shell/files/firmware_update.h"
#include "desktop/shell/files/text_exports.h"
#include "desktop/shell/forms/exit_question.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/items/control_store.h"
#include "desktop/shell/items/default_values.h"
#include "desktop/shell/items/error_log_model.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/main_item_display.h"
#include "desktop/shell/items/stale_value_shade.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/language/platform_texts.h"
#include "desktop/shell/panels/command_panel.h"
#include "desktop/shell/panels/connection_strip.h"
#include "desktop/shell/panels/errors_panel.h"
#include "desktop/shell/panels/input_settings_page.h"
#include "desktop/shell/panels/log_page.h"
#include "desktop/shell/panels/other_settings_page.h"
#include "desktop/shell/panels/other_status_panel.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/panels/window_frame.h"
#include "desktop/shell/window/application_events.h"
#include "desktop/shell/window/field_labels.h"
#include "desktop/shell/window/form_sequence_host.h"
#include "desktop/shell/window/item_routing.h"
#include "desktop/shell/window/window_composition.h"
#include "desktop/shell/window/window_settings.h"
#include "desktop/shell/window/window_title.h"
#include "desktop/stats/stat_window.h"
#include "desktop/widgets/control_helpers.h"
#include "shared/base/error.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

namespace qv = shared::qv;

// The timer period in milliseconds; each timeout runs the runtime's periodic work, so this sets
// how often that work runs.
constexpr int kTimerIntervalMs = 10;

// The plug-ins, in the order they are added and checked.
struct TPluginKind {
  const char* Name;
  TMsg Missing;
};
// Positions here match FDriverIndex, FProtocolIndex, FCodecIndex and FLoaderIndex in CreateRuntime
// and CheckPlugins. The message is the one shown when that plug-in's index is negative.
constexpr std::array<TPluginKind, 4> kPlugins = {{{"ttydriver", TMsg::ErrDriver},
                                                  {"prtkqs", TMsg::ErrProtocol},
                                                  {"appcodeckq_kqf", TMsg::ErrAppCodec},
                                                  {"dbgsym_elf", TMsg::ErrDebugInfoLoader}}};

// Log levels of the runtime's message kinds.
std::int32_t LevelOfKind(std::int32_t kind) {
  // The communication log and information kinds both become notes. Any other kind, including an
  // unknown one, is logged as an error.
  switch (kind) {
    case qv::kMessageWarning:
      return TKLog::kWarning;
    case qv::kMessageComLog:
    case qv::kMessageInformation:
      return TKLog::kNote;
    default:
      return TKLog::kError;
  }
}

void Hide(QWidget* form, const char* name) {
  // A name with no matching child widget is ignored.
  if (QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name))) control->hide();
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- Creation -------------------------------------------------------------------

TMainForm::TMainForm(TSplashForm& splash, std::string libraryFolder, QWidget* parent)
    : QMainWindow(parent), FSplash(splash), FLibraryFolder(std::move(libraryFolder)) {
  setObjectName(QStringLiteral("MainForm"));
  // Without an application object the argument list stays empty, so no configuration file is
  // opened at start.
  if (QCoreApplication::instance() != nullptr) FArguments = QCoreApplication::arguments();
  // The sequences take the host and the unrecorded completions take the sequences, hence this
  // order. The host reads the window's parts only at each call, so it may exist before them.
  FSequenceHost = std::make_unique<TFormSequenceHost>(*this);
  FSequences = std::make_unique<TConfigSequences>(*FSequenceHost);
  FUnrecorded = std::make_unique<TUnrecordedCompletions>(*FSequences);
  // BuildForm comes first because FormCreate reaches the pages, command panel and log that it
  // assembled.
  BuildForm();
  FormCreate();
  // Idle runs and the timer start once creation is over, also when it
  // failed: the first idle moment then closes the window.
  AEMain = new TApplicationEvents(this, [this] { AEMainIdle(); });
  TIMain->start();
}

void TMainForm::BuildForm() {
  // Assemble creates FLogPage, among other parts; the log made next writes into its MELog control.
  TWindowComposition::Assemble(*this);

  KLogMain = new TKLog(FLogPage->MELog, this);
  ODMain = new TFileDialogShell(this, "ODMain", TFileDialogShell::TKind::Open);
  SDMain = new TFileDialogShell(this, "SDMain", TFileDialogShell::TKind::Save);
  TIMain = new QTimer(this);
  TIMain->setObjectName(QStringLiteral("TIMain"));
  TIMain->setInterval(kTimerIntervalMs);
  connect(TIMain, &QTimer::timeout, this, &TMainForm::TIMainTimer);

  TWindowComposition::WireCommands(*this);

  // The model asks for each entry's date and code text on demand. An entry with no code item shows
  // the text for code 0.
  FErrorLogModel =
      new TErrorLogModel([this](int entry) { return ErrorDateText(entry); },
                         [this](int entry) {
                           TQVDataItem* code = FItems.ErrorLogCodes[entry];
                           return ErrorCodeText(code != nullptr ? code->GetValueAsInt() : 0);
                         },
                         this);
  // Until the actions' rules run, nothing is offered that cannot work.
  for (QAction* action : FActions->findChildren<QAction*>()) {
    // Every action but ACDQSearch starts disabled. UpdateActions sets the real state at idle runs
    // once start-up has succeeded.
    action->setEnabled(action == FActions->ACDQSearch);
  }
  // This is the design size, scaled; the first idle run replaces it by sizing to content before
  // the window is first shown.
  resize(Scaled(this, 1491), Scaled(this, 1014));
}

void TMainForm::FormCreate() {
  setWindowIcon(QApplication::windowIcon());
  // The splash expects kSplashSteps calls of Step in all; the remaining ones come from the first
  // idle run.
  FSplash.Start(kSplashSteps);
  Hide(this, "CBDiagProtocolEnabled");
  Hide(this, "BUDiagTerminalSendInfo");
  FProgress = new TProgressForm(this);
  TWindowComposition::CreateStatPage(*this);
  TWindowComposition::CreateFirmwareUpdate(*this);
  TWindowComposition::CreateExtFrame(*this);

  // No separator is added, so the folder must end with one. For example, a folder "/opt/x/" gives
  // "/opt/x/libqv_runtime.so".
  const std::string runtimePath = FLibraryFolder + "lib" + "qv_runtime" + ".so";
  // Without the runtime, FStarted stays false, and after this message the first idle run closes
  // the window unseen.
  if (!LoadRuntimeLibrary(runtimePath)) {
    ShowMessageBox(this, TMessageBoxCall{Helpers::FullTitle(), Message(TMsg::RuntimeNotFound),
                                         TMsgButtons::Ok, TMsgIcon::Stop});
    FSplash.Step();
    return;
  }
  try {
    FInputPage->PrepareChart();
    ResetPlatformTexts();
    FLangTexts.clear();
    FChecks = TFirmwareChecks{};
    FLanguageName.clear();
    // The connection combo's first entry is created or renamed, so index 0 reads COM/TTY before it
    // is selected.
    if (FCommands->CoBConnect->count() == 0) {
      FCommands->CoBConnect->addItem(QStringLiteral("COM/TTY"));
    } else {
      FCommands->CoBConnect->setItemText(0, QStringLiteral("COM/TTY"));
    }
    FCommands->CoBConnect->setCurrentIndex(0);
    Hide(this, "PNInfSpacer");
    // A false result returns with FStarted unset, so the first idle run closes the window. An
    // exception from it lands in the handler below with the same outcome.
    if (!CreateRuntime()) return;
    FInputPage->CreateSeries();
    FInputCheckRedraw = false;
    FSettings.DefaultTab = 1;
    FSettings.DefaultStatTab = 1;
    QComboBox* inputs = FInputPage->CoBInputCheck;
    inputs->clear();
    // Input names are numbered from 1, so combo index i stands for input i+1 and selects
    // FItems.InputCheck[i] when the chart is redrawn.
    for (int n = 1; n <= kInputCheckInputs; ++n) inputs->addItem(Q(TLegacy::InputName(n)));
    inputs->setCurrentIndex(0);
    FLogPage->SetErrorListModel(FErrorLogModel);
    FCommands->EDDesc->setMaxLength(16);
    TWindowComposition::HideMissingFeatures(*this);
  } catch (const std::exception& e) {
    // Here too FStarted stays false, and neither the settings nor the language are loaded.
    ShowMessageBox(this, e.what(), TMsgButtons::Ok, TMsgIcon::Stop);
    return;
  }
  // Settings and language: a failure leaves the defaults, start-up goes on.
  TWindowSettings::Load(*this);
  TWindowSettings::LoadLanguage(*this);
  // Only from here do idle runs go into FirstIdle's full start-up and update the actions.
  FStarted = true;
  FSplash.Step();
}

bool TMainForm::CreateRuntime() {
  // The group's events are wired right after the group exists, before any project, plug-in or item
  // is added to it.
  FProjectGroup = std::make_unique<TQVProjectGroup>(kNewRuntimeObject);
  TWindowComposition::WireRuntimeEvents(*this);

  FProject = std::make_unique<TQVProject>(FProjectGroup->AddProject());
  FProject->SetDirectory(Helpers::WorkDir());
  FCommandPort = std::make_unique<TRuntimeCommandPort>(*FProject);
  FGateway = std::make_unique<TCommandGateway>(FCommandPort.get(), *FUnrecorded);
  FDrivers = std::make_unique<TQVPluginList>(FProject->GetDrivers());
  FProtocols = std::make_unique<TQVPluginList>(FProject->GetProtocols());
  FCodecs = std::make_unique<TQVPluginList>(FProject->GetApplicationCodecs());
  FLoaders = std::make_unique<TQVPluginList>(FProject->GetDebugInfoLoaders());
  FProfile = std::make_unique<TQVComProfile>(FProject->GetCurrentProfile());
  FTargetSystem = std::make_unique<TQVTargetSystem>(FProject->GetTargetSystem());

  const auto path = [this](const char* name) { return FLibraryFolder + "lib" + name + ".so"; };
  // A negative index marks a plug-in that did not load. CheckPlugins later reports the first such
  // one in kPlugins order.
  FDriverIndex = FDrivers->Add(path(kPlugins[0].Name));
  FProtocolIndex = FProtocols->Add(path(kPlugins[1].Name));
  FCodecIndex = FCodecs->Add(path(kPlugins[2].Name));
  FLoaderIndex = FLoaders->Add(path(kPlugins[3].Name));
  // A plug-in that did not load gets nothing; the first idle run names it.
  if (FDriverIndex >= 0)
    FDrivers->LoadConfig(FDriverIndex, std::string(Helpers::kDefaultDriverConfig));
  if (FProtocolIndex >= 0) {
    FProtocols->LoadConfig(FProtocolIndex, std::string(Helpers::kDefaultProtocolConfig));
  }
  if (FCodecIndex >= 0) FCodecs->LoadConfig(FCodecIndex, std::string(Helpers::kDefaultCodecConfig));

  FProfile->SetMaxCollectionSize(512);
  FProfile->SetDataFillIn(64);
  // Reading target info stays off while the items and displays are set up, and is switched back on
  // once they exist.
  FProfile->SetReadTargetInfo(0);

  FMainItems =
      std::make_unique<TDataItemList>(std::make_unique<TQVDataItemList>(FProject->AddDataItems()));
  FItems.Define(*FMainItems);
  TWindowComposition::SetUpStatCombos(*this);
  TWindowComposition::CreateItemDisplay(*this);

  FProfile->SetReadTargetInfo(1);
  FProject->SetDebugInfoFromTarget(1);
  // Collections are built last, after every item and profile setting above is in place.
  FProject->BuildCollections();
  return true;
}

// ---- First idle run and the periodic step ---------------------------------------

void TMainForm::AEMainIdle() {
  // This is a re-entry guard: a message box opened inside the idle work runs a nested event loop,
  // whose waits would call this again. It also skips idle runs during destruction.
  if (FInIdle || FDestroying) return;
  FInIdle = true;
  // The value is taken before the call because FirstIdle clears FFirstIdle early, even when it
  // fails partway.
  const bool firstRun = FFirstIdle;
  std::string failure;
  try {
    if (FFirstIdle) {
      FirstIdle();
    } else if (FRunning) {
      Periodic();
    }
    // Before FStarted is set, the actions keep the disabled state BuildForm gave them.
    if (FStarted) UpdateActions();
  } catch (const std::exception& e) {
    failure = e.what();
    Log(TKLog::kError, failure);
  }
  // The flag is cleared before the message box below, so idle runs go on while the box is open.
  FInIdle = false;
  // A start-up that failed half way must not leave only the splash: the
  // window shows what there is, and why start-up stopped.
  if (firstRun && !failure.empty()) {
    SizeToContent();
    show();
    FSplash.Finish();
    raise();
    ShowMessageBox(this, failure, TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

void TMainForm::FirstIdle() {
  // Creation failed, so the window closes without ever being shown. Clearing FFirstIdle first
  // keeps later idle runs from trying again.
  if (!FStarted) {
    FFirstIdle = false;
    close();
    return;
  }
  FFirstIdle = false;
  FSplash.Step();
  // FRunning is still false here, so closing for a missing plug-in asks nothing and saves no
  // settings.
  if (!CheckPlugins()) {
    close();
    return;
  }
  SetTitle();
  TWindowComposition::CreatePageFrames(*this);
  // The stat combos are set up a second time, now after the page frames have been created.
  TWindowComposition::SetUpStatCombos(*this);
  Helpers::FixControlHeights(this);
  // Buddies are linked only now, so the fields made by the page frames get their captions too.
  LinkFieldLabels(this);
  FSplash.Step();
  // Defaults come before the command-line file, so the file's values replace them.
  SetDefaults();

  TWindowComposition::ShowStartTabs(*this);

  // A first argument naming no existing file is ignored without a word.
  if (FArguments.size() > 1 && QFileInfo(FArguments.at(1)).isFile()) {
    try {
      OpenConfiguration(FArguments.at(1).toStdString());
    } catch (const std::exception& e) {
      ShowMessageBox(this, e.what(), TMsgButtons::Ok, TMsgIcon::Stop);
    }
  }

  FMainItems->RuntimeList().ForceUpdate();
  FStat->ForceUpdate();
  FSplash.Step();
  // The window is sized after the pages and any loaded file have filled the controls, so the size
  // fits the final content.
  SizeToContent();
  // Until a device answers, what the window shows is not the device's.
  if (FShade) FShade->ShowStatus(ConnectionStatus());
  show();
  FSplash.Finish();
  raise();
  activateWindow();
  // FRunning is set only after the window is shown. From then on closing asks the exit question
  // and idle runs take the periodic step.
  FRunning = true;
  // One periodic step runs at once instead of waiting for the next idle moment.
  Periodic();
}

bool TMainForm::CheckPlugins() {
  const std::array<std::int32_t, 4> indices = {FDriverIndex, FProtocolIndex, FCodecIndex,
                                               FLoaderIndex};
  // The loop stops at the first missing plug-in, so only one message is shown even when several
  // failed to load.
  for (std::size_t i = 0; i < kPlugins.size(); ++i) {
    if (indices[i] >= 0) continue;
    const std::string path = FLibraryFolder + "lib" + kPlugins[i].Name + ".so";
    // PascalFormat fills the message with the missing plug-in's full path.
    ShowMessageBox(this, shared::PascalFormat(Message(kPlugins[i].Missing), path), TMsgButtons::Ok,
                   TMsgIcon::Stop);
    return false;
  }
  return true;
}

void TMainForm::SizeToContent() {
  const QScreen* screen = this->screen();
  // A window not yet on a screen uses the primary screen; with no screen at all the size is left
  // as it is.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) SizeToContent(screen->availableGeometry());
}

void TMainForm::SizeToContent(const QRect& available) { FFrame->SizeToContent(this, available); }

void TMainForm::Periodic() {
  // Zone offsets are whole minutes, so the epoch's seconds have the parity of
  // the local seconds of the day; this runs at every idle moment and local
  // time costs a look at the zone file each time.
  FBlinkPhase = QDateTime::currentSecsSinceEpoch() % 2 == 0;
  FSequences->Idle();
  TWindowComposition::RefreshPages(*this);
  const int input = FInputPage->CoBInputCheck->currentIndex();
  // A change of the selected input forces a redraw. The redraw flag stays set until samples exist,
  // since RedrawInputCheck clears it only after drawing.
  if (input != FInputCheckIndex) {
    FInputCheckIndex = input;
    FInputCheckRedraw = true;
  }
  // An index of -1, with nothing selected, never reaches the at() lookup.
  if (FInputCheckRedraw && input >= 0) RedrawInputCheck();
  // The connection string is fetched once per connection: ResetConnectionState empties it, and the
  // next step here reads it again.
  if (FProject && FConnectionText.empty()) FConnectionText = FProject->GetConnectionString();
  // Firmware questions and new-station checks run only while ACDisconnect is enabled.
  if (FActions->ACDisconnect->isEnabled()) {
    FFirmware->AskIfDue(FChecks, true, FProject && FProject->GetIsDownloadInProgress() == 1);
    if (FPages.Stations != nullptr) FPages.Stations->CheckNewStation();
  }
}

void TMainForm::RedrawInputCheck() {
  TQVDataItem* samples = FItems.InputCheck.at(static_cast<std::size_t>(FInputCheckIndex));
  if (samples == nullptr) return;
  FInputPage->ShowSamples(*samples);
  FInputCheckRedraw = false;
}

// ---- Timer ------------------------------------------------------------------------

void TMainForm::TIMainTimer() {
  // This guards against re-entry from a nested event loop inside the runtime's periodic work, and
  // against ticks during destruction.
  if (FInTimer || FDestroying) return;
  FInTimer = true;
  try {
    if (FProjectGroup) FProjectGroup->RunPeriodic();
    // A successful run clears the remembered error, so the same error after a good tick is logged
    // again.
    FLastTimerError.clear();
  } catch (const std::exception& e) {
    // Once per failure, not a hundred times a second.
    if (FLastTimerError != e.what()) {
      FLastTimerError = e.what();
      Log(TKLog::kError, FLastTimerError);
    }
  }
  // The connection display and client clock update on every tick, even after a failed runtime
  // step.
  ShowConnectionStatus();
  FOtherStatus->ShowClientClock();
  // The countdown falls by one per tick and stops at 0; at 10 ms a tick, a count of 300 lasts
  // about 3 seconds.
  if (FTimeSyncCountdown > 0) --FTimeSyncCountdown;
  FInTimer = false;
}

std::optional<std::int32_t> TMainForm::ConnectionStatus() const {
  if (!FProject) return std::nullopt;
  return FProject->GetConnectionStatus();
}

bool TMainForm::Connected() const {
  try {
    // Without a project the status is empty and compares unequal, so the answer is false; an
    // exception from the runtime also gives false.
    return ConnectionStatus() == qv::kStatusConnected;
  } catch (const std::exception&) {
    return false;
  }
}

void TMainForm::ShowConnectionStatus() {
  try {
    const std::optional<std::int32_t> status = ConnectionStatus();
    // Without a project the frame counter shows as 0.
    const std::int32_t frameCounter = FProject ? FProject->GetConnectionFRC() : 0;
    const TConnectionView view = FStatus.Show(status, frameCounter, FConnectionText);
    if (FShade) FShade->ShowStatus(status);
    FConnection->Show(view);
  } catch (const std::exception&) {
    // The panels keep what they show.
  }
}

// ---- Actions ------------------------------------------------------------------------

void TMainForm::UpdateActions() {
  // This runs at every idle moment: the runtime is asked only what the
  // status leaves open.
  TActionState state;
  state.Status = ConnectionStatus();
  if (FProject) {
    state.CommandQueued =
        state.Status == qv::kStatusDisconnected && FProject->GetIsCommandQueued() != 0;
    state.Downloading = FProject->GetIsDownloadInProgress() == 1;
  }
  state.Reading = Reading();
  state.Writing = Writing();
  state.ReadAllowed = FChecks.FReadAllowed;
  state.WriteAllowed = FChecks.FWriteAllowed;
  // Received data counts only while connected, so a flag left from an earlier connection enables
  // nothing.
  state.MainDataReceived = state.Status == qv::kStatusConnected && FMainItems &&
                           FMainItems->RuntimeList().GetDataReceived() == 1;
  state.TimeSyncCountdown = TimeSyncCountdown();
  // Testing needs all five conditions at once: a connection, no download, received main data, and
  // both read and write allowed.
  FTestAllowed = state.Status == qv::kStatusConnected && !state.Downloading &&
                 state.MainDataReceived && state.ReadAllowed && state.WriteAllowed;
  const TActionEnabling on = ActionRules(state);
  FActions->Enable(on);
  // A manual update waits for a running server request.
  if (FFirmware->Running()) FActions->ACFWUpdate->setEnabled(false);
  // The connection combo follows the Connect rule, since it has no action of its own.
  FCommands->CoBConnect->setEnabled(on.Connect);
}

void TMainForm::ACConnectExecute() {
  if (!FProject) return;
  try {
    // A new connection clears the firmware flags too; StartDownload resets the connection state
    // but keeps them.
    ResetConnectionState(true);
    FProject->CmdConnect();
  } catch (const std::exception& e) {
    ShowMessageBox(this, e.what(), TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

void TMainForm::ACDisconnectExecute() {
  if (!FProject) return;
  try {
    // Progress displays and running sequences are stopped before the disconnect command is given.
    CloseAllProgress();
    FProject->CmdDisconnect();
  } catch (const std::exception& e) {
    ShowMessageBox(this, e.what(), TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

void TMainForm::ACSetDefaultsExecute() {
  // Only the result 1 goes on to set the defaults; any other answer leaves the values as they are.
  if (ShowMessageBox(this, Message(TMsg::QuerySetDefaults), TMsgButtons::YesNo,
                     TMsgIcon::Question) != 1) {
    return;
  }
  try {
    SetDefaults();
  } catch (const std::exception& e) {
    ShowMessageBox(this, e.what(), TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

void TMainForm::SaveLogTo(const std::string& path) const { FLogPage->SaveLogTo(path); }

std::string TMainForm::ErrorListText() const {
  // Dates and codes come from the same helpers the on-screen error model uses, so the exported
  // list matches the displayed one.
  return ErrorListCsv([this](int entry) { return ErrorDateText(entry); },
                      [this](int entry) {
                        TQVDataItem* code = FItems.ErrorLogCodes[static_cast<std::size_t>(entry)];
                        return ErrorCodeText(code != nullptr ? code->GetValueAsInt() : 0);
                      });
}

// ---- Event handlers -------------------------------------------------------------------

template <class Fn>
void TMainForm::Guarded(const char* handler, Fn&& body) {
  // Handlers called by the runtime must not let exceptions through. Each failure is logged with
  // the handler's name, and one of unknown type with the name alone.
  try {
    body();
  } catch (const std::exception& e) {
    Log(TKLog::kError, std::string("Exception in ") + handler + ": " + e.what());
  } catch (...) {
    Log(TKLog::kError, std::string("Exception in ") + handler);
  }
}

void TMainForm::EventError(std::int32_t kind, const std::string& text) {
  // A refused command raises its error inside the call that queued it.
  if (FGateway) FGateway->NoteError();
  Guarded("EventError", [&] {
    const std::int32_t level = LevelOfKind(kind);
    // Notes are dropped unless CBLogComInfo is checked; warnings and errors are logged regardless.
    if (level == TKLog::kNote && !FLogPage->CBLogComInfo->isChecked()) return;
    Log(level, text);
  });
}

void TMainForm::EventProgress(std::int32_t kind, std::int32_t state, std::int32_t value,
                              const std::string& caption) {
  if (FDestroying) return;
  Guarded("EventProgress", [&] { FProgress->ShowRuntimeProgress(kind, state, value, caption); });
}

void TMainForm::EventItemUpdate(void* item) {
  Guarded("EventItemUpdate", [&] {
    // A page's item is one of the main list's; others are looked up there.
    const bool pageItem = FPageItems && FPageItems->PageOf(item) != nullptr;
    // A handle neither in the main list nor registered by a page is ignored before anything marks
    // data as arrived.
    if (!FMainItems || (!pageItem && FMainItems->IndexOfHandle(item) < 0)) return;
    if (FShade) FShade->ItemArrived();
    FSequences->ItemArrived();
    // FInItemUpdate is true while the value is routed and false again afterwards, even when
    // routing throws.
    struct TFlag {
      bool& Flag;
      explicit TFlag(bool& flag) : Flag(flag) { Flag = true; }
      ~TFlag() { Flag = false; }
    } inUpdate(FInItemUpdate);
    if (FDisplay) RouteItemUpdate(item, *FDisplay, FPages, FPageItems.get());
  });
}

void TMainForm::Completed(const char* handler, TCommandKind kind, std::int32_t result) {
  Guarded(handler, [&] {
    if (FGateway) FGateway->Completed(kind, result);
  });
}

void TMainForm::EventTargetInfo(std::int32_t result) {
  Completed("EventTargetInfo", TCommandKind::TargetInfo, result);
}
void TMainForm::EventWrite(std::int32_t result) {
  Completed("EventWrite", TCommandKind::Write, result);
}
void TMainForm::EventWriteAndWait(std::int32_t result) {
  Completed("EventWriteAndWait", TCommandKind::WriteAndWait, result);
}
void TMainForm::EventWriteAllParams(std::int32_t result) {
  Completed("EventWriteAllParams", TCommandKind::WriteAllParams, result);
}

void TMainForm::EventTargetLoginRequest(std::string& userName, std::string& password,
                                        std::int32_t& accepted) {
  Guarded("EventTargetLoginRequest", [&] {
    userName.clear();
    password.clear();
    userName = FSettings.DeviceUser;
    password = FSettings.DevicePassword;
    // The stored user name and password are offered at each request, and the request is accepted.
    accepted = 1;
  });
}

void TMainForm::Log(std::int32_t level, const std::string& text) {
  std::string line = text;
  // The device password is never written down, whoever reports it.
  const std::string& secret = FSettings.DevicePassword;
  // For example, with password "abc", "user abc ok" becomes "user *** ok". The search resumes just
  // past the three stars, so the replacement is never searched again; an empty password skips the
  // search.
  for (std::size_t at = secret.empty() ? std::string::npos : line.find(secret);
       at != std::string::npos; at = line.find(secret, at + 3)) {
    line.replace(at, secret.size(), "***");
  }
  KLogMain->Log(level, line);
  // An error brings the log page to the front of PCConfig.
  if (level == TKLog::kError) PCConfig->setCurrentIndex(PageIndex(PCConfig, FLogPage));
}

// ---- Window routines ------------------------------------------------------------------

void TMainForm::SetTitle() {
  const TWindowTitle title =
      ComposeWindowTitle(Message(TMsg::TitleSuffix), Helpers::VersionText(), Helpers::LegalText());
  setWindowTitle(Q(title.Caption));
  Helpers::SetFullTitle(title.Title);
}

void TMainForm::FillLanguageCombo() { FOtherPage->FillLanguageCombo(); }

std::string TMainForm::GetLanguageName() const { return FOtherPage->LanguageName(); }

void TMainForm::SelectLanguage(const std::string& name) { FOtherPage->SelectLanguage(name); }

std::string TMainForm::ErrorDateText(int entry) const {
  // An entry outside 0 to kErrorLogEntries - 1 passes a null item instead of reading past the
  // array.
  return ErrorLogDateText(entry >= 0 && entry < kErrorLogEntries
                              ? FItems.ErrorLogDates[static_cast<std::size_t>(entry)]
                              : nullptr);
}

std::string TMainForm::ErrorCodeText(std::int64_t code) const { return FErrors->CodeText(code); }

void TMainForm::ResetConnectionState(bool clearFirmwareFlags) {
  FChecks.Reset(clearFirmwareFlags);
  FSequences->ConnectionReset();
  // What was queued before reports, if at all, to nobody in particular.
  if (FGateway) FGateway->Clear();
  // The received flags go first: the runtime reports the version's new 0
  // at once (or later), and as not received it is not taken for the
  // device's. Both version items announce their next reading even when it
  // has not changed, so the checks run again.
  if (FMainItems) FMainItems->RuntimeList().ResetDataReceived();
  if (TQVDataItem* version = FItems.Find("DKVersion")) version->SetValueAsInt(0);
  for (const char* title : {"DKVersion", "FWVersionString"}) {
    if (TQVDataItem* item = FItems.Find(title)) item->TriggerRead(0);
  }
  // Emptied so that the next periodic step fetches the new connection's string.
  FConnectionText.clear();
}

void TMainForm::CloseAllProgress() {
  FSequences->Stop();
  // After this, no firmware question is pending, and none counts as already asked.
  FChecks.FAskFirmwareUpdate = false;
  FChecks.FFirmwareAsked = false;
  for (const char* kind : {"read", "write", "event", "mmc_read", "dq_search"}) {
    FProgress->Finish(kind);
  }
}

void TMainForm::StartDownload(const std::string& packagePath) {
  if (!FProject) return;
  // The firmware flags survive a download (false), unlike a new connection.
  ResetConnectionState(false);
  FProject->CmdDownload(packagePath);
}

void TMainForm::SetDefaults() { SetDefaultValues(FItems, FPages); }

void TMainForm::ShowRemoteOutputs() { TWindowComposition::ShowRemoteOutputs(*this); }

void TMainForm::HideRemoteOutputs() { TWindowComposition::HideRemoteOutputs(*this); }

void TMainForm::LayoutTimeSchedules() {
  if (FFrames) FFrames->LayoutTimeSchedules();
}

// ---- Configuration files -----------------------------------------------------

TConfigLists TMainForm::ConfigLists() {
  TConfigLists lists;
  lists.Main = FMainItems.get();
  lists.Stat = FPages.Statistics != nullptr ? FPages.Statistics->OwnItems() : nullptr;
  // The disconnected state is taken at the time of the call, not kept.
  lists.Disconnected = ConnectionStatus() == qv::kStatusDisconnected;
  // For a file of an older form, the pages' schedule counts are corrected through the finder the
  // file loader passes in.
  lists.AfterOlderFile = [this](const TItemFinder& find) {
    TWindowComposition::FixScheduleCounts(FPages, find);
  };
  return lists;
}

bool TMainForm::OpenConfiguration(const std::string& path) {
  if (!FMainItems) return false;
  bool loaded = false;
  // The loading flag is cleared on the normal path and on the throwing path, before the exception
  // travels on to the caller.
  FLoadingFile = true;
  try {
    loaded = TConfigFile::Open(path, ConfigLists());
  } catch (...) {
    FLoadingFile = false;
    throw;
  }
  FLoadingFile = false;
  // A file that is read but not accepted gives a message and false. Exceptions are left to the
  // caller, as FirstIdle handles them.
  if (!loaded) {
    ShowMessageBox(this, Message(TMsg::ErrDataInvalid), TMsgButtons::Ok, TMsgIcon::Stop);
    return false;
  }
  // The controls show the file's values, so that the next write stores
  // them and not what the controls held before.
  FMainItems->RuntimeList().ForceUpdate();
  if (FPages.Statistics != nullptr) FPages.Statistics->ReloadChart();
  ShowMessageBox(this, Message(TMsg::InfLoadData), TMsgButtons::Ok, TMsgIcon::Information);
  return true;
}

void TMainForm::SaveConfiguration(const std::string& path) {
  if (!FMainItems) return;
  // Controls go into the items first, so the file holds what the window shows. This store is not
  // marked as for a write, so requests that a save keeps pending stay pending.
  StoreControlsToItems();
  TConfigFile::Save(path, ConfigLists());
  ShowMessageBox(this, Message(TMsg::InfSaveData), TMsgButtons::Ok, TMsgIcon::Information);
}

void TMainForm::StoreControlsToItems() {
  if (!FControlStore || !FProjectGroup) return;
  FControlStore->Store(FProjectGroup->Events().OnItemUpdate, FPages);
}

TQVDataItemList* TMainForm::GetMainQVList() const noexcept {
  return FMainItems ? &FMainItems->RuntimeList() : nullptr;
}

TQVDataItem* TMainForm::AddDataItem(const std::string& title, const std::string& symbol,
                                    std::int32_t usage, std::int32_t digits, std::int32_t format,
                                    double multiplier, std::int32_t count, std::int32_t dataType) {
  if (!FMainItems) return nullptr;
  return &FMainItems->AddDataItem(title, symbol, usage, digits, format, multiplier, count,
                                  dataType);
}

void TMainForm::RemoveDataItem(TQVDataItem* item) {
  if (FMainItems && item != nullptr) FMainItems->RemoveItem(item);
}

TPageItem* TMainForm::AddDataItem(TPageSeam& page, const std::string& title,
                                  const std::string& symbol, std::int32_t usage,
                                  std::int32_t digits, std::int32_t format, double multiplier,
                                  std::int32_t count, std::int32_t dataType) {
  TQVDataItem* item =
      AddDataItem(title, symbol, usage, digits, format, multiplier, count, dataType);
  if (item == nullptr) return nullptr;
  // The map is created on the first page item. RouteItemUpdate and EventItemUpdate both handle its
  // absence.
  if (!FPageItems) FPageItems = std::make_unique<TPageItemMap>();
  return &FPageItems->Add(page, *item);
}

void TMainForm::RemoveDataItem(TPageItem* item) {
  if (!FPageItems) return;
  // Remove gives back the wrapped runtime item, which then leaves the main list; a null result is
  // ignored by the other overload.
  RemoveDataItem(FPageItems->Remove(item));
}

bool TMainForm::WriteNow(TPageItem& item, std::int64_t value, TCommandOwner& owner) {
  TQVDataItem* wrapped = FPageItems ? FPageItems->Wrapped(&item) : nullptr;
  // False, with nothing written, for an item not in the map or before the gateway exists.
  if (wrapped == nullptr || !FGateway) return false;
  return FGateway->Write(*wrapped, value, owner);
}

void TMainForm::ForgetOwner(const TCommandOwner& owner) {
  if (FGateway) FGateway->Forget(owner);
}

// ---- Closing and destruction ------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
  if (FRunning) {
    // When the runtime cannot tell, the warning is the safer question.
    bool downloading = true;
    try {
      downloading = FProject && FProject->GetIsDownloadInProgress() == 1;
    } catch (const std::exception&) {
    }
    // Any answer but 1 cancels the close. Settings are saved only on a confirmed close of a
    // running window.
    if (ShowMessageBox(this, ExitQuestion(downloading)) != 1) {
      event->ignore();
      return;
    }
    TWindowSettings::Save(*this);
  }
  event->accept();
  // The timer stops on every accepted close, including one before start-up has finished.
  TIMain->stop();
  emit Closed();
}

TMainForm::~TMainForm() {
  // Set first, so idle, timer and progress handlers that still fire during teardown return at
  // once.
  FDestroying = true;
  TIMain->stop();
  FormDestroy();
}

void TMainForm::FormDestroy() {
  if (FProjectGroup) {
    // Nothing but the log hears the runtime from here on: the pages and items
    // the other handlers reach are about to go.
    TQVProjectGroupEvents& events = FProjectGroup->Events();
    const TErrorHandler keep = events.OnError;
    events = TQVProjectGroupEvents{};
    events.OnError = keep;
  }
  // Pages go first, then the gateway and port, the displays and item lists, the plug-in lists and
  // the project, and last the group, broadly the reverse of creation.
  TWindowComposition::FreePages(*this);
  FGateway.reset();
  FCommandPort.reset();
  FShade.reset();
  FControlStore.reset();
  FDisplay.reset();
  FItems.Clear();
  FMainItems.reset();
  ResetPlatformTexts();
  FLangTexts.clear();
  FDrivers.reset();
  FProtocols.reset();
  FCodecs.reset();
  FLoaders.reset();
  FProfile.reset();
  FTargetSystem.reset();
  FProject.reset();
  if (FProjectGroup) {
    try {
      // The log still works here: its control is a child of the window and is deleted only after
      // this destructor's body.
      FProjectGroup->Finalize();
    } catch (const std::exception& e) {
      Log(TKLog::kError, e.what());
    }
    FProjectGroup.reset();
  }
  // The runtime library is unloaded last, after every object made from it is gone.
  UnloadRuntimeLibrary();
}

}  // namespace surpio::desk
