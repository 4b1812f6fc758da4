#pragma once
// An owned address segment list in the boundary layout (TAppSegments): one
// malloc'd array and one malloc'd block per segment, so that the codec can
// hand the record itself to the runtime and free it with AppSegmentsFree.

#include <cstdint>
#include <span>

#include "shared/base/app_segments.h"

namespace surpio::codec {

class TSegmentList {
 public:
  TSegmentList() = default;
  TSegmentList(const TSegmentList&) = delete;
  TSegmentList& operator=(const TSegmentList&) = delete;
  TSegmentList(TSegmentList&& other) noexcept;
  TSegmentList& operator=(TSegmentList&& other) noexcept;
  ~TSegmentList() { Clear(); }

  // Appends a segment holding a copy of bytes (no block for an empty span).
  // The array grows by half its size, ten entries at least. Throws
  // std::bad_alloc; the list is then unchanged.
  void Add(std::uint32_t address, std::span<const std::uint8_t> bytes);
  // Shrinks the array to the count (no array at all for an empty list).
  void Trim();
  // Frees every block and the array.
  void Clear() noexcept;

  [[nodiscard]] std::uint32_t Count() const noexcept { return FList.Count; }
  [[nodiscard]] bool Empty() const noexcept { return FList.Count == 0; }
  // The record as the runtime reads it; valid until the next change.
  [[nodiscard]] const shared::TAppSegments& Record() const noexcept { return FList; }
  [[nodiscard]] std::span<const shared::TAppSegment> Segments() const noexcept {
    return {FList.Segments, FList.Segments != nullptr ? FList.Count : 0};
  }

 private:
  shared::TAppSegments FList{0, nullptr};
  std::uint32_t FCapacity = 0;
};

}  // namespace surpio::codec
