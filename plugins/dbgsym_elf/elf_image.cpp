/*
 * Parses just enough of an ELF32 file to locate its sections. The constructor checks the
 * identification bytes and the header, then reads every section header, resolving each name
 * through the section name table. Later lookups slice section bytes out of the same image. Names
 * are views into the image, so the image must outlive the object and its results.
 */
#include "plugins/dbgsym_elf/elf_image.h"

#include "shared/base/byte_cursor.h"

namespace surpio::dbgsym {

using shared::TByteCursor;

namespace {

constexpr std::size_t kElf32HeaderSize = 52;
// The fields read from a section header end with sh_size at 20.
constexpr std::uint32_t kMinSectionHeaderSize = 24;
constexpr std::uint32_t kShfAlloc = 0x2;
constexpr std::uint32_t kShfCompressed = 0x800;
constexpr std::uint32_t kShtNoBits = 8;

// True when [offset, offset + size) lies inside a span of total bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::size_t total) {
  // Offset is compared first so that total - offset cannot wrap; with offset 10, size 5 and total
  // 12, the second test is 5 <= 2 and fails.
  return offset <= total && size <= total - offset;
}

}  // namespace

TElfImage::TElfImage(std::span<const std::uint8_t> image, const TLoadLog& log) : FImage(image) {
  if (image.size() < 4 || image[0] != 0x7F || image[1] != 'E' || image[2] != 'L' ||
      image[3] != 'F') {
    throw LoadRefusedError("");
  }
  // Byte 5 is the data encoding, where 2 means big-endian; it is read before the class check, so a
  // big-endian file of another class still logs the warning before it is refused.
  if (image.size() > 5 && image[5] == 2) {
    FBigEndian = true;
    log.Warning(msg::kBigEndian);
  }
  // Byte 4 is the class, where 1 means 32-bit; a file of exactly 4 bytes is refused here.
  if (image.size() <= 4 || image[4] != 1) throw LoadRefusedError(msg::kNo32Bit);
  if (image.size() < kElf32HeaderSize)
    throw shared::FormatError(image.size(), "ELF header cut short");

  // In the ELF32 header e_shoff sits at 32, and e_shentsize, e_shnum and e_shstrndx follow one
  // another from 46.
  TByteCursor header(image, FBigEndian, 32);
  const std::uint32_t shoff = header.U32();
  header.Seek(46);
  const std::uint16_t shentsize = header.U16();
  const std::uint16_t shnum = header.U16();
  const std::uint16_t shstrndx = header.U16();
  if (!header.Ok()) throw shared::FormatError(header.FailedAt(), "ELF header cut short");
  if (shnum == 0) return;  // no sections, so no DWARF either
  if (shentsize < kMinSectionHeaderSize)
    throw shared::FormatError(46, "section header size too small");
  // The product is formed in 64 bits, so 65535 entries of 65535 bytes cannot overflow the size
  // test.
  if (!Inside(shoff, std::uint64_t{shnum} * shentsize, image.size())) {
    throw shared::FormatError(32, "section header table outside the file");
  }
  if (shstrndx >= shnum) throw shared::FormatError(50, "section name table index out of range");

  struct TRaw {
    std::uint32_t Name, Type, Flags, Address, Offset, Size;
  };
  std::vector<TRaw> raw;
  raw.reserve(shnum);
  // Only the first 24 bytes of each header are read; stepping by shentsize skips the rest of a
  // larger entry, and the bounds test above keeps every start inside the image.
  for (std::uint32_t i = 0; i < shnum; ++i) {
    const std::size_t at = shoff + std::size_t{i} * shentsize;
    TByteCursor cur(image, FBigEndian, at);
    TRaw section{};
    section.Name = cur.U32();
    section.Type = cur.U32();
    section.Flags = cur.U32();
    section.Address = cur.U32();
    section.Offset = cur.U32();
    section.Size = cur.U32();
    if (!cur.Ok()) throw shared::FormatError(at, "section header cut short");
    raw.push_back(section);
  }

  const TRaw& names = raw[shstrndx];
  if (!Inside(names.Offset, names.Size, image.size())) {
    throw shared::FormatError(names.Offset, "section name table outside the file");
  }
  const auto nameTable = image.subspan(names.Offset, names.Size);
  FSections.reserve(raw.size());
  for (const TRaw& section : raw) {
    if (section.Name >= nameTable.size())
      throw shared::FormatError(names.Offset, "section name outside its table");
    // Names are plain bytes, so byte order does not matter; the view points into the image.
    TByteCursor cur(nameTable, false, section.Name);
    const std::string_view name = cur.CString();
    if (!cur.Ok())
      throw shared::FormatError(names.Offset + section.Name, "section name not terminated");
    FSections.push_back(
        {name, section.Type, section.Flags, section.Address, section.Offset, section.Size});
  }
}

// The loop does not stop at a match, so a later section of the same name replaces an earlier one.
std::optional<std::span<const std::uint8_t>> TElfImage::FindSection(std::string_view name) const {
  const TSection* found = nullptr;
  for (const TSection& section : FSections) {
    if (section.Name == name) found = &section;
  }
  if (found == nullptr) return std::nullopt;
  // Bounds are checked before the compressed flag, so a compressed section lying outside the file
  // gives FormatError rather than the refusal.
  const auto contents = Contents(*found);
  if ((found->Flags & kShfCompressed) != 0) throw LoadRefusedError(msg::kCompressed);
  return contents;
}

std::span<const std::uint8_t> TElfImage::Contents(const TSection& section) const {
  if (!Inside(section.Offset, section.Size, FImage.size())) {
    throw shared::FormatError(section.Offset,
                              "section " + std::string(section.Name) + " outside the file");
  }
  return FImage.subspan(section.Offset, section.Size);
}

std::vector<TElfImage::TAllocatedSection> TElfImage::AllocatedSections() const {
  std::vector<TAllocatedSection> sections;
  for (const TSection& section : FSections) {
    if ((section.Flags & kShfAlloc) == 0 || section.Size == 0) continue;
    TAllocatedSection allocated{section.Name, section.Address, section.Size, {}};
    // A NOBITS section has no file bytes, so Bytes stays empty and its offset is never checked.
    if (section.Type != kShtNoBits) allocated.Bytes = Contents(section);
    sections.push_back(allocated);
  }
  return sections;
}

}  // namespace surpio::dbgsym
