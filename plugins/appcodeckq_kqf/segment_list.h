#pragma once
// An owned address segment list in the boundary layout (TAppSegments) that
// the codec hands the runtime to read (the runtime copies what it keeps). A
// list of millions of small segments costs little more than its records and
// bytes: the data lie in blocks shared among the segments, and a large record
// array grows without being copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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
  // Frees the data blocks and the array.
  void Clear() noexcept;

  [[nodiscard]] std::uint32_t Count() const noexcept { return FList.Count; }
  [[nodiscard]] bool Empty() const noexcept { return FList.Count == 0; }
  // The record as the runtime reads it; valid until the next change.
  [[nodiscard]] const shared::TAppSegments& Record() const noexcept { return FList; }
  [[nodiscard]] std::span<const shared::TAppSegment> Segments() const noexcept {
    return {FList.Segments, FList.Segments != nullptr ? FList.Count : 0};
  }

 private:
  // Room for length bytes of a segment's data.
  std::uint8_t* Reserve(std::size_t length);
  // The array holds capacity records afterwards. Throws std::bad_alloc.
  void ResizeArray(std::uint32_t capacity);
  void FreeArray() noexcept;

  shared::TAppSegments FList{0, nullptr};
  std::uint32_t FCapacity = 0;
  std::size_t FMappedBytes = 0;  // size of the array's own mapping; 0: from the heap
  std::vector<std::unique_ptr<std::uint8_t[]>> FBlocks;
  std::size_t FBlockLeft = 0;  // unused bytes at the end of the last shared block
};

}  // namespace surpio::codec
