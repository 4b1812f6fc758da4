/*
 * Keeps non-overlapping byte blocks in a map keyed by base address. Every read, write and mapping
 * check goes through RegionFor, which finds the one region that must hold the whole range. The
 * three AddRegion forms all end in the vector overload, which does the range and overlap checks.
 */
#include "tools/devsim/sim_memory.h"

#include <algorithm>

#include "shared/base/error.h"

namespace surpio::devsim {

void TSimMemory::AddRegion(std::uint32_t base, std::size_t size, std::uint8_t fill) {
  AddRegion(base, std::vector<std::uint8_t>(size, fill));
}

void TSimMemory::AddRegion(std::uint32_t base, std::span<const std::uint8_t> bytes) {
  AddRegion(base, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void TSimMemory::AddRegion(std::uint32_t base, std::vector<std::uint8_t>&& bytes) {
  const std::uint64_t end = std::uint64_t{base} + bytes.size();
  if (end > 0x100000000ull) throw shared::InvalidArgument("memory region wraps past 4 GiB");
  // A region at the same base is removed first, so replacing it with a different size is not seen
  // as an overlap with itself.
  FRegions.erase(base);
  for (const auto& [otherBase, data] : FRegions) {
    const std::uint64_t otherEnd = std::uint64_t{otherBase} + data.size();
    // Half-open ranges overlap only when each one starts before the other ends; regions that
    // merely touch are allowed.
    if (base < otherEnd && otherBase < end) throw shared::InvalidArgument("memory regions overlap");
  }
  FRegions.emplace(base, std::move(bytes));
}

// Templated on Self so that const and non-const callers share one lookup and get a pointer of
// matching constness.
template <typename Self>
auto TSimMemory::RegionFor(Self& self, std::uint32_t address, std::size_t length,
                           std::size_t& offset) -> decltype(&self.FRegions.begin()->second) {
  // upper_bound gives the first base above address; stepping back gives the region with the
  // greatest base at or below it.
  auto it = self.FRegions.upper_bound(address);
  if (it == self.FRegions.begin()) return nullptr;
  --it;
  const std::uint64_t start = std::uint64_t{address} - it->first;
  // Both checks avoid overflow. For a region at 0x1000 of 0x100 bytes, address 0x10F0 with length
  // 0x20 gives start 0xF0, and 0x20 > 0x10 rejects it. Length 0 right at the end is accepted.
  if (start > it->second.size() || length > it->second.size() - start) return nullptr;
  offset = static_cast<std::size_t>(start);
  return &it->second;
}

std::optional<std::vector<std::uint8_t>> TSimMemory::Read(std::uint32_t address,
                                                          std::size_t length) const {
  std::size_t offset = 0;
  const auto* region = RegionFor(*this, address, length, offset);
  if (region == nullptr) return std::nullopt;
  return std::vector<std::uint8_t>(region->begin() + static_cast<std::ptrdiff_t>(offset),
                                   region->begin() + static_cast<std::ptrdiff_t>(offset + length));
}

bool TSimMemory::Mapped(std::uint32_t address, std::size_t length) const {
  std::size_t offset = 0;
  return RegionFor(*this, address, length, offset) != nullptr;
}

bool TSimMemory::Write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  std::size_t offset = 0;
  auto* region = RegionFor(*this, address, bytes.size(), offset);
  if (region == nullptr) return false;
  std::copy(bytes.begin(), bytes.end(), region->begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

}  // namespace surpio::devsim
