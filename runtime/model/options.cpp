/*
 * Reads and writes the runtime's option groups as XML and copies them from one object to another.
 * General and project options each keep their own child node of the parent they are given. Each
 * window-item group (table, chart, desktop, script editor, terminal) is split in two: a plain part
 * in a node named by GetNodeName(), and a desktop part in the same name with "_dsk" added. Setters
 * go through Store or StoreFloat, which write a value and call Changed only when it differs.
 * Assign runs those setters inside WithUpdate, while the XML loaders write fields directly and so
 * trigger no change notification.
 */
#include "runtime/model/options.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "shared/base/error.h"
#include "shared/base/item_id.h"
#include "shared/base/window_item_names.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

// Every read and write of FColumns and FEnabled passes through here, so an index outside 0 to
// kColumnCount - 1 throws InvalidArgument with the index in its text and never reaches the arrays.
int CheckedColumn(int index) {
  if (index < 0 || index >= TTableOptions::kColumnCount) {
    throw shared::InvalidArgument("table column index out of range: " + std::to_string(index));
  }
  return index;
}

}  // namespace

// ---- TGeneralOptions ----------------------------------------------------

TGeneralOptions::TGeneralOptions() : LastUpdateCheckDate(shared::NowFromTicks()) {}

// When there is no "general_options" node, every field keeps its value. Each Read call gets the
// current field as its fallback, so a child element that is missing leaves just that field as it
// was.
void TGeneralOptions::LoadFromXml(const shared::TXmlNode& parent) {
  const shared::TXmlNode* node = parent.Children().NodeByName("general_options");
  if (node == nullptr) return;
  BackupFiles = node->ReadBool("backup_files", BackupFiles);
  CheckForUpdates = node->ReadBool("check_for_updates", CheckForUpdates);
  UpdateCheckPeriod = node->ReadInteger("update_check_period", UpdateCheckPeriod);
  ShowQuickNavigation = node->ReadBool("show_quick_navigation", ShowQuickNavigation);
  ShowWelcomePage = node->ReadBool("show_welcome_page", ShowWelcomePage);
  LastUpdateCheckDate = node->ReadDateTime("last_update_check_date", LastUpdateCheckDate);
}

// Writes under the same element names LoadFromXml looks up. Loading finds each child by name, so
// the order here does not matter to it.
void TGeneralOptions::SaveToXml(shared::TXmlNode& parent) const {
  shared::TXmlNodeList& children = parent.Children().Add("general_options").Children();
  children.Add("backup_files").SetAsBoolean(BackupFiles);
  children.Add("check_for_updates").SetAsBoolean(CheckForUpdates);
  children.Add("update_check_period").SetAsInteger(UpdateCheckPeriod);
  children.Add("show_quick_navigation").SetAsBoolean(ShowQuickNavigation);
  children.Add("show_welcome_page").SetAsBoolean(ShowWelcomePage);
  // The locale-free form the date reader takes back on every locale.
  children.Add("last_update_check_date").SetAsDateTime(LastUpdateCheckDate);
}

// ---- TProjectOptions ----------------------------------------------------

template <class T, class V>
void TProjectOptions::Store(T& field, const V& value) {
  // The equality test comes first so that writing an unchanged value fires no notification:
  // SetBytesPerAddress(2) while FBytesPerAddress is already 2 leaves Changed uncalled.
  if (field == value) return;
  field = value;
  Changed();
}

void TProjectOptions::SetBytesPerAddress(std::int32_t value) { Store(FBytesPerAddress, value); }

void TProjectOptions::SetProtocolEnabled(bool value) { Store(FProtocolEnabled, value); }

void TProjectOptions::Assign(const TBaseObject& source) {
  // A source of another type, or this object itself, is ignored and nothing changes.
  const auto* other = dynamic_cast<const TProjectOptions*>(&source);
  if (other == nullptr || other == this) return;
  // Each field goes through Store or its setter, so only the fields that differ from the source
  // call Changed, and all of those calls happen inside one WithUpdate.
  WithUpdate([&] {
    Store(FPrimaryProjectId, other->FPrimaryProjectId);
    Store(FSystemId, other->FSystemId);
    Store(FAddressWidth, other->FAddressWidth);
    Store(FAutoLoadDebugInfo, other->FAutoLoadDebugInfo);
    SetBytesPerAddress(other->FBytesPerAddress);
    Store(FEndianness, other->FEndianness);
    Store(FLiveUpdate, other->FLiveUpdate);
    SetProtocolEnabled(other->FProtocolEnabled);
  });
}

// Passes this object to the FOnChange callback when one is set; with no callback a change goes
// unreported.
void TProjectOptions::DoChanged() {
  if (FOnChange) FOnChange(*this);
}

// Fields are assigned directly rather than through Store, so loading calls Changed for none of
// them.
void TProjectOptions::LoadFromXml(const shared::TXmlNode& parent) {
  const shared::TXmlNode* node = parent.Children().NodeByName("project_options");
  if (node == nullptr) return;
  FAddressWidth = node->ReadInteger("address_width", FAddressWidth);
  FAutoLoadDebugInfo = node->ReadBool("auto_load_debug_info", FAutoLoadDebugInfo);
  // Clamped to 1 to 4 whatever the file holds: a stored 0 loads as 1 and a stored 8 loads as 4.
  FBytesPerAddress = std::clamp(node->ReadInteger("bytes_per_address", FBytesPerAddress), 1, 4);
  // Only the low 8 bits are kept before narrowing to uint8_t: a stored 0x1FF loads as 0xFF.
  FEndianness = static_cast<std::uint8_t>(node->ReadInteger("endianness", FEndianness) & 0xFF);
  FLiveUpdate = node->ReadBool("live_update", FLiveUpdate);
  FSystemId = node->ReadInteger("system_id", FSystemId);
  FPrimaryProjectId = shared::ToItemId(node->ReadString("primary_project_id", FPrimaryProjectId));
  FProtocolEnabled = node->ReadBool("protocol_enabled", FProtocolEnabled);
}

// Each call adds a new "project_options" child to parent and writes every field into it as a child
// element.
void TProjectOptions::SaveToXml(shared::TXmlNode& parent) const {
  shared::TXmlNodeList& children = parent.Children().Add("project_options").Children();
  children.Add("address_width").SetAsInteger(FAddressWidth);
  children.Add("auto_load_debug_info").SetAsBoolean(FAutoLoadDebugInfo);
  children.Add("bytes_per_address").SetAsInteger(FBytesPerAddress);
  children.Add("endianness").SetAsInteger(FEndianness);
  children.Add("live_update").SetAsBoolean(FLiveUpdate);
  children.Add("system_id").SetAsInteger(FSystemId);
  children.Add("primary_project_id").SetValue(FPrimaryProjectId);
  children.Add("protocol_enabled").SetAsBoolean(FProtocolEnabled);
}

// ---- TWindowItemOptions -------------------------------------------------

void TWindowItemOptions::Assign(const TBaseObject& source) {
  // Copies only FDefault, through SetDefault, so it notifies only when that flag differs. Derived
  // Assign methods call this inside their own WithUpdate, and the dynamic_cast still succeeds
  // there because they derive from this class.
  const auto* other = dynamic_cast<const TWindowItemOptions*>(&source);
  if (other == nullptr || other == this) return;
  SetDefault(other->FDefault);
}

void TWindowItemOptions::SetDefault(bool value) { Store(FDefault, value); }

void TWindowItemOptions::StoreFloat(double& field, double value) {
  // The consequence of the comparison rule: storing NaN over a field that already holds NaN still
  // writes it and calls Changed every time.
  if (field == value) return;  // never true when either is not a number
  field = value;
  Changed();
}

void TWindowItemOptions::DoChanged() {
  if (FOnChange) FOnChange(*this);
}

// element is already the group's own node, which LoadWindowItemOptions found, so "default" is read
// as its direct child.
void TWindowItemOptions::LoadFromXml(const shared::TXmlNode& element) {
  FDefault = element.ReadBool("default", FDefault);
}

// The base class keeps no desktop fields. Overrides call this first anyway, so each keeps working
// if fields are ever added here.
void TWindowItemOptions::LoadDesktopFromXml(const shared::TXmlNode& /*element*/) {}

void TWindowItemOptions::SaveToXml(shared::TXmlNode& element) const {
  element.Children().Add("default").SetAsBoolean(FDefault);
}

void TWindowItemOptions::SaveDesktopToXml(shared::TXmlNode& /*element*/) const {}

// ---- TTableOptions ------------------------------------------------------

TTableOptions::TTableOptions() {
  // Columns with an index below 12 start out shown and the others hidden. Every column starts
  // enabled.
  for (int i = 0; i < kColumnCount; ++i) {
    FColumns[i] = i < 12;
    FEnabled[i] = true;
  }
}

void TTableOptions::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TTableOptions*>(&source);
  if (other == nullptr || other == this) return;
  // The base Assign and every per-column setter run inside one WithUpdate. Each setter checks its
  // index through CheckedColumn and notifies only for the entries that differ.
  WithUpdate([&] {
    TWindowItemOptions::Assign(source);
    SetMode(other->FMode);
    for (int i = 0; i < kColumnCount; ++i) {
      SetColumns(i, other->FColumns[i]);
      SetEnabled(i, other->FEnabled[i]);
    }
  });
}

bool TTableOptions::Columns(int index) const { return FColumns[CheckedColumn(index)]; }
void TTableOptions::SetColumns(int index, bool value) {
  Store(FColumns[CheckedColumn(index)], value);
}
bool TTableOptions::Enabled(int index) const { return FEnabled[CheckedColumn(index)]; }
void TTableOptions::SetEnabled(int index, bool value) {
  Store(FEnabled[CheckedColumn(index)], value);
}
void TTableOptions::SetMode(std::uint8_t value) { Store(FMode, value); }

void TTableOptions::LoadDesktopFromXml(const shared::TXmlNode& element) {
  TWindowItemOptions::LoadDesktopFromXml(element);
  // FMode changes only when a "mode" child is present; its text is turned into the stored value by
  // EditModeFromName.
  if (const shared::TXmlNode* mode = element.Children().NodeByName("mode")) {
    FMode = shared::EditModeFromName(mode->GetValue());
  }
  // Each column keeps two elements that carry its index in their names, such as "columns3" and
  // "enabled3" for index 3. One that is missing keeps the current flag.
  for (int i = 0; i < kColumnCount; ++i) {
    const std::string index = std::to_string(i);
    FColumns[i] = element.ReadBool("columns" + index, FColumns[i]);
    FEnabled[i] = element.ReadBool("enabled" + index, FEnabled[i]);
  }
}

void TTableOptions::SaveDesktopToXml(shared::TXmlNode& element) const {
  TWindowItemOptions::SaveDesktopToXml(element);
  shared::TXmlNodeList& children = element.Children();
  // The mode is written as a name through EditModeToName, the counterpart of what
  // LoadDesktopFromXml reads back.
  children.Add("mode").SetValue(shared::EditModeToName(FMode));
  for (int i = 0; i < kColumnCount; ++i) {
    const std::string index = std::to_string(i);
    children.Add("columns" + index).SetAsBoolean(FColumns[i]);
    children.Add("enabled" + index).SetAsBoolean(FEnabled[i]);
  }
}

// ---- TChartOptions ------------------------------------------------------

void TChartOptions::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TChartOptions*>(&source);
  if (other == nullptr || other == this) return;
  // Flags and integers go through Store; the five double fields go through StoreFloat, in setters
  // called inside the same WithUpdate.
  WithUpdate([&] {
    TWindowItemOptions::Assign(source);
    SetDataStore(other->FDataStore);
    SetDataPackFormat(other->FDataPackFormat);
    SetExternalFile(other->FExternalFile);
    SetFastChart(other->FFastChart);
    SetMaxTimeWindow(other->FMaxTimeWindow);
    SetSeriesLineWidth(other->FSeriesLineWidth);
    SetTimeAutoMaximum(other->FTimeAutoMaximum);
    SetTimeAutoMinimum(other->FTimeAutoMinimum);
    SetTimeMaximum(other->FTimeMaximum);
    SetTimeMinimum(other->FTimeMinimum);
    SetTimeStep(other->FTimeStep);
    SetVertAutoMaximum(other->FVertAutoMaximum);
    SetVertAutoMinimum(other->FVertAutoMinimum);
    SetVertMaximum(other->FVertMaximum);
    SetVertMinimum(other->FVertMinimum);
  });
}

void TChartOptions::SetDataStore(bool value) { Store(FDataStore, value); }
void TChartOptions::SetDataPackFormat(std::uint8_t value) { Store(FDataPackFormat, value); }
void TChartOptions::SetExternalFile(bool value) { Store(FExternalFile, value); }
void TChartOptions::SetMaxTimeWindow(std::int32_t value) { Store(FMaxTimeWindow, value); }
void TChartOptions::SetSeriesLineWidth(std::int32_t value) { Store(FSeriesLineWidth, value); }
void TChartOptions::SetFastChart(bool value) { Store(FFastChart, value); }
void TChartOptions::SetTimeMaximum(double value) { StoreFloat(FTimeMaximum, value); }
void TChartOptions::SetTimeAutoMaximum(bool value) { Store(FTimeAutoMaximum, value); }
void TChartOptions::SetVertMaximum(double value) { StoreFloat(FVertMaximum, value); }
void TChartOptions::SetTimeMinimum(double value) { StoreFloat(FTimeMinimum, value); }
void TChartOptions::SetTimeStep(double value) { StoreFloat(FTimeStep, value); }
void TChartOptions::SetVertAutoMaximum(bool value) { Store(FVertAutoMaximum, value); }
void TChartOptions::SetTimeAutoMinimum(bool value) { Store(FTimeAutoMinimum, value); }
void TChartOptions::SetVertMinimum(double value) { StoreFloat(FVertMinimum, value); }
void TChartOptions::SetVertAutoMinimum(bool value) { Store(FVertAutoMinimum, value); }

// All chart fields belong to the plain part, which is read after the base fields. The desktop part
// of a chart keeps the base class's empty handling.
void TChartOptions::LoadFromXml(const shared::TXmlNode& element) {
  TWindowItemOptions::LoadFromXml(element);
  FDataStore = element.ReadBool("data_store", FDataStore);
  // The pack format is stored as a name and changes only when the element is present; otherwise
  // the current format stays.
  if (const shared::TXmlNode* format = element.Children().NodeByName("data_pack_format")) {
    FDataPackFormat = shared::PackFormatFromName(format->GetValue());
  }
  FExternalFile = element.ReadBool("external_file", FExternalFile);
  FMaxTimeWindow = element.ReadInteger("max_time_window", FMaxTimeWindow);
  FSeriesLineWidth = element.ReadInteger("series_line_width", FSeriesLineWidth);
  FFastChart = element.ReadBool("fast_chart", FFastChart);
  FTimeAutoMaximum = element.ReadBool("time_auto_maximum", FTimeAutoMaximum);
  FTimeAutoMinimum = element.ReadBool("time_auto_minimum", FTimeAutoMinimum);
  FTimeMaximum = element.ReadFloat("time_maximum", FTimeMaximum);
  FTimeMinimum = element.ReadFloat("time_minimum", FTimeMinimum);
  FTimeStep = element.ReadFloat("time_step", FTimeStep);
  FVertAutoMaximum = element.ReadBool("vert_auto_maximum", FVertAutoMaximum);
  FVertAutoMinimum = element.ReadBool("vert_auto_minimum", FVertAutoMinimum);
  FVertMaximum = element.ReadFloat("vert_maximum", FVertMaximum);
  FVertMinimum = element.ReadFloat("vert_minimum", FVertMinimum);
}

// The base writes "default" into element first, then the chart fields are added as siblings of it.
void TChartOptions::SaveToXml(shared::TXmlNode& element) const {
  TWindowItemOptions::SaveToXml(element);
  shared::TXmlNodeList& children = element.Children();
  children.Add("data_store").SetAsBoolean(FDataStore);
  children.Add("data_pack_format").SetValue(shared::PackFormatToName(FDataPackFormat));
  children.Add("external_file").SetAsBoolean(FExternalFile);
  children.Add("max_time_window").SetAsInteger(FMaxTimeWindow);
  children.Add("series_line_width").SetAsInteger(FSeriesLineWidth);
  children.Add("fast_chart").SetAsBoolean(FFastChart);
  children.Add("time_auto_maximum").SetAsBoolean(FTimeAutoMaximum);
  children.Add("time_auto_minimum").SetAsBoolean(FTimeAutoMinimum);
  children.Add("time_maximum").SetAsFloat(FTimeMaximum);
  children.Add("time_minimum").SetAsFloat(FTimeMinimum);
  children.Add("time_step").SetAsFloat(FTimeStep);
  children.Add("vert_auto_maximum").SetAsBoolean(FVertAutoMaximum);
  children.Add("vert_auto_minimum").SetAsBoolean(FVertAutoMinimum);
  children.Add("vert_maximum").SetAsFloat(FVertMaximum);
  children.Add("vert_minimum").SetAsFloat(FVertMinimum);
}

// ---- TDesktopOptions ----------------------------------------------------

void TDesktopOptions::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TDesktopOptions*>(&source);
  if (other == nullptr || other == this) return;
  // Copies the grid and palette settings in one WithUpdate, after the base flag.
  WithUpdate([&] {
    TWindowItemOptions::Assign(source);
    SetShowGrid(other->FShowGrid);
    SetSnapGrid(other->FSnapGrid);
    SetGridResolution(other->FGridResolution);
    SetCompactPalette(other->FCompactPalette);
  });
}

void TDesktopOptions::SetShowGrid(bool value) { Store(FShowGrid, value); }
void TDesktopOptions::SetSnapGrid(bool value) { Store(FSnapGrid, value); }
void TDesktopOptions::SetGridResolution(std::int32_t value) { Store(FGridResolution, value); }
void TDesktopOptions::SetCompactPalette(bool value) { Store(FCompactPalette, value); }

// Every desktop setting lives in the "_dsk" node, and each missing element keeps the current
// value.
void TDesktopOptions::LoadDesktopFromXml(const shared::TXmlNode& element) {
  TWindowItemOptions::LoadDesktopFromXml(element);
  FShowGrid = element.ReadBool("show_grid", FShowGrid);
  FSnapGrid = element.ReadBool("snap_grid", FSnapGrid);
  FGridResolution = element.ReadInteger("grid_resolution", FGridResolution);
  FCompactPalette = element.ReadBool("compact_palette", FCompactPalette);
}

void TDesktopOptions::SaveDesktopToXml(shared::TXmlNode& element) const {
  TWindowItemOptions::SaveDesktopToXml(element);
  shared::TXmlNodeList& children = element.Children();
  children.Add("show_grid").SetAsBoolean(FShowGrid);
  children.Add("snap_grid").SetAsBoolean(FSnapGrid);
  children.Add("grid_resolution").SetAsInteger(FGridResolution);
  children.Add("compact_palette").SetAsBoolean(FCompactPalette);
}

// ---- TScriptEditorOptions -----------------------------------------------

void TScriptEditorOptions::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TScriptEditorOptions*>(&source);
  if (other == nullptr || other == this) return;
  // The font name, size and indent go through their setters, so only the values that differ from
  // the source notify.
  WithUpdate([&] {
    TWindowItemOptions::Assign(source);
    SetFontName(other->FFontName);
    SetFontSize(other->FFontSize);
    SetBlockIndent(other->FBlockIndent);
  });
}

// Store compares the stored std::string with the string_view and assigns it only when the text
// differs.
void TScriptEditorOptions::SetFontName(std::string_view value) { Store(FFontName, value); }
void TScriptEditorOptions::SetFontSize(std::int32_t value) { Store(FFontSize, value); }
void TScriptEditorOptions::SetBlockIndent(std::int32_t value) { Store(FBlockIndent, value); }

void TScriptEditorOptions::LoadDesktopFromXml(const shared::TXmlNode& element) {
  TWindowItemOptions::LoadDesktopFromXml(element);
  FFontName = element.ReadString("font_name", FFontName);
  FFontSize = element.ReadInteger("font_size", FFontSize);
  FBlockIndent = element.ReadInteger("block_indent", FBlockIndent);
}

void TScriptEditorOptions::SaveDesktopToXml(shared::TXmlNode& element) const {
  TWindowItemOptions::SaveDesktopToXml(element);
  shared::TXmlNodeList& children = element.Children();
  children.Add("font_name").SetValue(FFontName);
  children.Add("font_size").SetAsInteger(FFontSize);
  children.Add("block_indent").SetAsInteger(FBlockIndent);
}

// ---- TTerminalOptions ---------------------------------------------------

void TTerminalOptions::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TTerminalOptions*>(&source);
  if (other == nullptr || other == this) return;
  // Copies the base flag, FShowEcho and FShowHexView through their setters inside one WithUpdate.
  WithUpdate([&] {
    TWindowItemOptions::Assign(source);
    SetShowEcho(other->FShowEcho);
    SetShowHexView(other->FShowHexView);
  });
}

void TTerminalOptions::SetShowEcho(bool value) { Store(FShowEcho, value); }
void TTerminalOptions::SetShowHexView(bool value) { Store(FShowHexView, value); }
void TTerminalOptions::SetLimitConversations(bool value) { Store(FLimitConversations, value); }
void TTerminalOptions::SetConversationLimit(std::int32_t value) {
  Store(FConversationLimit, value);
}

// The plain part carries the conversation limit fields and the echo flag. The hex-view flag is
// read separately from the "_dsk" node.
void TTerminalOptions::LoadFromXml(const shared::TXmlNode& element) {
  TWindowItemOptions::LoadFromXml(element);
  FLimitConversations = element.ReadBool("limit_conversations", FLimitConversations);
  FConversationLimit = element.ReadInteger("conversation_limit", FConversationLimit);
  FShowEcho = element.ReadBool("show_echo", FShowEcho);
}

// Only the hex-view flag is in the desktop part; everything else comes from LoadFromXml.
void TTerminalOptions::LoadDesktopFromXml(const shared::TXmlNode& element) {
  TWindowItemOptions::LoadDesktopFromXml(element);
  FShowHexView = element.ReadBool("show_hex_view", FShowHexView);
}

// Mirrors LoadFromXml: the base flag first, then the three plain terminal fields.
void TTerminalOptions::SaveToXml(shared::TXmlNode& element) const {
  TWindowItemOptions::SaveToXml(element);
  shared::TXmlNodeList& children = element.Children();
  children.Add("limit_conversations").SetAsBoolean(FLimitConversations);
  children.Add("conversation_limit").SetAsInteger(FConversationLimit);
  children.Add("show_echo").SetAsBoolean(FShowEcho);
}

void TTerminalOptions::SaveDesktopToXml(shared::TXmlNode& element) const {
  TWindowItemOptions::SaveDesktopToXml(element);
  element.Children().Add("show_hex_view").SetAsBoolean(FShowHexView);
}

// ---- Window-item option elements ----------------------------------------

void LoadWindowItemOptions(TWindowItemOptions& options, const shared::TXmlNode& parent) {
  // Looks for the child named by GetNodeName(). When it is absent the options are left as they are
  // and no field is reset.
  if (const shared::TXmlNode* node = parent.Children().NodeByName(options.GetNodeName())) {
    options.LoadFromXml(*node);
  }
}

void LoadWindowItemDesktopOptions(TWindowItemOptions& options, const shared::TXmlNode& parent) {
  // The desktop part sits in a sibling node whose name adds "_dsk" to the group's node name: a
  // node name of "chart" is read from "chart_dsk".
  if (const shared::TXmlNode* node = parent.Children().NodeByName(options.GetNodeName() + "_dsk")) {
    options.LoadDesktopFromXml(*node);
  }
}

void SaveWindowItemOptions(const TWindowItemOptions& options, shared::TXmlNode& parent) {
  // Adds a new child named after the group and lets the options object fill it with its plain
  // part.
  options.SaveToXml(parent.Children().Add(options.GetNodeName()));
}

void SaveWindowItemDesktopOptions(const TWindowItemOptions& options, shared::TXmlNode& parent) {
  // The counterpart of LoadWindowItemDesktopOptions: adds the "_dsk" child and writes the desktop
  // part into it.
  options.SaveDesktopToXml(parent.Children().Add(options.GetNodeName() + "_dsk"));
}

}  // namespace surpio::runtime
