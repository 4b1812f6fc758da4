#include "plugins/appcodeckq_kqf/segment_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "shared/base/app_segment_list.h"

namespace surpio::codec {

namespace {

// Smallest growth of the array.
constexpr std::uint32_t kGrowBy = 10;

}  // namespace

TSegmentList::TSegmentList(TSegmentList&& other) noexcept
    : FList(std::exchange(other.FList, shared::TAppSegments{0, nullptr})),
      FCapacity(std::exchange(other.FCapacity, 0)) {}

TSegmentList& TSegmentList::operator=(TSegmentList&& other) noexcept {
  if (this != &other) {
    Clear();
    FList = std::exchange(other.FList, shared::TAppSegments{0, nullptr});
    FCapacity = std::exchange(other.FCapacity, 0);
  }
  return *this;
}

void TSegmentList::Add(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (FList.Count == FCapacity) {
    constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint32_t>::max();
    if (FCapacity == kMaxCount) throw std::bad_alloc();
    // Growing by a share of what is there keeps a list of many small segments
    // from copying its array over and over; Trim gives the spare back.
    const std::uint32_t capacity = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        kMaxCount, std::uint64_t{FCapacity} + std::max(kGrowBy, FCapacity / 2)));
    void* grown = std::realloc(static_cast<void*>(FList.Segments),
                               std::size_t{capacity} * sizeof(shared::TAppSegment));
    if (grown == nullptr) throw std::bad_alloc();
    FList.Segments = static_cast<shared::TAppSegment*>(grown);
    FCapacity = capacity;
  }
  std::uint8_t* block = nullptr;
  if (!bytes.empty()) {
    block = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, bytes.data(), bytes.size());
  }
  shared::TAppSegment& segment = FList.Segments[FList.Count];
  segment.Address = address;
  segment.Length = static_cast<std::uint32_t>(bytes.size());
  segment.Reserved = 0;
  segment.Data = block;
  ++FList.Count;
}

void TSegmentList::Trim() {
  if (FList.Count == FCapacity) return;
  if (FList.Count == 0) {
    std::free(FList.Segments);
    FList.Segments = nullptr;
    FCapacity = 0;
    return;
  }
  void* trimmed = std::realloc(static_cast<void*>(FList.Segments),
                               std::size_t{FList.Count} * sizeof(shared::TAppSegment));
  if (trimmed == nullptr) throw std::bad_alloc();
  FList.Segments = static_cast<shared::TAppSegment*>(trimmed);
  FCapacity = FList.Count;
}

void TSegmentList::Clear() noexcept {
  shared::AppSegmentsFree(FList);
  FList = shared::TAppSegments{0, nullptr};
  FCapacity = 0;
}

}  // namespace surpio::codec
