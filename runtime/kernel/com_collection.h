#pragma once
// Read and write collections of a communication thread: the address areas
// that data items occupy, merged so that one protocol transfer covers many
// items, with the bytes received for each area (optionally a history of
// time-stamped samples) or the bytes still to be written.
//
// Nothing here is locked: the owning thread keeps its read collections under
// its read-collection lock and its write collections under its
// write-collection lock, and every use goes through those.
//
// Positions: an area covers the byte range [Address x BytesPerAddress, that +
// Size); every merge rule below works on byte positions.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/address_value.h"
#include "shared/base/date_time.h"

namespace surpio::runtime {

class TComCollection;
class TTimeStamps;
class TValues;

// Read modes of a collection.
inline constexpr std::uint8_t kCollectionPeriodic = 0;
inline constexpr std::uint8_t kCollectionOnDemand = 1;
inline constexpr std::uint8_t kCollectionHistory = 2;  // periodic, keeping every sample
inline constexpr std::uint8_t kCollectionWrite = 3;

// What a merge may bridge and how large a merged area may grow, taken from
// the profile of the collection's system.
struct TComCollectionLimits {
  std::int32_t DataFillIn = 0;         // largest gap in bytes that a merge bridges
  std::int32_t MaxCollectionSize = 0;  // a merged area must stay below this many bytes
};

// Where a collection finds its limits (the communication thread). Called
// while the caller holds the collection's lock.
class TComCollectionOwner {
 public:
  virtual ~TComCollectionOwner() = default;
  [[nodiscard]] virtual TComCollectionLimits CollectionLimits(std::int32_t systemId) const = 0;
};

// One contiguous area and its samples.
class TComCollectionItem {
 public:
  explicit TComCollectionItem(const TComCollection* owner) : FOwner(owner) {}

  // Forgets the samples; the buffer keeps its length.
  void ClearSamples() noexcept { FSampleCount = 0; }
  // Moves and resizes the area; the buffer becomes newSize bytes. When it
  // grows, the old bytes keep their target addresses (moved up when the area
  // now starts lower) and the new bytes are 0; when it shrinks it is zeroed.
  // A change of the range drops the samples (their time stamps too), so no
  // sample is ever read beyond the buffer; the same range changes nothing.
  void SetRange(std::uint32_t newAddress, std::int32_t newSize);
  // Appends a sample of Size zero bytes with time stamp 0.
  void AddSample();
  // Stores a received block of exactly Size bytes as the newest sample
  // (replacing it when replaceLast and there is one, else appending) with the
  // current time. Any other length stores nothing; answers whether it stored.
  bool StoreBlock(std::span<const std::uint8_t> data, bool replaceLast);
  // Writes data at the address of addressValue into the newest sample (one is
  // added when there is none) and stamps it. Data starting below the area or
  // ending beyond it, and empty data, change nothing. With a bit field in the
  // address value only the field's bits of each element change.
  void StoreData(shared::TAddressValue addressValue, std::span<const std::uint8_t> data,
                 std::int32_t elementSize, bool bigEndianBits);

  [[nodiscard]] std::uint32_t Address() const noexcept { return FAddress; }
  [[nodiscard]] std::int32_t Size() const noexcept { return FSize; }
  [[nodiscard]] std::int32_t SampleCount() const noexcept { return FSampleCount; }
  // SampleCount samples of Size bytes, oldest first (the buffer may be longer).
  [[nodiscard]] const std::vector<std::uint8_t>& Buffer() const noexcept { return FBuffer; }
  [[nodiscard]] const std::vector<shared::TDateTime>& TimeStamps() const noexcept {
    return FTimeStamps;
  }
  // First byte position and the one past the area.
  [[nodiscard]] std::int64_t ByteStart() const noexcept;
  [[nodiscard]] std::int64_t ByteEnd() const noexcept { return ByteStart() + FSize; }

 private:
  [[nodiscard]] std::int64_t BytesPerAddress() const noexcept;
  void Stamp();

  std::uint32_t FAddress = 0;
  std::vector<std::uint8_t> FBuffer;
  std::int32_t FSize = 0;
  std::int32_t FSampleCount = 0;
  std::vector<shared::TDateTime> FTimeStamps;
  const TComCollection* FOwner;
};

// The areas of one read or write collection.
class TComCollection {
 public:
  // A collection with a new id and no areas. The owner must outlive it.
  TComCollection(std::uint8_t mode, std::int32_t systemId, const TComCollectionOwner& owner);

  TComCollection(const TComCollection&) = delete;
  TComCollection& operator=(const TComCollection&) = delete;

  // Frees every area; Cursor 0, Pending false.
  void Clear();
  void ClearSamples() noexcept;
  // Some area holds a sample.
  [[nodiscard]] bool HasSamples() const noexcept;
  // Adds the range [address x BytesPerAddress, + size) of addressValue and
  // stores data there (empty for read collections). The first area, in list
  // order, that overlaps the range or lies within the data fill-in of it
  // (write collections: fill-in 0) takes the union when that stays below the
  // maximum collection size; otherwise a new area is appended. A negative size
  // adds nothing.
  void AddArea(shared::TAddressValue addressValue, std::int32_t size, std::int32_t elementSize,
               bool bigEndianBits, std::span<const std::uint8_t> data);
  // Merges areas among themselves by the same rule, then frees the areas
  // left empty.
  void Optimize();
  // Copies the samples of the item at addressValue with size bytes from the
  // first area (in list order) that has a sample and holds the whole range:
  // newest sample to values[0], time stamps likewise. changed tells whether
  // the last differing sample differed (for a bit field: in the field's bits).
  // False, with nothing changed, when no area holds the range.
  bool GetValues(shared::TAddressValue addressValue, std::int32_t size, std::int32_t elementSize,
                 bool bigEndianBits, TValues& values, TTimeStamps& timeStamps,
                 bool& changed) const;

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Area at index; throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] TComCollectionItem& Item(int index);
  [[nodiscard]] const TComCollectionItem& Item(int index) const;

  [[nodiscard]] std::int32_t BytesPerAddress() const noexcept { return FBytesPerAddress; }
  // Values below 1 count as 1.
  void SetBytesPerAddress(std::int32_t value) noexcept { FBytesPerAddress = value < 1 ? 1 : value; }
  [[nodiscard]] const std::string& Id() const noexcept { return FId; }
  [[nodiscard]] std::uint8_t Mode() const noexcept { return FMode; }
  void SetMode(std::uint8_t mode) noexcept { FMode = mode; }
  [[nodiscard]] std::int32_t SystemID() const noexcept { return FSystemID; }
  // Next area of the periodic read step.
  [[nodiscard]] std::int32_t Cursor() const noexcept { return FCursor; }
  void SetCursor(std::int32_t value) noexcept { FCursor = value; }
  // A write collection waits for the periodic write.
  [[nodiscard]] bool Pending() const noexcept { return FPending; }
  void SetPending(bool value) noexcept { FPending = value; }

 private:
  [[nodiscard]] TComCollectionLimits Limits() const;

  std::int32_t FBytesPerAddress = 1;
  bool FPending = false;
  std::string FId;
  std::vector<std::unique_ptr<TComCollectionItem>> FItems;
  std::uint8_t FMode;
  std::int32_t FCursor = 0;
  const TComCollectionOwner& FOwner;
  std::int32_t FSystemID;
};

// An owning list of collections.
class TComCollections {
 public:
  // Appends collection (must not be null); its index.
  int Add(std::unique_ptr<TComCollection> collection);
  // Frees the collection at index; nothing outside 0..Count()-1.
  void Delete(int index);
  // First collection whose id equals id once A..Z are lower-cased; -1 when none.
  [[nodiscard]] int IndexOfId(std::string_view id) const;
  // First collection whose id equals id exactly; -1 when none.
  [[nodiscard]] int IndexOfExactId(std::string_view id) const;

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  [[nodiscard]] bool Empty() const noexcept { return FItems.empty(); }
  // Null outside 0..Count()-1.
  [[nodiscard]] TComCollection* At(int index) const noexcept;
  void Clear() noexcept { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TComCollection>> FItems;
};

}  // namespace surpio::runtime
