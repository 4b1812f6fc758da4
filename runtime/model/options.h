#pragma once
// Option records kept with a project or in the global settings document: the
// host's general options, the project options that data items and the kernel
// consult, and one record per kind of window item, whose settings are split
// into a default part (element "<name>") and a desktop part ("<name>_dsk").
//
// Loading never fails: a missing element or a text that does not convert
// keeps the current value, and loads write the fields without notification.
// Setters compare first and notify only a real change (floats also when
// either value is not a number); no setter clamps.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/model/base_object.h"
#include "shared/base/tick_count.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

// Options of the host program; the runtime only keeps them.
class TGeneralOptions {
 public:
  // last_update_check_date is the local date and time of creation.
  TGeneralOptions();

  // Reads the general_options child of parent when there is one.
  void LoadFromXml(const shared::TXmlNode& parent);
  // Adds general_options to parent.
  void SaveToXml(shared::TXmlNode& parent) const;

  bool BackupFiles = true;
  bool CheckForUpdates = true;
  bool ShowQuickNavigation = true;
  bool ShowWelcomePage = true;
  std::int32_t UpdateCheckPeriod = 7;
  shared::TDateTime LastUpdateCheckDate = 0.0;
};

// Byte order, address widths and system id of a project's target.
class TProjectOptions : public TBaseObject {
 public:
  using TChangeEvent = std::function<void(TProjectOptions& sender)>;

  TProjectOptions() = default;

  // Copies every option from another TProjectOptions through the setters in
  // one update; any other source is ignored.
  void Assign(const TBaseObject& source) override;

  // Identifier of the group's primary project, in identifier form.
  [[nodiscard]] const std::string& PrimaryProjectId() const noexcept { return FPrimaryProjectId; }
  [[nodiscard]] std::int32_t SystemId() const noexcept { return FSystemId; }
  // Element width of pointer-like data items that set none.
  [[nodiscard]] std::int32_t AddressWidth() const noexcept { return FAddressWidth; }
  [[nodiscard]] bool AutoLoadDebugInfo() const noexcept { return FAutoLoadDebugInfo; }
  [[nodiscard]] std::int32_t BytesPerAddress() const noexcept { return FBytesPerAddress; }
  void SetBytesPerAddress(std::int32_t value);
  // 0 little-endian; any other value big-endian.
  [[nodiscard]] std::uint8_t Endianness() const noexcept { return FEndianness; }
  [[nodiscard]] bool LiveUpdate() const noexcept { return FLiveUpdate; }
  [[nodiscard]] bool ProtocolEnabled() const noexcept { return FProtocolEnabled; }
  void SetProtocolEnabled(bool value);

  // Listener, set by the owning project.
  void SetOnChange(TChangeEvent event) { FOnChange = std::move(event); }

  // Reads the project_options child of parent when there is one;
  // bytes_per_address is clamped to 1..4 and primary_project_id converted to
  // identifier form.
  void LoadFromXml(const shared::TXmlNode& parent);
  void SaveToXml(shared::TXmlNode& parent) const;

 protected:
  void DoChanged() override;

 private:
  template <class T, class V>
  void Store(T& field, const V& value);

  std::string FPrimaryProjectId;
  std::int32_t FSystemId = 0;
  std::int32_t FAddressWidth = 4;
  bool FAutoLoadDebugInfo = false;
  std::int32_t FBytesPerAddress = 1;
  std::uint8_t FEndianness = 0;
  bool FLiveUpdate = false;
  bool FProtocolEnabled = true;
  TChangeEvent FOnChange;
};

// Base of the window-item option records: the `default` flag of the default
// part and the change listener.
class TWindowItemOptions : public TBaseObject {
 public:
  using TChangeEvent = std::function<void(TWindowItemOptions& sender)>;

  TWindowItemOptions() = default;

  // The base copies the default flag from any TWindowItemOptions; each
  // record copies (in one update) only from a source of its own class.
  void Assign(const TBaseObject& source) override;

  // Element name of the default part; the desktop part adds "_dsk".
  [[nodiscard]] virtual std::string GetNodeName() const = 0;

  [[nodiscard]] bool Default() const noexcept { return FDefault; }
  void SetDefault(bool value);

  void SetOnChange(TChangeEvent event) { FOnChange = std::move(event); }

  // element is the default part's or the desktop part's own element.
  virtual void LoadFromXml(const shared::TXmlNode& element);
  virtual void LoadDesktopFromXml(const shared::TXmlNode& element);
  virtual void SaveToXml(shared::TXmlNode& element) const;
  virtual void SaveDesktopToXml(shared::TXmlNode& element) const;

 protected:
  void DoChanged() override;

  template <class T, class V>
  void Store(T& field, const V& value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void StoreFloat(double& field, double value);

 private:
  bool FDefault = true;
  TChangeEvent FOnChange;
};

// Edit modes of a table.
inline constexpr std::uint8_t kEditModeNoEdit = 0;
inline constexpr std::uint8_t kEditModeEditValue = 1;
inline constexpr std::uint8_t kEditModeEditAll = 2;

class TTableOptions : public TWindowItemOptions {
 public:
  static constexpr int kColumnCount = 14;

  TTableOptions();

  void Assign(const TBaseObject& source) override;
  [[nodiscard]] std::string GetNodeName() const override { return "table_options"; }

  // index 0..13; InvalidArgument outside.
  [[nodiscard]] bool Columns(int index) const;
  void SetColumns(int index, bool value);
  [[nodiscard]] bool Enabled(int index) const;
  void SetEnabled(int index, bool value);
  [[nodiscard]] std::uint8_t Mode() const noexcept { return FMode; }
  void SetMode(std::uint8_t value);

  void LoadDesktopFromXml(const shared::TXmlNode& element) override;
  void SaveDesktopToXml(shared::TXmlNode& element) const override;

 private:
  std::array<bool, kColumnCount> FColumns{};
  std::array<bool, kColumnCount> FEnabled{};
  std::uint8_t FMode = kEditModeEditAll;
};

// Pack formats of stored chart data.
inline constexpr std::uint8_t kPackFormatNone = 0;
inline constexpr std::uint8_t kPackFormatLzo = 1;
inline constexpr std::uint8_t kPackFormatZlib = 2;

class TChartOptions : public TWindowItemOptions {
 public:
  TChartOptions() = default;

  void Assign(const TBaseObject& source) override;
  [[nodiscard]] std::string GetNodeName() const override { return "chart_options"; }

  [[nodiscard]] bool DataStore() const noexcept { return FDataStore; }
  void SetDataStore(bool value);
  [[nodiscard]] std::uint8_t DataPackFormat() const noexcept { return FDataPackFormat; }
  void SetDataPackFormat(std::uint8_t value);
  [[nodiscard]] bool ExternalFile() const noexcept { return FExternalFile; }
  void SetExternalFile(bool value);
  [[nodiscard]] std::int32_t MaxTimeWindow() const noexcept { return FMaxTimeWindow; }
  void SetMaxTimeWindow(std::int32_t value);
  [[nodiscard]] std::int32_t SeriesLineWidth() const noexcept { return FSeriesLineWidth; }
  void SetSeriesLineWidth(std::int32_t value);
  [[nodiscard]] bool FastChart() const noexcept { return FFastChart; }
  void SetFastChart(bool value);
  [[nodiscard]] double TimeMaximum() const noexcept { return FTimeMaximum; }
  void SetTimeMaximum(double value);
  [[nodiscard]] bool TimeAutoMaximum() const noexcept { return FTimeAutoMaximum; }
  void SetTimeAutoMaximum(bool value);
  [[nodiscard]] double VertMaximum() const noexcept { return FVertMaximum; }
  void SetVertMaximum(double value);
  [[nodiscard]] double TimeMinimum() const noexcept { return FTimeMinimum; }
  void SetTimeMinimum(double value);
  [[nodiscard]] double TimeStep() const noexcept { return FTimeStep; }
  void SetTimeStep(double value);
  [[nodiscard]] bool VertAutoMaximum() const noexcept { return FVertAutoMaximum; }
  void SetVertAutoMaximum(bool value);
  [[nodiscard]] bool TimeAutoMinimum() const noexcept { return FTimeAutoMinimum; }
  void SetTimeAutoMinimum(bool value);
  [[nodiscard]] double VertMinimum() const noexcept { return FVertMinimum; }
  void SetVertMinimum(double value);
  [[nodiscard]] bool VertAutoMinimum() const noexcept { return FVertAutoMinimum; }
  void SetVertAutoMinimum(bool value);

  void LoadFromXml(const shared::TXmlNode& element) override;
  void SaveToXml(shared::TXmlNode& element) const override;

 private:
  bool FDataStore = false;
  std::uint8_t FDataPackFormat = kPackFormatLzo;
  bool FExternalFile = true;
  std::int32_t FMaxTimeWindow = 720;
  std::int32_t FSeriesLineWidth = 2;
  bool FFastChart = false;
  double FTimeMaximum = 10.0;
  bool FTimeAutoMaximum = true;
  double FVertMaximum = 100.0;
  double FTimeMinimum = 0.0;
  double FTimeStep = 100.0;
  bool FVertAutoMaximum = true;
  bool FTimeAutoMinimum = true;
  double FVertMinimum = 0.0;
  bool FVertAutoMinimum = true;
};

class TDesktopOptions : public TWindowItemOptions {
 public:
  TDesktopOptions() = default;

  void Assign(const TBaseObject& source) override;
  [[nodiscard]] std::string GetNodeName() const override { return "desktop_options"; }

  [[nodiscard]] bool ShowGrid() const noexcept { return FShowGrid; }
  void SetShowGrid(bool value);
  [[nodiscard]] bool SnapGrid() const noexcept { return FSnapGrid; }
  void SetSnapGrid(bool value);
  [[nodiscard]] std::int32_t GridResolution() const noexcept { return FGridResolution; }
  void SetGridResolution(std::int32_t value);
  [[nodiscard]] bool CompactPalette() const noexcept { return FCompactPalette; }
  void SetCompactPalette(bool value);

  void LoadDesktopFromXml(const shared::TXmlNode& element) override;
  void SaveDesktopToXml(shared::TXmlNode& element) const override;

 private:
  bool FShowGrid = true;
  bool FSnapGrid = true;
  std::int32_t FGridResolution = 8;
  bool FCompactPalette = true;
};

class TScriptEditorOptions : public TWindowItemOptions {
 public:
  TScriptEditorOptions() = default;

  void Assign(const TBaseObject& source) override;
  [[nodiscard]] std::string GetNodeName() const override { return "script_options"; }

  [[nodiscard]] const std::string& FontName() const noexcept { return FFontName; }
  void SetFontName(std::string_view value);
  [[nodiscard]] std::int32_t FontSize() const noexcept { return FFontSize; }
  void SetFontSize(std::int32_t value);
  [[nodiscard]] std::int32_t BlockIndent() const noexcept { return FBlockIndent; }
  void SetBlockIndent(std::int32_t value);

  void LoadDesktopFromXml(const shared::TXmlNode& element) override;
  void SaveDesktopToXml(shared::TXmlNode& element) const override;

 private:
  std::string FFontName = "Courier New";
  std::int32_t FFontSize = 10;
  std::int32_t FBlockIndent = 4;
};

class TTerminalOptions : public TWindowItemOptions {
 public:
  TTerminalOptions() = default;

  // Copies show_echo and show_hex_view; the conversation limit stays.
  void Assign(const TBaseObject& source) override;
  [[nodiscard]] std::string GetNodeName() const override { return "terminal_options"; }

  [[nodiscard]] bool ShowEcho() const noexcept { return FShowEcho; }
  void SetShowEcho(bool value);
  [[nodiscard]] bool ShowHexView() const noexcept { return FShowHexView; }
  void SetShowHexView(bool value);
  [[nodiscard]] bool LimitConversations() const noexcept { return FLimitConversations; }
  void SetLimitConversations(bool value);
  [[nodiscard]] std::int32_t ConversationLimit() const noexcept { return FConversationLimit; }
  void SetConversationLimit(std::int32_t value);

  void LoadFromXml(const shared::TXmlNode& element) override;
  void LoadDesktopFromXml(const shared::TXmlNode& element) override;
  void SaveToXml(shared::TXmlNode& element) const override;
  void SaveDesktopToXml(shared::TXmlNode& element) const override;

 private:
  bool FShowEcho = true;
  bool FShowHexView = true;
  bool FLimitConversations = false;
  std::int32_t FConversationLimit = 500;
};

// The default part from parent's child named GetNodeName (any letter case);
// nothing when it is missing.
void LoadWindowItemOptions(TWindowItemOptions& options, const shared::TXmlNode& parent);
// The desktop part from the child named GetNodeName + "_dsk".
void LoadWindowItemDesktopOptions(TWindowItemOptions& options, const shared::TXmlNode& parent);
// Adds the child GetNodeName with the default part.
void SaveWindowItemOptions(const TWindowItemOptions& options, shared::TXmlNode& parent);
// Adds the child GetNodeName + "_dsk" with the desktop part, also when empty.
void SaveWindowItemDesktopOptions(const TWindowItemOptions& options, shared::TXmlNode& parent);

}  // namespace surpio::runtime
