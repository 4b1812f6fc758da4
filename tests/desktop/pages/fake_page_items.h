#pragma once
// In-memory page items and host for the page tests: items keep their raw
// values, record every call, and report updates to the page that registered
// them the way the window does (InItemUpdate set while a page shows one).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/pages/page_host.h"
#include "desktop/pages/page_item.h"

namespace surpio::desk::test {

class TFakePageHost;

class TFakePageItem final : public TPageItem {
 public:
  TFakePageItem(TFakePageHost& host, std::string title, std::string symbol, std::int32_t usage,
                std::int32_t digits, std::int32_t format, double multiplier, std::int32_t count);

  [[nodiscard]] const void* Handle() const noexcept override { return this; }
  [[nodiscard]] std::int64_t GetValueAsInt() override { return GetValuesAsInt(0); }
  void SetValueAsInt(std::int64_t value) override;
  [[nodiscard]] std::string GetValueAsText() override;
  [[nodiscard]] std::int64_t GetValuesAsInt(std::int32_t index) override;
  void SetValuesAsInt(std::int32_t index, std::int64_t value) override;
  [[nodiscard]] std::string GetAllValuesAsText() override;
  void SetAllValuesAsText(const std::string& text) override;
  void SetValueToWriteAsInt(std::int64_t value) override;
  void ForceUpdate() override;
  void TriggerRead() override;
  void SetUsage(std::int32_t usage) override;

  // Sets the raw value without a record (as a read would).
  void Put(std::int64_t value) { FValues.at(0) = value; }

  const std::string Title;
  const std::string Symbol;
  const std::int32_t Digits;
  const std::int32_t Format;
  const double Multiplier;
  std::int32_t Usage;
  // "SetValueAsInt 5", "ForceUpdate", "TriggerRead", "SetUsage 1" ...
  std::vector<std::string> Calls;

 private:
  TFakePageHost& FHost;
  std::vector<std::int64_t> FValues;
};

class TFakePageHost final : public TPageHost {
 public:
  TPageItem* AddDataItem(TPageSeam& page, const std::string& title, const std::string& symbol,
                         std::int32_t usage, std::int32_t digits, std::int32_t format,
                         double multiplier, std::int32_t count, std::int32_t dataType) override;
  void RemoveDataItem(TPageItem* item) override;
  [[nodiscard]] bool InItemUpdate() const override { return FInUpdate; }
  [[nodiscard]] bool BlinkPhase() const override { return Blink; }
  [[nodiscard]] bool LoadingFile() const override { return Loading; }
  [[nodiscard]] bool Writing() const override { return WriteRunning; }
  [[nodiscard]] bool StoringForWrite() const override { return ForWrite; }
  bool WriteNow(TPageItem& item, std::int64_t value, TCommandOwner& owner) override;
  void ForgetOwner(const TCommandOwner& owner) override { Forgotten.push_back(&owner); }

  // The item of that title; null when none.
  [[nodiscard]] TFakePageItem* Item(const std::string& title) const;
  // Sets the item's raw value and shows it on its page as an update would;
  // the page's answer.
  bool Update(const std::string& title, std::int64_t value);
  bool Update(TFakePageItem& item);
  // Delivers the updates that ForceUpdate calls asked for, in order.
  void DeliverForced();
  [[nodiscard]] std::size_t Count() const noexcept { return FItems.size(); }

  bool Blink = false;
  bool Loading = false;
  bool WriteRunning = false;
  bool ForWrite = false;
  // Direct writes queued: (title, value).
  std::vector<std::pair<std::string, std::int64_t>> Writes;
  // The owner of each direct write, and the owners that went away.
  std::vector<const TCommandOwner*> WriteOwners;
  std::vector<const TCommandOwner*> Forgotten;
  bool RefuseWrites = false;

 private:
  friend class TFakePageItem;
  struct TEntry {
    std::unique_ptr<TFakePageItem> Item;
    TPageSeam* Page;
  };
  std::vector<TEntry> FItems;
  std::vector<TFakePageItem*> FForced;
  bool FInUpdate = false;
};

}  // namespace surpio::desk::test
