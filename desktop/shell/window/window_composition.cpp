// What the main window is made of and how its parts reach the hub. TMainForm
// keeps the behaviour; the parts list and the pages' wiring live here.

#include "desktop/shell/window/window_composition.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cassert>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/program_texts.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/value_forms.h"
#include "desktop/pages/ext_frame.h"
#include "desktop/pages/output_frame.h"
#include "desktop/pages/page_frame.h"
#include "desktop/pages/page_frames.h"
#include "desktop/pages/page_item.h"
#include "desktop/pages/page_item_map.h"
#include "desktop/pages/tim_sch.h"
#include "desktop/pages/tim_sch_group_frame.h"
#include "desktop/shell/controls/ascii_input.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/device/device_commands.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/files/com_config_form.h"
#include "desktop/shell/files/config_file.h"
#include "desktop/shell/files/firmware_update.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/items/control_store.h"
#include "desktop/shell/items/error_log_model.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/main_item_display.h"
#include "desktop/shell/items/stale_value_shade.h"
#include "desktop/shell/panels/command_panel.h"
#include "desktop/shell/panels/connection_strip.h"
#include "desktop/shell/panels/errors_panel.h"
#include "desktop/shell/panels/input_settings_page.h"
#include "desktop/shell/panels/log_page.h"
#include "desktop/shell/panels/other_settings_page.h"
#include "desktop/shell/panels/other_status_panel.h"
#include "desktop/shell/panels/out_stats_panel.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/panels/powers_panel.h"
#include "desktop/shell/panels/scroll_box_page.h"
#include "desktop/shell/panels/unused_panel.h"
#include "desktop/shell/panels/window_frame.h"
#include "desktop/shell/window/field_exit_rules.h"
#include "desktop/shell/window/field_exit_rules.h"
#include "desktop/shell/window/field_labels.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_window.h"
#include "desktop/widgets/chart_styles.h"
#include "desktop/widgets/control_helpers.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// The controls of features this device does not have, hidden at creation.
// clang-format off
constexpr std::array kHiddenControls = {
    "LBInnerTemp",     "EDInnerTemp",       "LBFanPower",       "EDFanPower",
    "LBCoolingSettings", "PNCooling",       "LBErrOvertemperature", "IMErrOvertemperature",
    "IMErrVoltageMeas", "LBErrVoltageMeas", "LBV1",             "EDV1",
    "LBVCalib",        "LBVRatioColon",     "EDVMul",           "EDVDiv",
    "CBUseRelayControl", "LBNetworkSettings", "PNNetworkSettings", "LBAuthSettings",
    "PNAuthSettings",  "CBNtpAutoSync",     "LBNtpHost",        "CoBNtpHost",
    "LBNtpIP",         "EDNtpIP1",          "EDNtpIP2",         "EDNtpIP3",
    "EDNtpIP4",        "BUNtpTest",         "BUCSRV",           "LBDQSettings",
    "PNDQSettings",    "IMErrTemp",         "LBErrTemp"};
// clang-format on

void Hide(QWidget* form, const char* name) {
  // Builds the main window from its panels and tab pages and wires them to the form's behaviour.
  // TWindowComposition works on a TMainForm it is handed and sets the form's fields directly.
  // Assemble makes the panels and tabs, and most later steps reach what it made, so it runs first.
  // The other steps connect actions, device events and item displays, create the statistics,
  // firmware and stations pages, and make the page frames through a TPageFactory, adding or
  // freeing the remote ones as the network mode changes. Controls are often found by object name,
  // and a missing one is skipped, as Hide does here.
  if (QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name))) control->hide();
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void TWindowComposition::Assemble(TMainForm& form) {
  form.setWindowTitle(Q(Helpers::ProgramTitle()));
  // Actions come first: the command panel and three of the pages take them at construction.
  form.FActions = new TMainActions(&form);
  form.FFrame = new TWindowFrame(&form);
  form.setCentralWidget(form.FFrame);
  TsPanel* PNMain = form.FFrame->PNMain;

  form.FPowers = new TPowersPanel(PNMain);
  form.FErrors = new TErrorsPanel(PNMain);
  form.FOtherStatus = new TOtherStatusPanel(PNMain);
  form.FCommands = new TCommandPanel(PNMain, *form.FActions);
  form.FOutStats = new TOutStatsPanel(PNMain);
  form.FConnection = new TConnectionStrip(PNMain);
  // The unused panel is a child of PNMain, which owns it, and stays hidden.
  auto* unused = new TUnusedPanel(PNMain);
  unused->hide();

  form.PCConfig = new QTabWidget(PNMain);
  form.PCConfig->setObjectName(QStringLiteral("PCConfig"));
  // Low enough that on a 768 pixel high screen the pages fit below the
  // panels and scroll in their tabs, so a page's buttons show unscrolled.
  form.PCConfig->setMinimumHeight(Scaled(&form, TMainForm::kPagesLeastHeight));
  // Tabs are added in display order; ShowStartTabs lists them in that order, so inserting a tab
  // shifts the indices the default-tab settings point to.
  form.FInputPage = AddScrolledPage<TInputSettingsPage>(
      form.PCConfig, QStringLiteral("Input settings"), *form.FActions);
  form.FOutputPage = AddScrolledPage<TScrollBoxPage>(
      form.PCConfig, QStringLiteral("Output settings"), "TSOutputSettings", "SBOS");
  form.FSchedulePage = AddScrolledPage<TScrollBoxPage>(
      form.PCConfig, QStringLiteral("Time schedules"), "TSTimeSchedules", "SBTS");
  form.FOtherPage = AddScrolledPage<TOtherSettingsPage>(
      form.PCConfig, QStringLiteral("Other settings"), *form.FActions);
  form.TSWeavio = AddScrolledPage<QWidget>(form.PCConfig, QStringLiteral("Weavio"));
  form.TSWeavio->setObjectName(QStringLiteral("TSWeavio"));
  form.TSStat = AddScrolledPage<QWidget>(form.PCConfig, QStringLiteral("Statistics"));
  form.TSStat->setObjectName(QStringLiteral("TSStat"));
  form.FLogPage = AddScrolledPage<TLogPage>(form.PCConfig, QStringLiteral("Log"), *form.FActions);

  // Place takes the panels in the order given, with the tab widget between the output statistics
  // and the commands.
  form.FFrame->Place({form.FPowers, form.FErrors, form.FOtherStatus, form.FOutStats, form.PCConfig,
                      form.FCommands, form.FConnection});
}

void TWindowComposition::WireCommands(TMainForm& form) {
  // Every lambda here that captures the form is connected with the form as context, so Qt drops
  // the connection when the form is destroyed.
  QObject::connect(form.FActions->ACConnect, &QAction::triggered, &form,
                   &TMainForm::ACConnectExecute);
  QObject::connect(form.FActions->ACDisconnect, &QAction::triggered, &form,
                   &TMainForm::ACDisconnectExecute);
  QObject::connect(form.FActions->ACSetDefaults, &QAction::triggered, &form,
                   &TMainForm::ACSetDefaultsExecute);
  form.FComConfig = new TComConfigForm(&form);
  QObject::connect(form.FActions->ACConfig, &QAction::triggered, &form, [&form] {
    // Configuring needs both a selected driver and an open project; otherwise the action does
    // nothing.
    if (form.FDriverIndex >= 0 && form.FProject)
      form.FComConfig->ConfigureDriver(*form.FDrivers, form.FDriverIndex);
  });
  // onAction wraps a body so that any std::exception it throws is shown in a stop message box
  // instead of leaving the slot.
  const auto onAction = [&form](QAction* action, std::function<void()> body) {
    QObject::connect(action, &QAction::triggered, &form, [&form, body = std::move(body)] {
      try {
        body();
      } catch (const std::exception& e) {
        ShowMessageBox(&form, e.what(), TMsgButtons::Ok, TMsgIcon::Stop);
      }
    });
  };
  onAction(form.FActions->ACOpen, [&form] {
    TConfigFile::PrepareDialog(*form.ODMain);
    // A cancelled dialog opens nothing.
    if (form.ODMain->Execute(&form)) form.OpenConfiguration(form.ODMain->FileName.toStdString());
  });
  onAction(form.FActions->ACSave, [&form] {
    TConfigFile::PrepareDialog(*form.SDMain);
    if (form.SDMain->Execute(&form)) form.SaveConfiguration(form.SDMain->FileName.toStdString());
  });
  onAction(form.FActions->ACFWUpdate, [&form] {
    if (form.FFirmware != nullptr) form.FFirmware->ChooseFirmwareFile(*form.ODMain);
  });
  onAction(form.FActions->ACRead, [&form] { form.FSequences->StartConfigurationRead(true); });
  onAction(form.FActions->ACWrite, [&form] { form.FSequences->Write(); });
  onAction(form.FActions->ACTimeSync, [&form] {
    // Without a gateway there is no device clock to set, and the countdown is not started either.
    if (!form.FGateway) return;
    SyncDeviceClock(form.FItems, *form.FGateway, *form.FUnrecorded, LocalClockNow());
    // Keeps the action off for about a second, however fast the device is.
    form.FTimeSyncCountdown = 100;
  });
  onAction(form.FActions->ACClearErrorLog, [&form] {
    if (form.FGateway) ClearDeviceErrorLog(form.FItems, *form.FGateway, *form.FUnrecorded);
  });
  QObject::connect(form.FCommands->BUClose, &QPushButton::clicked, &form, &QWidget::close);
  // Clearing acts on the log text directly; only the saves need the form's file dialog.
  QObject::connect(form.FLogPage->BULogClear, &QPushButton::clicked, form.FLogPage->MELog,
                   &QPlainTextEdit::clear);
  QObject::connect(form.FLogPage->BULogSave, &QPushButton::clicked, &form,
                   [&form] { form.FLogPage->SaveLog(*form.SDMain); });
  QObject::connect(form.FLogPage->BUErrorLogSave, &QPushButton::clicked, &form, [&form] {
    // The error list text is passed as a callable, so it is built only when SaveErrorList asks for
    // it.
    form.FLogPage->SaveErrorList(*form.SDMain, [&form] { return form.ErrorListText(); });
  });
  // A new input choice only marks the input check for redraw.
  QObject::connect(form.FInputPage->CoBInputCheck, &QComboBox::currentIndexChanged, &form,
                   [&form] { form.FInputCheckRedraw = true; });
  // The device keeps these texts in ASCII.
  for (const char* name : {"EDDesc", "EDUsername", "EDPassword", "EDDQLabel1", "EDDQLabel2",
                           "EDDQLabel3", "EDDQLabel4"}) {
    // Edits not found by name are skipped.
    if (auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(name))) KeepAsciiInput(*edit);
  }

  // The main window's own fields are checked when the user leaves them.
  ConnectFieldExitRules(*form.FOtherPage);
}

void TWindowComposition::CreateStatPage(TMainForm& form) {
  // The statistics window lives on the TSStat tab inside PCConfig; CreatePageFrames uses FStat
  // unchecked, so this must run before it.
  form.FStat = std::make_unique<TStatWindow>(form, form.PCConfig, form.TSStat);
  form.FStat->CreateStatFrame();
}

void TWindowComposition::CreateFirmwareUpdate(TMainForm& form) {
  // The hooks are given in this order: log, show the log tab, end the read progress, start a
  // download, whether a project is open, the firmware server and the configuration folder. The
  // server and folder are read at each call, so a changed setting is seen.
  form.FFirmware = new TFirmwareUpdate(
      &form, *form.FProgress,
      {[&form](std::int32_t level, const std::string& text) { form.Log(level, text); },
       [&form] { form.PCConfig->setCurrentIndex(PageIndex(form.PCConfig, form.FLogPage)); },
       [&form] { form.EndReadProgress(); },
       [&form](const std::string& path) { form.StartDownload(path); },
       [&form] { return form.FProject != nullptr; },
       [&form] { return form.FSettings.FirmwareServer; }, [] { return Helpers::ConfigDir(); }});
}

void TWindowComposition::HideMissingFeatures(TMainForm& form) {
  // Each listed control found by name is hidden; names that are not present are skipped.
  for (const char* name : kHiddenControls) Hide(&form, name);
  // The external error light and its caption are then shown explicitly, whatever state they had
  // before.
  if (QWidget* light = form.findChild<QWidget*>(QStringLiteral("IMErrExt"))) light->show();
  if (QWidget* caption = form.findChild<QWidget*>(QStringLiteral("LBErrExt"))) caption->show();
}

void TWindowComposition::WireRuntimeEvents(TMainForm& form) {
  TQVProjectGroupEvents& events = form.FProjectGroup->Events();
  // The error and progress events pass straight through to the form's handlers.
  events.OnError = [&form](std::int32_t kind, const std::string& text) {
    form.EventError(kind, text);
  };
  events.OnProgress = [&form](std::int32_t kind, std::int32_t state, std::int32_t value,
                              const std::string& caption) {
    form.EventProgress(kind, state, value, caption);
  };
  // Only the third pointer, the item, reaches the form.
  events.OnItemUpdate = [&form](void*, void*, void* item) { form.EventItemUpdate(item); };
  // User name, password and the accepted flag are out-parameters that the form fills in.
  events.OnTargetLoginRequest = [&form](void*, const std::string&, std::string& userName,
                                        std::string& password, std::int32_t& accepted) {
    form.EventTargetLoginRequest(userName, password, accepted);
  };
  // Registered without a visible effect.
  events.OnCmdRead = [](void*, std::int32_t, const std::uint8_t*, std::int32_t) {};
  events.OnCmdUploadDebugInfo = [](void*, std::int32_t) {};
  events.OnCmdReset = [](void*, std::int32_t) {};
  // Target info and the write commands hand only their result code to the form.
  events.OnCmdTargetInfo = [&form](void*, std::int32_t result) { form.EventTargetInfo(result); };
  events.OnCmdWrite = [&form](void*, std::int32_t result) { form.EventWrite(result); };
  events.OnCmdWriteAndWait = [&form](void*, std::int32_t result) {
    form.EventWriteAndWait(result);
  };
  events.OnCmdWriteAllParams = [&form](void*, std::int32_t result) {
    form.EventWriteAllParams(result);
  };
  events.OnCmdDownload = [](void*, std::int32_t) {};
}

void TWindowComposition::CreateItemDisplay(TMainForm& form) {
  // The display gets four handlers in this order: interface version, firmware version, error log
  // changes and input changes.
  form.FDisplay = std::make_unique<TMainItemDisplay>(
      &form, form.FItems,
      TMainItemEvents{
          [&form](std::uint32_t value) {
            // Only the device's own report counts: the value a
            // connection reset sets arrives before it.
            TQVDataItem* version = form.FItems.Find("DKVersion");
            // No DKVersion item, or a received flag other than 1, skips the check.
            if (version == nullptr || version->GetDataReceived() != 1) return;
            form.FChecks.CheckInterfaceVersion(value, form.FLoadingFile, form.Connected());
          },
          [&form](const TFirmwareVersion& version) {
            // A checked version carries its own verdict: foreign or not, new enough or not.
            if (version.Checked) {
              form.FChecks.CheckFirmwareVersion(version.Foreign, version.NewEnough,
                                                form.FLoadingFile, form.Connected());
              return;
            }
            // A device text of an older layout has no say: the
            // interface version decides alone, as it always did.
            TQVDataItem* text = form.FItems.Find("FWVersionString");
            if (text == nullptr || text->GetDataReceived() != 1) return;
            // The fallback runs only once the firmware text has been received, and passes not
            // foreign and new enough as fixed values.
            form.FChecks.CheckFirmwareVersion(false, true, form.FLoadingFile, form.Connected());
          },
          [&form] { form.FErrorLogModel->Refresh(); },
          [&form](int input) {
            // Only a change to the input shown in the input check combo asks for a redraw.
            if (input == form.FInputPage->CoBInputCheck->currentIndex())
              form.FInputCheckRedraw = true;
          }});
  form.FControlStore = std::make_unique<TControlStore>(&form, form.FItems);
  // The shade covers the displayed device values plus the error log grid; CreatePageFrames later
  // adds the status frames' values.
  std::vector<QWidget*> deviceValues = form.FDisplay->Controls();
  deviceValues.push_back(form.FLogPage->SGErrorLog);
  form.FShade = std::make_unique<TStaleValueShade>(std::move(deviceValues));
}

void TWindowComposition::SetUpStatCombos(TMainForm& form) {
  // Consumption in the colour of "Cons. HT", surplus of "Surplus", production
  // of "Produced".
  constexpr std::array<const char*, kStatKinds> kNames = {"CoBStatCons%dL%d", "CoBStatSurplus%dL%d",
                                                          "CoBStatProd%dL%d"};
  // kColours picks an entry of StatKindColors per kind: consumption 3, surplus 1, production 0.
  constexpr std::array<int, kStatKinds> kColours = {3, 1, 0};
  for (int phase = 1; phase <= kStatPhases; ++phase) {
    for (int kind = 0; kind < kStatKinds; ++kind) {
      // PascalFormat fills the pattern with 0 and the phase: kind 0 in phase 2 looks up
      // "CoBStatCons0L2".
      auto* combo = qobject_cast<QComboBox*>(Helpers::FindControlByName(
          form.FOtherPage->PNStatSettings, Q(shared::PascalFormat(kNames[kind], 0, phase)), true));
      // Combos not found are skipped.
      if (combo == nullptr) continue;
      QPalette colours = combo->palette();
      // Text and button text take the same colour of the kind.
      colours.setColor(QPalette::Text, Helpers::StatKindColors()[kColours[kind]]);
      colours.setColor(QPalette::ButtonText, Helpers::StatKindColors()[kColours[kind]]);
      combo->setPalette(colours);
      // The list is filled with the power input names.
      Helpers::FillMeasInputCombo(combo, true,
                                  [](std::int32_t n) { return Q(TLegacy::PowerInputName(n)); });
    }
  }
}

void TWindowComposition::ShowStartTabs(TMainForm& form) {
  QComboBox* tabs = form.FOtherPage->CoBDefaultTab;
  tabs->clear();
  // The default-tab combo lists the tab captions in tab order, so its indices match PCConfig's.
  for (int i = 0; i < form.PCConfig->count(); ++i) tabs->addItem(form.PCConfig->tabText(i));
  const int last = form.PCConfig->count() - 1;
  // The saved tab goes through MainTabIndex and is clamped into range: with seven tabs, a result
  // of 9 opens tab 6.
  form.PCConfig->setCurrentIndex(
      std::clamp(Helpers::MainTabIndex(form.FSettings.DefaultTab), 0, last));
  tabs->setCurrentIndex(
      tabs->count() == 0 ? -1 : std::clamp(form.FSettings.DefaultTab, 0, tabs->count() - 1));
  form.FStat->SetUpDefaultTab(form.FOtherPage->CoBDefaultStatTab, form.FSettings.DefaultStatTab);
}

void TWindowComposition::FreePages(TMainForm& form) {
  // FExtPage is cleared before any page is deleted.
  form.FExtPage = nullptr;
  std::vector<QPointer<TPageFrame>> pages;
  // Pointers are collected first and held as QPointer: a page already destroyed with an earlier
  // parent page turns null, and deleting null does nothing.
  for (TPageFrame* page : form.findChildren<TPageFrame*>()) pages.emplace_back(page);
  for (const QPointer<TPageFrame>& page : pages) {
    // Each page leaves FPages before it is deleted.
    form.FPages.Remove(page.data());
    delete page.data();
  }
}

void TWindowComposition::FixScheduleCounts(TPageSlots& pages, const TItemFinder& find) {
  // For each output with a schedule group, the count item is raised to cover the highest schedule
  // row in use.
  for (std::size_t output = 0; output < pages.ScheduleGroups.size(); ++output) {
    TPageSeam* group = pages.ScheduleGroups[output];
    // Output 0 uses the item "TimSchCount0"; a missing group or count item skips that output.
    TQVDataItem* count = find("TimSchCount" + std::to_string(output));
    if (group == nullptr || count == nullptr) continue;
    // Rows are tried from 1 down to 0, and the first used one ends the search.
    for (std::int32_t row = 1; row >= 0; --row) {
      TTimSch* schedule = group->GetTimSch(row);
      TPageItem* flags = schedule != nullptr ? schedule->FlagsItem() : nullptr;
      // A row counts as used when any of the low four bits of its flags is set.
      if (flags == nullptr || (flags->GetValueAsInt() & 0x0F) == 0) continue;
      // The count is only ever raised: row 1 in use with a count of 1 sets it to 2, while a count
      // of 2 stays.
      if (count->GetValueAsInt() < row + 1) count->SetValueAsInt(row + 1);
      break;
    }
  }
}

// Each callback captures the form by reference, so the form must outlive the factory and the
// frames that hold its queries.
TPageFactory TWindowComposition::PageFactory(TMainForm& form) {
  TPageFactory factory;
  factory.Output = [&form](TPageHost& host, QWidget* parent, int slot) -> TPageFrame* {
    TFrmOutput::TQueries queries;
    // Read when the frame asks, not when it is made.
    queries.SumRegulation = [&form] { return form.FOtherPage->CoBRegMode->currentIndex() > 0; };
    queries.TestAllowed = [&form] { return form.FTestAllowed; };
    auto* page = new TFrmOutput(host, std::move(queries), parent);
    page->Init(slot);
    page->UpdateCaptions();
    // Slot 0 takes the legacy image for output 1, since those tables are one-based.
    page->IMGlyph->setPixmap(TDataModuleImages::Instance().Picture(TLegacy::OutputImage(slot + 1)));
    return page;
  };
  factory.Schedule = [&form](TPageHost& host, QWidget* parent, int slot,
                             TPageFrame* output) -> TPageFrame* {
    auto* page = new TFrmTimSchGroup(host, parent);
    page->Init(slot);
    page->UpdateCaptions();
    // With no output frame, or one of another type, the group gets no count item and no output
    // learns of it.
    if (auto* outputPage = dynamic_cast<TFrmOutput*>(output)) {
      page->SetCountItem(outputPage->Item(TFrmOutput::yTimSchCount));
      outputPage->SetSchedulePage(page);
    }
    page->SetProject(form.FProject.get());
    page->LBOutputName->setText(QString::fromStdString(TLegacy::OutputName(slot + 1)));
    // A height change in any group re-runs the layout of all schedule groups.
    page->SetOnHeightChanged([&form] { form.LayoutTimeSchedules(); });
    return page;
  };
  factory.RefreshOutput = [](TPageFrame& output, bool regulation) {
    // Unchecked cast: only frames made by Output may arrive here.
    static_cast<TFrmOutput&>(output).Refresh(regulation);
  };
  factory.Link = [&form](TPageFrame* output, TFrmOutStat* status, TPageFrame* schedule) {
    auto* outputPage = dynamic_cast<TFrmOutput*>(output);
    if (outputPage == nullptr) return;
    // Each subscription is made only when its target exists; its key pairs the target with the
    // handler's name.
    TFrmStat* statistics = form.FStat ? form.FStat->Page() : nullptr;
    if (TFrmOutDayStat* day =
            statistics != nullptr ? statistics->GetOutDayStat(outputPage->Index()) : nullptr) {
      outputPage->NameEvent().Add({day, "OutputNameChanged"},
                                  [day](const std::string& name) { day->OutputNameChanged(name); });
    }
    if (status != nullptr) {
      outputPage->NameEvent().Add({status, "OutputNameChanged"}, [status](const std::string& name) {
        status->OutputNameChanged(name);
      });
    }
    if (auto* group = dynamic_cast<TFrmTimSchGroup*>(schedule)) {
      outputPage->FunctionEvent().Add(
          {group, "OutputFunctionChanged"},
          [group](std::int32_t function) { group->OutputFunctionChanged(function); });
    }
  };
  return factory;
}

void TWindowComposition::CreatePageFrames(TMainForm& form) {
  // Start from the saved setting; FollowNetworkMode may switch it later.
  form.FRemoteOutputs = form.FSettings.RemoteOutputs;
  TPagePlaces places;
  places.InputPanel = form.FInputPage->PNInputSettings;
  places.FBPanel = form.FInputPage->PNANDISettings;
  places.InStatPanel = form.FPowers->PNANDI;
  places.OutputBox = form.FOutputPage->Box;
  places.OutputContent = form.FOutputPage->Content;
  places.StatusBox = form.FOutStats->SBOSt;
  places.StatusContent = form.FOutStats->SBOSt->widget();
  places.ScheduleBox = form.FSchedulePage->Box;
  places.ScheduleContent = form.FSchedulePage->Content;
  // The factory makes the frames, and the places gathered above say where they go.
  form.FFrames = std::make_unique<TPageFrames>(form, form.FPages, places, PageFactory(form));

  form.FSplash.Step();
  // The external stations page registers its items before the channel pages.
  if (form.FExtPage != nullptr) form.FExtPage->Init();
  // false here, where ShowRemoteOutputs passes FRunning.
  form.FFrames->CreateOutputFrames(form.FRemoteOutputs, false);
  form.FFrames->SetRemoteOutputsVisible(form.FRemoteOutputs);
  form.FSplash.Step();
  form.FFrames->CreateOutStatFrames(form.FRemoteOutputs, false);
  form.FSplash.Step();
  form.FFrames->CreateInputFrames();
  form.FSplash.Step();
  form.FFrames->CreateInStatFrames();
  form.FSplash.Step();
  form.FFrames->CreateTimSchGroupFrames(form.FRemoteOutputs, false);
  // Visibility is applied again now that the schedule frames exist too.
  form.FFrames->SetRemoteOutputsVisible(form.FRemoteOutputs);
  form.FSplash.Step();
  form.FSplash.Step();
  // FStat is used unchecked, so CreateStatPage must have run. Statistics items come before
  // LinkOutputs because Link skips outputs whose day-statistics frame it cannot find.
  form.FStat->InitStatItems(form.FRemoteOutputs);
  form.FFrames->LinkInputStat();
  form.FFrames->LinkOutputs();
  // The status frames show device values too: greyed with the others.
  if (form.FShade) form.FShade->Add(form.FFrames->StatusValues());
}

void TWindowComposition::CreateExtFrame(TMainForm& form) {
  TFrmExt::THooks hooks;
  hooks.EndReadProgress = [&form] { form.EndReadProgress(); };
  hooks.ShowTab = [&form] {
    form.PCConfig->setCurrentIndex(PageIndex(form.PCConfig, form.TSWeavio));
  };
  hooks.Log = [&form](std::int32_t level, const std::string& text) { form.Log(level, text); };
  hooks.Resolved = [&form](TPageItem& item) {
    // An item counts as resolved when it has a wrapped data item with a nonzero address; an
    // exception while reading the address is logged and counts as unresolved.
    TQVDataItem* wrapped = form.FPageItems ? form.FPageItems->Wrapped(&item) : nullptr;
    try {
      return wrapped != nullptr && wrapped->GetAddressValue() != 0;
    } catch (const std::exception& e) {
      form.Log(TKLog::kError, e.what());
      return false;
    }
  };
  hooks.FirmwareCaption = [&form] {
    // The caption comes from the label named LBFWVersion; without that label the hook returns an
    // empty string.
    const auto* label = form.findChild<QLabel*>(QStringLiteral("LBFWVersion"));
    return label != nullptr ? label->text().toStdString() : std::string();
  };
  form.FExtPage = new TFrmExt(form, std::move(hooks), form.TSWeavio);
  // The stations page fills its tab with no margins.
  auto* layout = new QVBoxLayout(form.TSWeavio);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form.FExtPage);
  form.FPages.Stations = form.FExtPage;
}

void TWindowComposition::FollowNetworkMode(TMainForm& form) {
  if (form.FExtPage == nullptr) return;
  const std::optional<bool> wanted = form.FExtPage->RemoteOutputsWanted();
  // No wish from the stations page, or a wish equal to the current state, changes nothing.
  if (!wanted || *wanted == form.FRemoteOutputs) return;
  if (*wanted) {
    ShowRemoteOutputs(form);
  } else {
    HideRemoteOutputs(form);
  }
}

void TWindowComposition::ShowRemoteOutputs(TMainForm& form) {
  // Repeated calls, and calls before the frame set exists, return at once.
  if (form.FRemoteOutputs || !form.FFrames) return;
  // Each creation step gets FRunning instead of the false used at start-up.
  form.FFrames->CreateOutputFrames(true, form.FRunning);
  form.FFrames->CreateOutStatFrames(true, form.FRunning);
  form.FFrames->CreateTimSchGroupFrames(true, form.FRunning);
  // The new status frames' values join the stale-value shade.
  if (form.FShade) form.FShade->Add(form.FFrames->StatusValues());
  form.FFrames->SetRemoteOutputsVisible(true);
  form.FStat->ShowStatOutputs(true);
  form.FFrames->LinkOutputs();
  // While reading, the progress maximum is a tenth of the item count by integer division: 1234
  // items give 123.
  if (form.Reading() && form.FMainItems)
    form.FProgress->SetMax("read", form.FMainItems->Count() / 10);
  // Control heights and field labels are redone for the added frames while the tab widget is
  // hidden, then it is shown again.
  form.PCConfig->hide();
  Helpers::FixControlHeights(&form);
  LinkFieldLabels(&form);
  form.PCConfig->show();
  if (form.FProject) form.FProject->BuildCollections();
  // Set last, so it stays false if any step above throws.
  form.FRemoteOutputs = true;
}

void TWindowComposition::HideRemoteOutputs(TMainForm& form) {
  // Freeing pages while one of them shows an update would pull it away
  // under the caller.
  assert(!form.FInItemUpdate);
  // Returns early when the remote frames are already gone or were never made.
  if (!form.FRemoteOutputs || !form.FFrames) return;
  form.FFrames->FreeRemoteFrames();
  form.FFrames->SetRemoteOutputsVisible(false);
  form.FStat->ShowStatOutputs(false);
  if (form.FProject) form.FProject->BuildCollections();
  form.FRemoteOutputs = false;
}

void TWindowComposition::RefreshPages(TMainForm& form) {
  if (!form.FFrames) return;
  // The network mode is settled first so the refresh and layout below see the final frame set.
  FollowNetworkMode(form);
  if (form.FPages.InputStat != nullptr) form.FPages.InputStat->Refresh();
  form.FFrames->LayoutOutputs();
  // Sum regulation is on when the regulation combo is past its first entry.
  form.FFrames->Refresh(form.FOtherPage->CoBRegMode->currentIndex() > 0);
  // The separators follow the schedule box's height as the window sizes.
  form.FFrames->LayoutTimeSchedules();
  if (form.FPages.Statistics != nullptr) form.FPages.Statistics->Refresh();
}

}  // namespace surpio::desk
