#pragma once
// The ELF32 layer: checks the file header, finds sections by name and lists
// the sections that occupy target memory. Only the fields that locate
// sections are read; every offset and size is checked against the image
// before a byte of it is used.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/dbgsym_elf/load_log.h"

namespace surpio::dbgsym {

class TElfImage {
 public:
  // image must outlive the object. Throws LoadRefusedError with an empty message
  // for a file that is no ELF file, with msg::kNo32Bit for another ELF class;
  // logs msg::kBigEndian for a big-endian file. Throws shared::FormatError
  // when the section header table or its name table lies outside the image.
  TElfImage(std::span<const std::uint8_t> image, const TLoadLog& log);

  [[nodiscard]] bool BigEndian() const noexcept { return FBigEndian; }

  // The contents of the last section called name; nullopt when there is
  // none. Throws shared::FormatError when that section lies outside the
  // image, LoadRefusedError(msg::kCompressed) when it is compressed.
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> FindSection(
      std::string_view name) const;

  // A section that occupies target memory (SHF_ALLOC), in file order.
  struct TAllocatedSection {
    std::string_view Name;
    std::uint32_t Address;
    std::uint32_t Size;
    // The section's bytes in the file; empty for one that has none (.bss),
    // whose Size bytes start as zeros.
    std::span<const std::uint8_t> Bytes;
  };
  // Throws shared::FormatError when a section's bytes lie outside the image.
  [[nodiscard]] std::vector<TAllocatedSection> AllocatedSections() const;

 private:
  struct TSection {
    std::string_view Name;
    std::uint32_t Type;
    std::uint32_t Flags;
    std::uint32_t Address;
    std::uint32_t Offset;
    std::uint32_t Size;
  };

  // Throws shared::FormatError when the section lies outside the image.
  [[nodiscard]] std::span<const std::uint8_t> Contents(const TSection& section) const;

  std::span<const std::uint8_t> FImage;
  bool FBigEndian = false;
  std::vector<TSection> FSections;
};

}  // namespace surpio::dbgsym
