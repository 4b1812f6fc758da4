/*
 * Allocates, copies, grows and releases the C-layout segment lists, using malloc, calloc and free
 * throughout so that AppSegmentsFree can release any list built here. Copy and append build their
 * new arrays completely before touching the target. On an allocation failure they free what they
 * built and rethrow. NewBlock and FreeSegments are the per-segment helpers both rely on.
 */
#include "shared/base/app_segment_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace surpio::shared {

namespace {

std::uint8_t* NewBlock(const std::uint8_t* source, std::size_t length) {
  // A zero length gives a null data block rather than a zero-size allocation.
  if (length == 0) return nullptr;
  auto* block = static_cast<std::uint8_t*>(std::malloc(length));
  if (block == nullptr) throw std::bad_alloc();
  if (source != nullptr) {
    std::memcpy(block, source, length);
  } else {
    // Without a source the block is zero-filled, which is how a segment with null Data is copied.
    std::memset(block, 0, length);
  }
  return block;
}

void FreeSegments(TAppSegment* segments, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) std::free(segments[i].Data);
  std::free(segments);
}

}  // namespace

TAppSegmentsBounds AppSegmentsBounds(const TAppSegments& list) noexcept {
  TAppSegmentsBounds bounds;
  const TAppSegment* segments = list.Segments;
  // The array pointer is checked, not Count, so a Count without an array gives the start values.
  if (segments == nullptr) return bounds;
  for (std::uint32_t i = 0; i < list.Count; ++i) {
    const TAppSegment& s = segments[i];
    bounds.Lowest = std::min(bounds.Lowest, s.Address);
    bounds.HighestEnd =
        std::max<std::uint64_t>(bounds.HighestEnd, std::uint64_t{s.Address} + s.Length);
    bounds.Longest = std::max(bounds.Longest, s.Length);
  }
  return bounds;
}

void AppSegmentsFree(TAppSegments& list) noexcept {
  TAppSegment* segments = list.Segments;
  if (segments == nullptr) return;
  for (std::uint32_t i = 0; i < list.Count; ++i) std::free(segments[i].Data);
  std::free(segments);
  list.Segments = nullptr;
}

void AppSegmentsCopy(TAppSegments& target, const TAppSegments& source) {
  const TAppSegment* from = source.Segments;
  const std::uint32_t count = source.Count;
  // A source with no array leaves the target without one but still copies its Count.
  if (from == nullptr || count == 0) {
    target.Count = count;
    target.Segments = nullptr;
    return;
  }
  // calloc zeroes every Data pointer, so FreeSegments on a partly filled copy frees only the
  // blocks made so far.
  auto* copy = static_cast<TAppSegment*>(std::calloc(count, sizeof(TAppSegment)));
  if (copy == nullptr) throw std::bad_alloc();
  try {
    for (std::uint32_t i = 0; i < count; ++i) {
      copy[i].Address = from[i].Address;
      copy[i].Length = from[i].Length;
      copy[i].Reserved = 0;
      copy[i].Data = NewBlock(from[i].Data, from[i].Length);
    }
  } catch (...) {
    FreeSegments(copy, count);
    throw;
  }
  target.Count = count;
  target.Segments = copy;
}

void AppSegmentsAddBytes(TAppSegments& list, std::span<const std::uint8_t> bytes,
                         std::uint32_t blockSize, std::uint32_t baseAddress) {
  if (blockSize == 0 || bytes.empty()) return;
  // Rounds up: 10 bytes in blocks of 4 give 3 segments at base, base+4 and base+8, the last one 2
  // bytes long.
  const std::size_t n = (bytes.size() + blockSize - 1) / blockSize;
  const std::size_t oldCount = list.Segments != nullptr ? list.Count : 0;
  // The new count must fit the 32-bit Count field; a larger one is reported as bad_alloc.
  if (n > 0xFFFFFFFFu - oldCount) throw std::bad_alloc();
  const std::size_t newCount = oldCount + n;

  // Build the new records first so that a failure leaves the list as it was.
  auto* grown = static_cast<TAppSegment*>(std::calloc(newCount, sizeof(TAppSegment)));
  if (grown == nullptr) throw std::bad_alloc();
  try {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t offset = i * blockSize;
      const std::size_t length = std::min<std::size_t>(blockSize, bytes.size() - offset);
      TAppSegment& s = grown[oldCount + i];
      s.Address = static_cast<std::uint32_t>(baseAddress + offset);
      s.Length = static_cast<std::uint32_t>(length);
      s.Reserved = 0;
      s.Data = NewBlock(bytes.data() + offset, length);
    }
  } catch (...) {
    for (std::size_t i = oldCount; i < newCount; ++i) std::free(grown[i].Data);
    std::free(grown);
    throw;
  }
  // The old records are moved by a raw copy, so their data blocks pass to the new array and only
  // the old array is freed.
  if (oldCount > 0)
    std::memcpy(static_cast<void*>(grown), list.Segments, oldCount * sizeof(TAppSegment));
  std::free(list.Segments);
  list.Segments = grown;
  list.Count = static_cast<std::uint32_t>(newCount);
}

}  // namespace surpio::shared
