#include "plugins/appcodeckq_kqf/segment_list.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace surpio::codec {

namespace {

// Smallest growth of the array.
constexpr std::uint32_t kGrowBy = 10;
// Data blocks shared by small segments; a larger segment gets a block of its
// own, so that little of a shared block is left unused.
constexpr std::size_t kSharedBlockSize = 64 * 1024;
constexpr std::size_t kOwnBlockFrom = kSharedBlockSize / 8;
// From this size on the record array has a mapping of its own, which grows
// by moving its pages (mremap) rather than copying them, so that a list of
// millions of segments never holds its records twice.
constexpr std::size_t kMapFrom = 1024 * 1024;

std::size_t PageRound(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

TSegmentList::TSegmentList(TSegmentList&& other) noexcept
    : FList(std::exchange(other.FList, shared::TAppSegments{0, nullptr})),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FMappedBytes(std::exchange(other.FMappedBytes, 0)),
      FBlocks(std::move(other.FBlocks)),
      FBlockLeft(std::exchange(other.FBlockLeft, 0)) {
  other.FBlocks.clear();
}

TSegmentList& TSegmentList::operator=(TSegmentList&& other) noexcept {
  if (this != &other) {
    Clear();
    FList = std::exchange(other.FList, shared::TAppSegments{0, nullptr});
    FCapacity = std::exchange(other.FCapacity, 0);
    FMappedBytes = std::exchange(other.FMappedBytes, 0);
    FBlocks = std::move(other.FBlocks);
    other.FBlocks.clear();
    FBlockLeft = std::exchange(other.FBlockLeft, 0);
  }
  return *this;
}

std::uint8_t* TSegmentList::Reserve(std::size_t length) {
  if (length >= kOwnBlockFrom) {
    FBlocks.reserve(FBlocks.size() + 1);
    // Before the last shared block, whose free end stays in use.
    auto block = std::make_unique_for_overwrite<std::uint8_t[]>(length);
    std::uint8_t* data = block.get();
    FBlocks.insert(FBlocks.end() - (FBlockLeft > 0 ? 1 : 0), std::move(block));
    return data;
  }
  if (length > FBlockLeft) {
    FBlocks.reserve(FBlocks.size() + 1);
    FBlocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kSharedBlockSize));
    FBlockLeft = kSharedBlockSize;
  }
  std::uint8_t* data = FBlocks.back().get() + (kSharedBlockSize - FBlockLeft);
  FBlockLeft -= length;
  return data;
}

void TSegmentList::Add(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (FList.Count == FCapacity) {
    constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint32_t>::max();
    if (FCapacity == kMaxCount) throw std::bad_alloc();
    // Growing by a share of what is there keeps a list of many small segments
    // from copying its array over and over; Trim gives the spare back.
    ResizeArray(static_cast<std::uint32_t>(std::min<std::uint64_t>(
        kMaxCount, std::uint64_t{FCapacity} + std::max(kGrowBy, FCapacity / 2))));
  }
  std::uint8_t* block = nullptr;
  if (!bytes.empty()) {
    block = Reserve(bytes.size());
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
  if (FList.Count != FCapacity) ResizeArray(FList.Count);
}

void TSegmentList::ResizeArray(std::uint32_t capacity) {
  const std::size_t bytes = std::size_t{capacity} * sizeof(shared::TAppSegment);
  void* array = FList.Segments;
  if (bytes == 0) {
    FreeArray();
    array = nullptr;
  } else if (FMappedBytes == 0 && bytes < kMapFrom) {
    array = std::realloc(array, bytes);
    if (array == nullptr) throw std::bad_alloc();
  } else {
    const std::size_t mapped = PageRound(bytes);
    if (FMappedBytes == 0) {
      array = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (array == MAP_FAILED) throw std::bad_alloc();
      if (FList.Count > 0) {
        std::memcpy(array, FList.Segments, std::size_t{FList.Count} * sizeof(shared::TAppSegment));
      }
      std::free(FList.Segments);
    } else if (mapped != FMappedBytes) {
      array = ::mremap(array, FMappedBytes, mapped, MREMAP_MAYMOVE);
      if (array == MAP_FAILED) throw std::bad_alloc();
    }
    FMappedBytes = mapped;
  }
  FList.Segments = static_cast<shared::TAppSegment*>(array);
  FCapacity = capacity;
}

void TSegmentList::FreeArray() noexcept {
  if (FMappedBytes > 0) {
    ::munmap(FList.Segments, FMappedBytes);
  } else {
    std::free(FList.Segments);
  }
  FList.Segments = nullptr;
  FMappedBytes = 0;
}

void TSegmentList::Clear() noexcept {
  FreeArray();
  FList = shared::TAppSegments{0, nullptr};
  FCapacity = 0;
  FBlocks.clear();
  FBlockLeft = 0;
}

}  // namespace surpio::codec
