/*
 * Keeps the address areas of a read or write collection and their sample bytes. AddArea merges
 * each new byte range into the first area within reach under the owner's limits, or appends a new
 * area. Optimize then merges the areas among themselves and frees the ones it emptied. Each item
 * computes byte positions from its collection's bytes per address, so every area of one collection
 * uses the same scale. Received bytes enter through StoreBlock or StoreData, and GetValues copies
 * an item's bytes back out of the area that holds them, newest sample first. TComCollections owns
 * a list of collections found by index or id.
 */
#include "runtime/kernel/com_collection.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "runtime/kernel/com_values.h"
#include "shared/base/ascii_case.h"
#include "shared/base/bit_field.h"
#include "shared/base/error.h"
#include "shared/base/item_id.h"
#include "shared/base/tick_count.h"

namespace surpio::runtime {
namespace {

// Clamps a signed count to a size: negative values and 0 both give 0, so a negative size or sample
// count never becomes a huge unsigned length.
std::size_t ToSize(std::int64_t value) noexcept {
  return value > 0 ? static_cast<std::size_t>(value) : 0;
}

}  // namespace

// ---- TComCollectionItem ------------------------------------------------------

std::int64_t TComCollectionItem::BytesPerAddress() const noexcept {
  // An item without an owning collection counts one byte per address.
  return FOwner != nullptr ? FOwner->BytesPerAddress() : 1;
}

std::int64_t TComCollectionItem::ByteStart() const noexcept {
  // Computed in 64 bits, so a large address times the bytes per address cannot overflow 32 bits.
  return static_cast<std::int64_t>(FAddress) * BytesPerAddress();
}

void TComCollectionItem::SetRange(std::uint32_t newAddress, std::int32_t newSize) {
  // A negative size is treated as an empty area.
  if (newSize < 0) newSize = 0;
  // An unchanged range keeps its samples and every byte of them.
  if (newAddress == FAddress && newSize == FSize) return;
  const std::int32_t oldSize = FSize;
  const std::size_t length = ToSize(newSize);
  // resize zero-fills only the bytes beyond the old length; the branches below decide what the
  // kept bytes become.
  FBuffer.resize(length, 0);
  std::uint8_t* const bytes = FBuffer.data();
  if (oldSize <= 0 || newSize < oldSize) {
    std::fill(FBuffer.begin(), FBuffer.end(), std::uint8_t{0});
  } else if (oldSize < newSize) {
    // The old bytes keep their target addresses inside the new range; every
    // other byte (also bytes of later samples) becomes 0.
    std::int64_t shift = 0;
    if (newAddress < FAddress) {
      // Example: an area at address 10 with 4 bytes and 2 bytes per address becomes address 8 with
      // 8 bytes; shift is (10 - 8) x 2 = 4, so the old 4 bytes move to 4..7 and bytes 0..3 are
      // zeroed.
      shift = (static_cast<std::int64_t>(FAddress) - newAddress) * BytesPerAddress();
    }
    // from and kept are clamped to the new length, so the move and both fills stay inside the
    // buffer.
    const std::size_t from = std::min(ToSize(shift), length);
    const std::size_t kept = std::min(ToSize(oldSize), length - from);
    // memmove rather than memcpy, because source and target overlap when the shift is smaller than
    // the old size.
    if (from > 0) std::memmove(bytes + from, bytes, kept);
    std::fill(bytes, bytes + from, std::uint8_t{0});
    std::fill(bytes + from + kept, bytes + length, std::uint8_t{0});
  }
  FSize = newSize;
  FAddress = newAddress;
  // Samples are dropped because the old layout of Size bytes per sample no longer fits. The first
  // sample's bytes stay in the buffer, so a following AddSample and StoreData keep data already
  // written there.
  FSampleCount = 0;
  FTimeStamps.clear();
}

void TComCollectionItem::AddSample() {
  ++FSampleCount;
  FTimeStamps.resize(ToSize(FSampleCount), 0.0);
  // Both vectors are sized to the new count; resize zero-fills only what lies beyond the current
  // length, so after ClearSamples the bytes left in the buffer remain in the first new sample.
  FBuffer.resize(ToSize(static_cast<std::int64_t>(FSize) * FSampleCount), 0);
}

void TComCollectionItem::Stamp() {
  // Needs at least one sample: it writes the newest slot, index SampleCount - 1.
  FTimeStamps[ToSize(FSampleCount - 1)] = shared::NowFromTicks();
}

bool TComCollectionItem::StoreBlock(std::span<const std::uint8_t> data, bool replaceLast) {
  // Only a block of exactly Size bytes is stored, so every sample has the same length and the
  // offset below stays valid.
  if (data.size() != ToSize(FSize)) return false;
  if (FSampleCount == 0 || !replaceLast) AddSample();
  // Offset of the newest sample: with Size 8 and three samples it is (3 - 1) x 8 = 16.
  const std::size_t offset = ToSize(static_cast<std::int64_t>(FSampleCount - 1) * FSize);
  std::copy(data.begin(), data.end(), FBuffer.begin() + static_cast<std::ptrdiff_t>(offset));
  Stamp();
  return true;
}

void TComCollectionItem::StoreData(shared::TAddressValue addressValue,
                                   std::span<const std::uint8_t> data, std::int32_t elementSize,
                                   bool bigEndianBits) {
  const std::size_t n = data.size();
  const std::uint32_t address = shared::AddressOf(addressValue);
  if (n == 0 || address < FAddress) return;
  // Byte offset of the data inside a sample. Example: area at address 100, 2 bytes per address,
  // data at 103 gives at = 3 x 2 = 6, and 4 bytes fit only when Size is at least 10.
  const std::int64_t at = static_cast<std::int64_t>(address - FAddress) * BytesPerAddress();
  if (at + static_cast<std::int64_t>(n) > FSize) return;
  // Empty data has already returned above, so adding a range to a read collection, whose data is
  // empty, never creates a sample.
  if (FSampleCount == 0) AddSample();
  const std::size_t offset =
      ToSize(at + static_cast<std::int64_t>(FSampleCount - 1) * FSize);
  std::uint8_t* const target = FBuffer.data() + offset;

  const std::uint8_t bitPos = shared::BitPosOf(addressValue);
  const std::uint8_t bitWidth = shared::BitWidthOf(addressValue);
  if (bitPos != 0 || bitWidth != 0) {
    // Each element is at least as wide as the bytes the field spans; trailing bytes that do not
    // fill a whole element are left unchanged.
    const std::size_t elem =
        std::max(ToSize(elementSize), shared::BitFieldByteSize(bitPos, bitWidth));
    for (std::size_t k = 0; k + elem <= n; k += elem) {
      shared::CopyBitField(data.subspan(k, elem), elem, bitPos, bitWidth, bigEndianBits,
                           std::span<std::uint8_t>(target + k, elem));
    }
  } else {
    std::copy(data.begin(), data.end(), target);
  }
  Stamp();
}

// ---- TComCollection ----------------------------------------------------------

TComCollection::TComCollection(std::uint8_t mode, std::int32_t systemId,
                               const TComCollectionOwner& owner)
    : FId(shared::NewItemId()), FMode(mode), FOwner(owner), FSystemID(systemId) {}

void TComCollection::Clear() {
  FItems.clear();
  FCursor = 0;
  FPending = false;
}

void TComCollection::ClearSamples() noexcept {
  for (auto& item : FItems) item->ClearSamples();
}

bool TComCollection::HasSamples() const noexcept {
  return std::any_of(FItems.begin(), FItems.end(),
                     [](const auto& item) { return item->SampleCount() > 0; });
}

TComCollectionLimits TComCollection::Limits() const {
  TComCollectionLimits limits = FOwner.CollectionLimits(FSystemID);
  // With a fill-in of 0, areas merge only when they overlap or touch, so a merged write area
  // covers only bytes that some added range supplied.
  if (FMode == kCollectionWrite) limits.DataFillIn = 0;
  return limits;
}

void TComCollection::AddArea(shared::TAddressValue addressValue, std::int32_t size,
                             std::int32_t elementSize, bool bigEndianBits,
                             std::span<const std::uint8_t> data) {
  if (size < 0) return;
  const TComCollectionLimits limits = Limits();
  const std::int64_t fill = limits.DataFillIn;
  const std::int64_t start = static_cast<std::int64_t>(shared::AddressOf(addressValue)) *
                             FBytesPerAddress;
  const std::int64_t end = start + size;
  for (auto& item : FItems) {
    const std::int64_t s = item->ByteStart();
    const std::int64_t e = item->ByteEnd();
    // Example: with fill-in 4, an area [100, 110) takes a new range [112, 120) because 110 + 4 is
    // not below 112; the union [100, 120) is 20 bytes and is used only when that is below
    // MaxCollectionSize.
    if (end < s - fill || e + fill < start) continue;
    const std::int64_t unionStart = std::min(s, start);
    const std::int64_t unionEnd = std::max(e, end);
    if (unionEnd - unionStart >= limits.MaxCollectionSize) continue;
    // The union start is an area start or the new start, both address x FBytesPerAddress, so the
    // division is exact. Growing keeps the area's earlier bytes, so data added before survives.
    item->SetRange(static_cast<std::uint32_t>(unionStart / FBytesPerAddress),
                   static_cast<std::int32_t>(unionEnd - unionStart));
    item->StoreData(addressValue, data, elementSize, bigEndianBits);
    return;
  }
  // No area was in reach, or every union was too large: a new area covers exactly the range. A
  // size of 0 gives an empty area, which Optimize later frees.
  auto item = std::make_unique<TComCollectionItem>(this);
  item->SetRange(shared::AddressOf(addressValue), size);
  item->StoreData(addressValue, data, elementSize, bigEndianBits);
  FItems.push_back(std::move(item));
}

void TComCollection::Optimize() {
  const TComCollectionLimits limits = Limits();
  const std::int64_t fill = limits.DataFillIn;
  std::size_t i = 0;
  while (i < FItems.size()) {
    TComCollectionItem& q = *FItems[i];
    // Empty areas are skipped here and removed by the erase at the end.
    if (q.Size() == 0) {
      ++i;
      continue;
    }
    std::int64_t b = q.ByteStart();
    std::int64_t c = q.ByteEnd();
    bool merged = false;
    for (std::size_t j = i + 1; j < FItems.size(); ++j) {
      TComCollectionItem& r = *FItems[j];
      if (r.Size() <= 0) continue;
      const std::int64_t e = r.ByteStart();
      const std::int64_t f = r.ByteEnd();
      // Same reach test as AddArea, checked against q's working range.
      if (f < b - fill || c + fill < e) continue;
      // The working range stays widened even when this merge is refused, so
      // once it reaches the maximum nothing more merges into q in this scan.
      b = std::min(b, e);
      c = std::max(c, f);
      if (c - b >= limits.MaxCollectionSize) continue;
      // Widening q keeps its bytes, so in a write collection q's pending data survives and r's
      // data is then stored into the union.
      q.SetRange(static_cast<std::uint32_t>(b / FBytesPerAddress), static_cast<std::int32_t>(c - b));
      if (FMode == kCollectionWrite) {
        // Copies at most Size bytes of r's first sample at r's own address, without a bit field;
        // where the ranges overlap, r's bytes overwrite q's.
        const std::size_t length = std::min(static_cast<std::size_t>(r.Size()), r.Buffer().size());
        q.StoreData(shared::MakeAddress(r.Address(), 0, 0),
                    std::span<const std::uint8_t>(r.Buffer().data(), length), 0, false);
      }
      // The emptied r is skipped by later scans and erased at the end.
      r.SetRange(0, 0);
      merged = true;
    }
    // After a merge q is scanned again from i + 1, because its wider range may now reach areas it
    // passed over earlier in this scan.
    if (!merged) ++i;
  }
  std::erase_if(FItems, [](const std::unique_ptr<TComCollectionItem>& item) {
    return item->Size() == 0;
  });
}

bool TComCollection::GetValues(shared::TAddressValue addressValue, std::int32_t size,
                               std::int32_t elementSize, bool bigEndianBits, TValues& values,
                               TTimeStamps& timeStamps, bool& changed) const {
  if (size < 0) return false;
  const std::int64_t start = static_cast<std::int64_t>(shared::AddressOf(addressValue)) *
                             FBytesPerAddress;
  const std::int64_t end = start + size;
  const TComCollectionItem* area = nullptr;
  for (const auto& item : FItems) {
    // Only an area with at least one sample that holds the whole range [start, end) qualifies; the
    // first one in list order wins.
    if (item->SampleCount() > 0 && item->ByteStart() <= start && end <= item->ByteEnd()) {
      area = item.get();
      break;
    }
  }
  if (area == nullptr) return false;

  const int samples = area->SampleCount();
  const std::size_t length = static_cast<std::size_t>(size);
  const std::uint8_t bitPos = shared::BitPosOf(addressValue);
  const std::uint8_t bitWidth = shared::BitWidthOf(addressValue);
  const std::size_t elem = ToSize(elementSize);
  changed = false;
  values.Resize(samples, length);
  timeStamps.Resize(samples);
  for (int j = 0; j < samples; ++j) {
    const std::size_t from =
        ToSize(static_cast<std::int64_t>(j) * area->Size() + (start - area->ByteStart()));
    const std::span<const std::uint8_t> src(area->Buffer().data() + from, length);
    std::vector<std::uint8_t>& dst = values[samples - 1 - j];
    // An entry that already holds the same bytes is left as it is and does not touch changed.
    if (dst.size() == length && std::equal(src.begin(), src.end(), dst.begin())) continue;
    if (bitWidth != 0) {
      // changed is assigned rather than combined, so the last differing sample in oldest-to-newest
      // order decides it; for a bit field, only the field's value counts.
      changed = shared::GetBitField(src, elem, bitPos, bitWidth, bigEndianBits) !=
                shared::GetBitField(dst, elem, bitPos, bitWidth, bigEndianBits);
    } else {
      changed = true;
    }
    dst.assign(src.begin(), src.end());
  }
  for (int j = 0; j < samples; ++j) {
    timeStamps[samples - 1 - j] = area->TimeStamps()[static_cast<std::size_t>(j)];
  }
  return true;
}

TComCollectionItem& TComCollection::Item(int index) {
  // Reuses the const lookup and its bounds check; the const_cast is sound because this object is
  // not const.
  return const_cast<TComCollectionItem&>(std::as_const(*this).Item(index));
}

const TComCollectionItem& TComCollection::Item(int index) const {
  if (index < 0 || index >= Count()) {
    throw shared::InvalidArgument("collection area index out of bounds (" + std::to_string(index) +
                                  " of " + std::to_string(Count()) + ")");
  }
  return *FItems[static_cast<std::size_t>(index)];
}

// ---- TComCollections ---------------------------------------------------------

int TComCollections::Add(std::unique_ptr<TComCollection> collection) {
  if (!collection) throw shared::InvalidArgument("a collection list cannot hold a null collection");
  FItems.push_back(std::move(collection));
  // The new collection is always last, so its index is Count() - 1.
  return Count() - 1;
}

void TComCollections::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.erase(FItems.begin() + index);
}

int TComCollections::IndexOfId(std::string_view id) const {
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    // Only ASCII letters compare without regard to case.
    if (shared::SameTextIgnoreAsciiCase(FItems[i]->Id(), id)) return static_cast<int>(i);
  }
  return -1;
}

int TComCollections::IndexOfExactId(std::string_view id) const {
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->Id() == id) return static_cast<int>(i);
  }
  return -1;
}

TComCollection* TComCollections::At(int index) const noexcept {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(index)].get();
}

}  // namespace surpio::runtime
