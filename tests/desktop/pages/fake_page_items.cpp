#include "tests/desktop/pages/fake_page_items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "desktop/shell/items/page_seam.h"

namespace surpio::desk::test {

TFakePageItem::TFakePageItem(TFakePageHost& host, std::string title, std::string symbol,
                             std::int32_t usage, std::int32_t digits, std::int32_t format,
                             double multiplier, std::int32_t count)
    : Title(std::move(title)),
      Symbol(std::move(symbol)),
      Digits(digits),
      Format(format),
      Multiplier(multiplier),
      Usage(usage),
      FHost(host),
      FValues(static_cast<std::size_t>(std::max(count, 1)), 0) {}

void TFakePageItem::SetValueAsInt(std::int64_t value) {
  Calls.push_back("SetValueAsInt " + std::to_string(value));
  FValues.at(0) = value;
}

// Scaled items show their decimals, plain ones at least Digits digits.
std::string TFakePageItem::GetValueAsText() {
  // Format 4 items hold text, one character per value. Scaled values print Digits decimals: 755 ×
  // 0.1 with Digits 1 gives "75.5". Plain values are zero-padded to Digits: 7 with Digits 3 gives
  // "007".
  if (Format == 4) return GetAllValuesAsText();
  char text[64];
  if (Multiplier != 1.0) {
    std::snprintf(text, sizeof text, "%.*f", Digits,
                  static_cast<double>(FValues.at(0)) * Multiplier);
  } else {
    std::snprintf(text, sizeof text, "%0*lld", Digits, static_cast<long long>(FValues.at(0)));
  }
  return text;
}

std::int64_t TFakePageItem::GetValuesAsInt(std::int32_t index) {
  // at() throws for an index outside the item's value count.
  return FValues.at(static_cast<std::size_t>(index));
}

void TFakePageItem::SetValuesAsInt(std::int32_t index, std::int64_t value) {
  Calls.push_back("SetValuesAsInt " + std::to_string(index) + " " + std::to_string(value));
  FValues.at(static_cast<std::size_t>(index)) = value;
}

std::string TFakePageItem::GetAllValuesAsText() {
  std::string text;
  for (const std::int64_t value : FValues) {
    // The first zero value ends the text.
    if (value == 0) break;
    text.push_back(static_cast<char>(value));
  }
  return text;
}

void TFakePageItem::SetAllValuesAsText(const std::string& text) {
  Calls.push_back("SetAllValuesAsText " + text);
  // Every value is rewritten: unused positions become 0, and text longer than the value count is
  // cut.
  for (std::size_t i = 0; i < FValues.size(); ++i)
    FValues[i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

void TFakePageItem::SetValueToWriteAsInt(std::int64_t value) {
  // Only logged; the stored value does not change.
  Calls.push_back("SetValueToWriteAsInt " + std::to_string(value));
}

void TFakePageItem::ForceUpdate() {
  Calls.push_back("ForceUpdate");
  // Delivered later by DeliverForced, not at once.
  FHost.FForced.push_back(this);
}

void TFakePageItem::TriggerRead() { Calls.push_back("TriggerRead"); }

void TFakePageItem::SetUsage(std::int32_t usage) {
  Calls.push_back("SetUsage " + std::to_string(usage));
  Usage = usage;
}

TPageItem* TFakePageHost::AddDataItem(TPageSeam& page, const std::string& title,
                                      const std::string& symbol, std::int32_t usage,
                                      std::int32_t digits, std::int32_t format, double multiplier,
                                      std::int32_t count, std::int32_t /*dataType*/) {
  // Untitled items (an output's type) may repeat.
  if (!title.empty() && Item(title) != nullptr)
    throw std::logic_error("title registered twice: " + title);
  FItems.push_back({std::make_unique<TFakePageItem>(*this, title, symbol, usage, digits, format,
                                                    multiplier, count),
                    &page});
  return FItems.back().Item.get();
}

void TFakePageHost::RemoveDataItem(TPageItem* item) {
  // Also removed from the forced queue, so DeliverForced never reaches a freed item.
  std::erase(FForced, item);
  std::erase_if(FItems, [item](const TEntry& entry) { return entry.Item.get() == item; });
}

bool TFakePageHost::WriteNow(TPageItem& item, std::int64_t value, TCommandOwner& owner) {
  if (RefuseWrites) return false;
  // The title, value and owner are recorded for tests to check.
  Writes.emplace_back(static_cast<TFakePageItem&>(item).Title, value);
  WriteOwners.push_back(&owner);
  return true;
}

TFakePageItem* TFakePageHost::Item(const std::string& title) const {
  // A linear search that returns the first item with the title.
  for (const TEntry& entry : FItems)
    if (entry.Item->Title == title) return entry.Item.get();
  return nullptr;
}

bool TFakePageHost::Update(const std::string& title, std::int64_t value) {
  TFakePageItem* item = Item(title);
  // An unknown title throws rather than passing silently.
  if (item == nullptr) throw std::logic_error("no item " + title);
  item->Put(value);
  return Update(*item);
}

bool TFakePageHost::Update(TFakePageItem& item) {
  for (const TEntry& entry : FItems) {
    if (entry.Item.get() != &item) continue;
    // FInUpdate is true only while the page handles the update and is reset even when it throws.
    // An item the host does not own yields false.
    FInUpdate = true;
    try {
      const bool taken = entry.Page->ItemUpdated(item.Handle());
      FInUpdate = false;
      return taken;
    } catch (...) {
      FInUpdate = false;
      throw;
    }
  }
  return false;
}

void TFakePageHost::DeliverForced() {
  // Moved out first, so items forced again during delivery queue for the next call instead of
  // changing this loop. The clear gives the moved-from vector a known empty state.
  const std::vector<TFakePageItem*> forced = std::move(FForced);
  FForced.clear();
  for (TFakePageItem* item : forced) Update(*item);
}

}  // namespace surpio::desk::test
