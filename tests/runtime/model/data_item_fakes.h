#pragma once
// Fakes of the objects around a data item: its owning list, the list's project
// and the project's debug information.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/model/data_item.h"
#include "runtime/model/format_settings.h"
#include "runtime/model/item_owner.h"

namespace surpio::runtime::test {

// Resolves the symbols it was told about; counts its calls.
class TFakeResolver : public TSymbolResolver {
 public:
  struct TEntry {
    TSymbolResolution Result;
    std::vector<std::pair<std::int32_t, std::string>> Aliases;
  };

  bool Tables = true;
  std::map<std::string, TEntry> Symbols;
  int Calls = 0;

  [[nodiscard]] bool HasTables() const override { return Tables; }

  bool ResolveSymbol(std::string_view fullSymbol, TSymbolResolution& result,
                     TValueAliases* aliases) override {
    ++Calls;
    result.ElementCount = 1;
    const auto it = Symbols.find(std::string(fullSymbol));
    if (it == Symbols.end()) return false;
    result = it->second.Result;
    if (aliases != nullptr && !it->second.Aliases.empty()) {
      aliases->Clear();
      for (const auto& [value, text] : it->second.Aliases) {
        aliases->Add(std::make_unique<TValueAlias>(value, text));
      }
    }
    return true;
  }
};

class TFakeProject : public TItemProject {
 public:
  bool BigEndian = false;
  std::int32_t BytesPerAddress = 1;
  std::int32_t AddressWidth = 0;
  bool Connected = false;
  std::uint32_t Rights = 0xFFFFFFFF;
  TFakeResolver* DebugInfo = nullptr;

  [[nodiscard]] bool GetBigEndian() const override { return BigEndian; }
  [[nodiscard]] std::int32_t GetBytesPerAddress() const override { return BytesPerAddress; }
  [[nodiscard]] std::int32_t GetAddressWidth() const override { return AddressWidth; }
  [[nodiscard]] bool GetConnected() const override { return Connected; }
  [[nodiscard]] bool HasRight(std::uint32_t mask) const override { return (Rights & mask) == mask; }
  void CmdWrite(std::uint32_t, std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                std::int32_t) override {}
  [[nodiscard]] TSymbolResolver* GetDebugInfo() const override { return DebugInfo; }
};

// An owning list that holds nothing itself; it records undo calls.
class TFakeOwner : public TItemOwner {
 public:
  TFakeProject* Project = nullptr;
  bool UndoEnabled = false;
  const TDataItem* Held = nullptr;
  int Captures = 0;
  std::vector<std::string> Records;
  std::vector<std::string> Messages;

  [[nodiscard]] TItemProject* GetItemProject() const override { return Project; }
  [[nodiscard]] int IndexOfItem(const TDataItem& item) const override {
    return &item == Held ? 0 : -1;
  }
  [[nodiscard]] std::string CaptureItemUndo(const TDataItem& item) override {
    ++Captures;
    return UndoEnabled ? "before:" + item.GetTitle() : std::string();
  }
  void RecordItemChange(TDataItem& item, const std::string& oldText) override {
    Records.push_back(oldText + "|after:" + item.GetTitle());
  }
  void ReportItemMessage(std::uint8_t, const std::string& text) override {
    Messages.push_back(text);
  }
  // With Extracts set the list gives its item up as a real list does.
  bool Extracts = false;
  void ExtractItem(TDataItem& item) override {
    if (!Extracts) return TItemOwner::ExtractItem(item);
    if (&item == Held) Held = nullptr;
    item.SetList(nullptr);
  }
};

// Counts the change hook's calls by kind.
struct THookLog {
  int Settings = 0;
  int Display = 0;
  int Value = 0;
  int MinMax = 0;
  int Calls = 0;

  void Attach(TDataItem& item) {
    item.SetChangeHook([this](TDataItem&, bool settings, bool display, bool value, bool minMax) {
      ++Calls;
      Settings += settings ? 1 : 0;
      Display += display ? 1 : 0;
      Value += value ? 1 : 0;
      MinMax += minMax ? 1 : 0;
    });
  }
};

// The fixed settings every conversion test runs with.
inline TFormatSettings TestSettings() {
  TFormatSettings s;
  s.DecimalSeparator = ".";
  s.DateSeparator = "/";
  s.TimeSeparator = ":";
  s.ShortDateOrder = TDateOrder::kDayMonthYear;
  return s;
}

}  // namespace surpio::runtime::test
