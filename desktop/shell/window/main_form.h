#pragma once
// TMainForm: the program's main window, the hub. It binds the runtime
// library, makes the runtime objects and the main items, has its panels and
// pages assembled and wired to it (TWindowComposition), finishes start-up at
// its first idle moment, drives the runtime with its 10 ms timer, shows the
// connection and the items' values, and frees it all in order when it goes.
// GUI thread only.

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/pages/page_host.h"
#include "desktop/shell/device/command_gateway.h"
#include "desktop/shell/device/config_sequences.h"
#include "desktop/shell/device/connection_status.h"
#include "desktop/shell/device/firmware_checks.h"
#include "desktop/shell/files/app_settings.h"
#include "desktop/shell/files/config_file.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/items/page_seam.h"

class QScrollArea;
class QTabWidget;
class QTimer;

namespace surpio::desk {

class TApplicationEvents;
class TComConfigForm;
class TCommandPanel;
class TConnectionStrip;
class TControlStore;
class TDataItemList;
class TErrorLogModel;
class TErrorsPanel;
class TFrmExt;
class TFormSequenceHost;
class TFileDialogShell;
class TFirmwareUpdate;
class TInputSettingsPage;
class TKLog;
class TLogPage;
class TMainActions;
class TMainItemDisplay;
class TOtherSettingsPage;
class TOtherStatusPanel;
class TOutStatsPanel;
class TPageFrames;
class TPageItemMap;
class TPowersPanel;
class TProgressForm;
class TQVComProfile;
class TQVDataItem;
class TQVDataItemList;
class TQVPluginList;
class TQVProject;
class TQVProjectGroup;
class TQVTargetSystem;
class TScrollBoxPage;
class TStaleValueShade;
class TStatWindow;
class TSplashForm;
class TWindowFrame;
class TsPanel;

class TMainForm : public QMainWindow, public TPageHost {
  Q_OBJECT

 public:
  // Splash steps of a whole start-up: one at the end of the creation, ten in
  // the first idle run; the gauge ends full.
  static constexpr int kSplashSteps = 11;
  // The page control's least height, design pixels.
  static constexpr int kPagesLeastHeight = 400;

  // splash: the program's splash window (outlives the window). libraryFolder:
  // the folder of the runtime library and the plug-ins, ending in "/".
  // Creation never throws: a failed step is reported once; without the
  // runtime the window closes at its first idle moment.
  TMainForm(TSplashForm& splash, std::string libraryFolder, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The idle handler (the first run finishes start-up) and the timer
  // handler; the event loop calls them, tests may too.
  void AEMainIdle();
  void TIMainTimer();

  // One log line; level 1 also brings the log page to the front. The device
  // password never reaches the log.
  void Log(std::int32_t level, const std::string& text);

  // ---- Runtime event handlers (set on the project group) ----
  void EventError(std::int32_t kind, const std::string& text);
  void EventProgress(std::int32_t kind, std::int32_t state, std::int32_t value,
                     const std::string& caption);
  void EventItemUpdate(void* item);
  void EventTargetLoginRequest(std::string& userName, std::string& password,
                               std::int32_t& accepted);
  // Command completions (result 0 = success), each handed to the owner of
  // its command.
  void EventTargetInfo(std::int32_t result);
  void EventWrite(std::int32_t result);
  void EventWriteAndWait(std::int32_t result);
  void EventWriteAllParams(std::int32_t result);

  // ---- The configuration read and write (TConfigSequences) ----
  void StartConfigurationRead(bool force) { FSequences->StartConfigurationRead(force); }
  [[nodiscard]] bool CheckOutputPriorities() { return FSequences->CheckOutputPriorities(); }
  void StartConfigurationWrite() { FSequences->StartConfigurationWrite(); }
  void WriteStep() { FSequences->WriteStep(); }
  void WriteEEPROMStep() { FSequences->WriteEEPROMStep(); }
  void WriteDone() { FSequences->WriteDone(); }
  void EndReadProgress() { FSequences->EndReadProgress(); }
  // The runtime list of the main items; null without the runtime.
  [[nodiscard]] TQVDataItemList* GetMainQVList() const noexcept;

  // ---- Window routines other parts use ----
  void SetTitle();
  void FillLanguageCombo();
  [[nodiscard]] std::string GetLanguageName() const;
  void SelectLanguage(const std::string& name);
  [[nodiscard]] std::int32_t GetDriverIndex() const noexcept { return FDriverIndex; }
  // The error list's texts of entry 0 .. 19 and of a code.
  [[nodiscard]] std::string ErrorDateText(int entry) const;
  [[nodiscard]] std::string ErrorCodeText(std::int64_t code) const;
  void ResetConnectionState(bool clearFirmwareFlags);
  void CloseAllProgress();
  // Queues the download of the firmware package (after a connection reset
  // that keeps the firmware flags); nothing without a project.
  void StartDownload(const std::string& packagePath);
  void SetDefaults();
  // Copies every edit and selection of the window and its pages into their
  // items, without the items' updates coming back into the controls.
  void StoreControlsToItems();
  // Applies a configuration file to the items; true when it was loaded.
  // The messages are shown here; a refused value or a syntax error throws.
  bool OpenConfiguration(const std::string& path);
  // Stores the controls into the items and writes them to the file; throws
  // shared::IoError (no success message then).
  void SaveConfiguration(const std::string& path);
  // The lists a configuration file holds, as they are now.
  [[nodiscard]] TConfigLists ConfigLists();
  // The program's arguments as the first idle run reads them (the first
  // after the program's own name is a configuration file to open).
  void SetArguments(QStringList arguments) { FArguments = std::move(arguments); }
  // Creates an item in the main list (pages register theirs here).
  TQVDataItem* AddDataItem(const std::string& title, const std::string& symbol, std::int32_t usage,
                           std::int32_t digits, std::int32_t format, double multiplier,
                           std::int32_t count, std::int32_t dataType);
  void RemoveDataItem(TQVDataItem* item);
  // The pages' items: as above, their updates routed to the page.
  TPageItem* AddDataItem(TPageSeam& page, const std::string& title, const std::string& symbol,
                         std::int32_t usage, std::int32_t digits, std::int32_t format,
                         double multiplier, std::int32_t count, std::int32_t dataType) override;
  void RemoveDataItem(TPageItem* item) override;
  bool WriteNow(TPageItem& item, std::int64_t value, TCommandOwner& owner) override;
  void ForgetOwner(const TCommandOwner& owner) override;
  // Writes the log memo's lines to the file; throws shared::IoError.
  void SaveLogTo(const std::string& path) const;
  // The error list as exported: the header and the 20 entries, each field
  // followed by ";", each line by a line feed.
  [[nodiscard]] std::string ErrorListText() const;

  // ---- The device pages' frames (TWindowComposition makes them) ----
  // Add or remove the frames of outputs 7 to 12 (each a no-op when they are
  // already so). Hiding must not run inside an item update.
  void ShowRemoteOutputs();
  void HideRemoteOutputs();
  [[nodiscard]] bool RemoteOutputs() const noexcept { return FRemoteOutputs; }
  // Equal heights for the schedule-group pages.
  void LayoutTimeSchedules();
  // Null until the first idle run made the frames.
  [[nodiscard]] TPageFrames* Frames() const noexcept { return FFrames.get(); }
  // The Weavio tab's page, made with the window.
  [[nodiscard]] TFrmExt* ExtPage() const noexcept { return FExtPage; }

  // Sizes the window to its content within available, the screen's free
  // area (the first idle run gives the window's screen).
  void SizeToContent(const QRect& available);

  // ---- State ----
  [[nodiscard]] bool Started() const noexcept { return FStarted; }
  [[nodiscard]] bool Running() const noexcept { return FRunning; }
  // An idle run is under way (its guard against nesting).
  [[nodiscard]] bool InIdle() const noexcept { return FInIdle; }
  [[nodiscard]] bool InItemUpdate() const noexcept override { return FInItemUpdate; }
  [[nodiscard]] bool Reading() const noexcept { return FSequences->Reading(); }
  [[nodiscard]] bool Writing() const noexcept override { return FSequences->Writing(); }
  [[nodiscard]] bool StoringForWrite() const noexcept override { return FStoringForWrite; }
  [[nodiscard]] TConfigSequences& Sequences() const noexcept { return *FSequences; }
  [[nodiscard]] bool LoadingFile() const noexcept override { return FLoadingFile; }
  [[nodiscard]] std::int32_t TimeSyncCountdown() const noexcept { return FTimeSyncCountdown; }
  [[nodiscard]] bool BlinkPhase() const noexcept override { return FBlinkPhase; }
  [[nodiscard]] const TFirmwareChecks& FirmwareChecks() const noexcept { return FChecks; }
  [[nodiscard]] const TAppSettings& Settings() const noexcept { return FSettings; }
  [[nodiscard]] TQVProject* Project() const noexcept { return FProject.get(); }
  [[nodiscard]] TDataItemList* MainItemList() const noexcept { return FMainItems.get(); }
  [[nodiscard]] const TMainItems& Items() const noexcept { return FItems; }
  [[nodiscard]] TProgressForm& Progress() const noexcept { return *FProgress; }
  [[nodiscard]] TFirmwareUpdate& Firmware() const noexcept { return *FFirmware; }
  [[nodiscard]] TMainActions& Actions() const noexcept { return *FActions; }
  // The device pages' slots (empty until their pages exist).
  [[nodiscard]] TPageSlots& Pages() noexcept { return FPages; }
  // Null until the runtime's project exists.
  [[nodiscard]] TCommandGateway* Gateway() const noexcept { return FGateway.get(); }
  // The statistics page's steps (its page made at creation).
  [[nodiscard]] TStatWindow* StatWindow() const noexcept { return FStat.get(); }

 signals:
  // The window closed (the program ends).
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class TFormSequenceHost;
  // Makes the parts and wires them to the window.
  friend class TWindowComposition;
  friend class TWindowSettings;

  void BuildForm();
  void FormCreate();
  bool CreateRuntime();
  void FormDestroy();
  void FirstIdle();
  bool CheckPlugins();
  void SizeToContent();
  void Periodic();
  void ShowConnectionStatus();
  void UpdateActions();
  void ACConnectExecute();
  void ACDisconnectExecute();
  void ACSetDefaultsExecute();
  void RedrawInputCheck();
  // Runs body; an exception is logged at level 1 naming the handler.
  template <class Fn>
  void Guarded(const char* handler, Fn&& body);
  // Hands a command's completion to its owner, guarded as handler.
  void Completed(const char* handler, TCommandKind kind, std::int32_t result);
  [[nodiscard]] bool Connected() const;
  [[nodiscard]] std::optional<std::int32_t> ConnectionStatus() const;

  TSplashForm& FSplash;
  std::string FLibraryFolder;

  // Controls and components.
  TMainActions* FActions = nullptr;
  TWindowFrame* FFrame = nullptr;
  TPowersPanel* FPowers = nullptr;
  TErrorsPanel* FErrors = nullptr;
  TOtherStatusPanel* FOtherStatus = nullptr;
  TCommandPanel* FCommands = nullptr;
  TOutStatsPanel* FOutStats = nullptr;
  TConnectionStrip* FConnection = nullptr;
  QTabWidget* PCConfig = nullptr;
  TInputSettingsPage* FInputPage = nullptr;
  TScrollBoxPage* FOutputPage = nullptr;
  TScrollBoxPage* FSchedulePage = nullptr;
  TOtherSettingsPage* FOtherPage = nullptr;
  QWidget* TSWeavio = nullptr;
  TFrmExt* FExtPage = nullptr;  // owned by TSWeavio
  QWidget* TSStat = nullptr;
  TLogPage* FLogPage = nullptr;
  TErrorLogModel* FErrorLogModel = nullptr;
  TKLog* KLogMain = nullptr;
  TFileDialogShell* ODMain = nullptr;
  TFileDialogShell* SDMain = nullptr;
  QTimer* TIMain = nullptr;
  TApplicationEvents* AEMain = nullptr;
  TProgressForm* FProgress = nullptr;
  TFirmwareUpdate* FFirmware = nullptr;
  TComConfigForm* FComConfig = nullptr;

  // Runtime objects, freed in FormDestroy in their order.
  std::unique_ptr<TQVProjectGroup> FProjectGroup;
  std::unique_ptr<TQVProject> FProject;
  std::unique_ptr<TQVPluginList> FDrivers;
  std::unique_ptr<TQVPluginList> FProtocols;
  std::unique_ptr<TQVPluginList> FCodecs;
  std::unique_ptr<TQVPluginList> FLoaders;
  std::unique_ptr<TQVComProfile> FProfile;
  std::unique_ptr<TQVTargetSystem> FTargetSystem;
  std::int32_t FDriverIndex = -1;
  std::int32_t FProtocolIndex = -1;
  std::int32_t FCodecIndex = -1;
  std::int32_t FLoaderIndex = -1;
  std::unique_ptr<TDataItemList> FMainItems;
  std::unique_ptr<TPageItemMap> FPageItems;
  std::unique_ptr<TPageFrames> FFrames;
  std::unique_ptr<TStatWindow> FStat;
  // The read and write, and the gateway's owner of what nobody recorded;
  // made first, they outlive the gateway.
  std::unique_ptr<TFormSequenceHost> FSequenceHost;
  std::unique_ptr<TConfigSequences> FSequences;
  std::unique_ptr<TUnrecordedCompletions> FUnrecorded;
  std::unique_ptr<TRuntimeCommandPort> FCommandPort;
  std::unique_ptr<TCommandGateway> FGateway;
  TPageSlots FPages;
  QStringList FArguments;
  TMainItems FItems;
  std::unique_ptr<TMainItemDisplay> FDisplay;
  std::unique_ptr<TControlStore> FControlStore;
  std::unique_ptr<TStaleValueShade> FShade;
  // Translations of the platform texts, which point at them.
  std::deque<std::string> FLangTexts;

  // Start-up and run state.
  bool FStarted = false;
  bool FFirstIdle = true;
  bool FInIdle = false;
  bool FRunning = false;
  bool FDestroying = false;
  bool FInTimer = false;
  bool FInItemUpdate = false;
  bool FInputCheckRedraw = false;
  std::int32_t FInputCheckIndex = -1;
  bool FBlinkPhase = false;
  bool FLoadingFile = false;
  bool FStoringForWrite = false;
  bool FRemoteOutputs = false;
  // TEST may be asked for (connected, no download, the main list's data
  // in, read and write permitted); taken with the actions' states.
  bool FTestAllowed = false;
  std::int32_t FTimeSyncCountdown = 0;
  std::string FConnectionText;
  std::string FLanguageName;
  std::string FLastTimerError;
  TConnectionStatus FStatus;
  TFirmwareChecks FChecks;
  TAppSettings FSettings;
};

}  // namespace surpio::desk
