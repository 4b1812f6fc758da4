/*
 * TFakeOwner plays the item's list and hands out a TFakeProject, which hands out a TFakeResolver
 * for symbols and TFakeCollections for read data. Tests set the public fields to shape each
 * answer. They then read the counters and recorded calls (Calls, Reads, Writes, Captures, Records,
 * Messages) to see what the item asked for. TestSettings gives conversion tests one fixed number
 * and date format.
 */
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

  // Tables is what HasTables answers; Symbols maps a full symbol text to the resolution and
  // aliases returned for it.
  bool Tables = true;
  std::map<std::string, TEntry> Symbols;
  int Calls = 0;

  [[nodiscard]] bool HasTables() const override { return Tables; }

  bool ResolveSymbol(std::string_view fullSymbol, TSymbolResolution& result,
                     TValueAliases* aliases) override {
    ++Calls;
    // ElementCount is set to 1 before the lookup, so even a failed resolution leaves the caller
    // with one element.
    result.ElementCount = 1;
    const auto it = Symbols.find(std::string(fullSymbol));
    if (it == Symbols.end()) return false;
    result = it->second.Result;
    // Aliases are replaced only when the caller asks for them and the entry has some; otherwise
    // the caller's alias list keeps what it held.
    if (aliases != nullptr && !it->second.Aliases.empty()) {
      aliases->Clear();
      for (const auto& [value, text] : it->second.Aliases) {
        aliases->Add(std::make_unique<TValueAlias>(value, text));
      }
    }
    return true;
  }
};

// Read collections that serve what the test puts in: one area per
// collection index and start address, with its samples (newest first).
class TFakeCollections : public TItemReadCollections {
 public:
  struct TArea {
    int Index;
    shared::TAddressValue Address;
    std::int32_t Size;
    std::int32_t ElementSize;
    bool BigEndian;
  };

  std::map<std::string, int> Ids;  // collection id -> index
  std::vector<TArea> Added;
  // Samples served for (index, address).
  std::map<std::pair<int, std::uint32_t>, std::vector<std::vector<std::uint8_t>>> Samples;
  int Reads = 0;

  [[nodiscard]] int IndexOfReadCollection(std::string_view id) const override {
    const auto it = Ids.find(std::string(id));
    return it == Ids.end() ? -1 : it->second;
  }
  void AddReadCollectionArea(int index, shared::TAddressValue address, std::int32_t size,
                             std::int32_t elementSize, bool bigEndian) override {
    Added.push_back({index, address, size, elementSize, bigEndian});
  }
  // Compares like the kernel: changed when a served sample differs.
  bool GetReadCollectionValues(int index, shared::TAddressValue address, std::int32_t size,
                               std::int32_t, bool, std::vector<std::vector<std::uint8_t>>& samples,
                               std::vector<double>& times, bool& changed) override {
    ++Reads;
    // Samples are keyed by collection index and numeric address; an unknown pair returns false
    // with samples, times and changed untouched.
    const auto it = Samples.find({index, shared::AddressOf(address)});
    if (it == Samples.end()) return false;
    changed = false;
    samples.resize(it->second.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
      std::vector<std::uint8_t> bytes = it->second[k];
      // Each served sample is cut or zero-padded to the requested size: a served {7} read with
      // size 2 becomes {7, 0}.
      bytes.resize(static_cast<std::size_t>(size), 0);
      // changed turns true when any sample differs from what the caller's vector held in that
      // slot, so a second read of the same samples reports no change.
      if (samples[k] != bytes) changed = true;
      samples[k] = bytes;
    }
    // Every sample gets the time 1.0, and element size and byte order are ignored.
    times.assign(samples.size(), 1.0);
    return true;
  }
};

// One recorded CmdWrite call, with address, data, mask and delay as passed.
struct TWrite {
  std::uint32_t Address;
  std::vector<std::uint8_t> Data;
  std::vector<std::uint8_t> Mask;
  std::int32_t Delay;
};

class TFakeProject : public TItemProject {
 public:
  bool BigEndian = false;
  std::int32_t BytesPerAddress = 1;
  std::int32_t AddressWidth = 0;
  bool Connected = false;
  // All right bits are set by default, so HasRight grants everything until a test clears bits; a
  // mask is granted only when all its bits are present.
  std::uint32_t Rights = 0xFFFFFFFF;
  TFakeResolver* DebugInfo = nullptr;
  TFakeCollections* Collections = nullptr;  // null: no thread
  std::vector<TWrite> Writes;

  [[nodiscard]] bool GetBigEndian() const override { return BigEndian; }
  [[nodiscard]] std::int32_t GetBytesPerAddress() const override { return BytesPerAddress; }
  [[nodiscard]] std::int32_t GetAddressWidth() const override { return AddressWidth; }
  [[nodiscard]] bool GetConnected() const override { return Connected; }
  [[nodiscard]] bool HasRight(std::uint32_t mask) const override { return (Rights & mask) == mask; }
  void CmdWrite(std::uint32_t address, std::span<const std::uint8_t> data,
                std::span<const std::uint8_t> mask, std::int32_t delay) override {
    Writes.push_back({address, {data.begin(), data.end()}, {mask.begin(), mask.end()}, delay});
  }
  [[nodiscard]] TSymbolResolver* GetDebugInfo() const override { return DebugInfo; }
  [[nodiscard]] TItemReadCollections* GetReadCollections() override { return Collections; }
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
  std::string ReadCollectionId = "read";

  [[nodiscard]] TItemProject* GetItemProject() const override { return Project; }
  [[nodiscard]] int IndexOfItem(const TDataItem& item) const override {
    // Only the item stored in Held is found, at index 0.
    return &item == Held ? 0 : -1;
  }
  [[nodiscard]] std::string CaptureItemUndo(const TDataItem& item) override {
    ++Captures;
    // Each capture is counted; the text is before: plus the title when UndoEnabled, and empty
    // otherwise.
    return UndoEnabled ? "before:" + item.GetTitle() : std::string();
  }
  void RecordItemChange(TDataItem& item, const std::string& oldText) override {
    // Each record joins the captured text with the title after the change, so a test sees both
    // sides in one string.
    Records.push_back(oldText + "|after:" + item.GetTitle());
  }
  void ReportItemMessage(std::uint8_t, const std::string& text) override {
    Messages.push_back(text);
  }
  [[nodiscard]] const std::string& GetReadCollectionId() const override {
    return ReadCollectionId;
  }
  // With Extracts set the list gives its item up as a real list does.
  bool Extracts = false;
  void ExtractItem(TDataItem& item) override {
    // Without Extracts the base class handles the call; with it, the held item is forgotten and
    // detached from its list.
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

  // One hook call may raise several counters, while Calls counts the calls themselves; the hook
  // captures this log by pointer.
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
  // Fixed separators and day-month-year order give every conversion test the same formats.
  TFormatSettings s;
  s.DecimalSeparator = ".";
  s.DateSeparator = "/";
  s.TimeSeparator = ":";
  s.ShortDateOrder = TDateOrder::kDayMonthYear;
  return s;
}

}  // namespace surpio::runtime::test
