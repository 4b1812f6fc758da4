#pragma once
// The simulated device's memory: mapped regions, each a byte block at a base
// address. Reads and writes must fall wholly inside one region.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace surpio::devsim {

class TSimMemory {
 public:
  // Maps size bytes of fill at base, replacing any region with the same base.
  // Throws InvalidArgument when the region would wrap past 4 GiB or overlap another.
  void AddRegion(std::uint32_t base, std::size_t size, std::uint8_t fill = 0);
  // Maps a copy of bytes at base (an image section, a blob).
  void AddRegion(std::uint32_t base, std::span<const std::uint8_t> bytes);
  // Maps the bytes themselves at base.
  void AddRegion(std::uint32_t base, std::vector<std::uint8_t>&& bytes);

  // Copies length bytes from address; nullopt unless they are all mapped in one region.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> Read(std::uint32_t address,
                                                              std::size_t length) const;
  // True when [address, address + length) lies wholly in one region.
  [[nodiscard]] bool Mapped(std::uint32_t address, std::size_t length) const;
  // False (nothing written) unless the bytes fall wholly in one region.
  bool Write(std::uint32_t address, std::span<const std::uint8_t> bytes);

  [[nodiscard]] bool Empty() const noexcept { return FRegions.empty(); }

 private:
  // The region holding [address, address + length) and the offset in it.
  template <typename Self>
  static auto RegionFor(Self& self, std::uint32_t address, std::size_t length, std::size_t& offset)
      -> decltype(&self.FRegions.begin()->second);

  std::map<std::uint32_t, std::vector<std::uint8_t>> FRegions;
};

}  // namespace surpio::devsim
