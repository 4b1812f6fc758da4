#pragma once
// Operations on an address segment list (TAppSegments, app_segments.h).
// A list without a segment array counts as empty whatever its Count says.

#include <cstdint>
#include <span>

#include "shared/base/app_segments.h"

namespace surpio::shared {

struct TAppSegmentsBounds {
  std::uint32_t Lowest = 0xFFFFFFFFu;  // lowest Address
  std::uint64_t HighestEnd = 0;        // highest Address + Length
  std::uint32_t Longest = 0;           // largest Length
};

// Bounds of the list; an empty list gives the start values above.
[[nodiscard]] TAppSegmentsBounds AppSegmentsBounds(const TAppSegments& list) noexcept;

// Frees every segment's data, then the array, and leaves Segments null; Count
// is not changed.
void AppSegmentsFree(TAppSegments& list) noexcept;

// Deep copy: same count, a new array and a new data block per segment (zeros
// where a source segment has no data block; Reserved written as 0). The
// target's previous array is not freed (free it first when it owns one).
// Throws std::bad_alloc when memory runs out; the target is then unchanged.
void AppSegmentsCopy(TAppSegments& target, const TAppSegments& source);

// Appends the bytes cut into blocks of blockSize, at baseAddress + i * blockSize;
// the last block holds the rest. A block size of 0 appends nothing. Throws
// std::bad_alloc when memory runs out; the list is then unchanged.
void AppSegmentsAddBytes(TAppSegments& list, std::span<const std::uint8_t> bytes,
                         std::uint32_t blockSize, std::uint32_t baseAddress);

}  // namespace surpio::shared
