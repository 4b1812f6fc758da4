#pragma once
// Test helpers that write small ELF32 files with hand-made DWARF, for the
// cases a compiler does not produce (big-endian files, broken units, odd
// forms and expressions).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace surpio::dbgsym::test {

// A growing byte buffer in one byte order.
class TBytes {
 public:
  explicit TBytes(bool bigEndian = false) : FBigEndian(bigEndian) {}

  TBytes& U8(std::uint64_t v) { return UInt(v, 1); }
  TBytes& U16(std::uint64_t v) { return UInt(v, 2); }
  TBytes& U32(std::uint64_t v) { return UInt(v, 4); }
  TBytes& U64(std::uint64_t v) { return UInt(v, 8); }
  TBytes& UInt(std::uint64_t v, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t shift = 8 * (FBigEndian ? size - 1 - i : i);
      FData.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    return *this;
  }
  TBytes& ULeb(std::uint64_t v) {
    do {
      std::uint8_t byte = v & 0x7F;
      v >>= 7;
      if (v != 0) byte |= 0x80;
      FData.push_back(byte);
    } while (v != 0);
    return *this;
  }
  TBytes& SLeb(std::int64_t v) {
    for (;;) {
      const std::uint8_t byte = v & 0x7F;
      v >>= 7;
      if ((v == 0 && (byte & 0x40) == 0) || (v == -1 && (byte & 0x40) != 0)) {
        FData.push_back(byte);
        return *this;
      }
      FData.push_back(byte | 0x80);
    }
  }
  TBytes& Str(std::string_view text) {
    FData.insert(FData.end(), text.begin(), text.end());
    FData.push_back(0);
    return *this;
  }
  TBytes& Raw(const std::vector<std::uint8_t>& bytes) {
    FData.insert(FData.end(), bytes.begin(), bytes.end());
    return *this;
  }
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
      FData[at + i] = static_cast<std::uint8_t>(v >> (8 * (FBigEndian ? 3 - i : i)));
    }
  }

  [[nodiscard]] std::size_t Size() const noexcept { return FData.size(); }
  [[nodiscard]] const std::vector<std::uint8_t>& Data() const noexcept { return FData; }
  [[nodiscard]] bool BigEndian() const noexcept { return FBigEndian; }

 private:
  std::vector<std::uint8_t> FData;
  bool FBigEndian;
};

struct TElfSection {
  std::string Name;
  std::vector<std::uint8_t> Data;
  std::uint32_t Flags = 0;
};

// An ELF file: header, section contents, section headers (a null one first,
// the name table last). elfClass 1 is ELF32, 2 ELF64 (with an ELF32 layout,
// which is all a loader that refuses it looks at).
inline std::vector<std::uint8_t> BuildElf(const std::vector<TElfSection>& sections, bool bigEndian,
                                          std::uint8_t elfClass = 1) {
  constexpr std::size_t kHeaderSize = 52;
  constexpr std::size_t kSectionHeaderSize = 40;
  TBytes names(bigEndian);
  names.U8(0);
  std::vector<std::uint32_t> nameOffsets;
  for (const TElfSection& section : sections) {
    nameOffsets.push_back(static_cast<std::uint32_t>(names.Size()));
    names.Str(section.Name);
  }
  const auto shstrtabName = static_cast<std::uint32_t>(names.Size());
  names.Str(".shstrtab");

  TBytes file(bigEndian);
  file.Raw({0x7F, 'E', 'L', 'F', elfClass, static_cast<std::uint8_t>(bigEndian ? 2 : 1), 1, 0});
  file.Raw(std::vector<std::uint8_t>(8, 0));
  file.U16(2).U16(3).U32(1).U32(0).U32(0);  // type, machine, version, entry, phoff
  const std::size_t shoffAt = file.Size();
  file.U32(0).U32(0);                   // shoff (patched), flags
  file.U16(kHeaderSize).U16(0).U16(0);  // ehsize, phentsize, phnum
  file.U16(kSectionHeaderSize).U16(sections.size() + 2).U16(sections.size() + 1);

  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // offset, size
  for (const TElfSection& section : sections) {
    placed.emplace_back(static_cast<std::uint32_t>(file.Size()),
                        static_cast<std::uint32_t>(section.Data.size()));
    file.Raw(section.Data);
  }
  const auto namesOffset = static_cast<std::uint32_t>(file.Size());
  file.Raw(names.Data());
  const auto shoff = static_cast<std::uint32_t>(file.Size());
  file.PatchU32(shoffAt, shoff);

  const auto header = [&](std::uint32_t name, std::uint32_t type, std::uint32_t flags,
                          std::uint32_t offset, std::uint32_t size) {
    file.U32(name).U32(type).U32(flags).U32(0).U32(offset).U32(size).U32(0).U32(0).U32(1).U32(0);
  };
  header(0, 0, 0, 0, 0);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    header(nameOffsets[i], 1, sections[i].Flags, placed[i].first, placed[i].second);
  }
  header(shstrtabName, 3, 0, namesOffset, static_cast<std::uint32_t>(names.Size()));
  return file.Data();
}

// Writes .debug_abbrev, .debug_info and .debug_str by hand. Entries are
// written into Info() between BeginUnit and EndUnit; references are offsets
// within the unit (Here() - UnitStart()).
class TDwarfBuilder {
 public:
  explicit TDwarfBuilder(bool bigEndian = false, std::uint16_t version = 4,
                         std::uint8_t addressSize = 4)
      : FAbbrev(bigEndian),
        FInfo(bigEndian),
        FStr(bigEndian),
        FVersion(version),
        FAddressSize(addressSize) {}

  // One abbreviation: code, tag, children, then (attribute, form) pairs.
  TDwarfBuilder& Abbrev(std::uint64_t code, std::uint32_t tag, bool children,
                        const std::vector<std::pair<std::uint32_t, std::uint32_t>>& attributes) {
    FAbbrev.ULeb(code).ULeb(tag).U8(children ? 1 : 0);
    for (const auto& [attribute, form] : attributes) FAbbrev.ULeb(attribute).ULeb(form);
    FAbbrev.ULeb(0).ULeb(0);
    return *this;
  }
  void EndAbbrevs() { FAbbrev.ULeb(0); }
  [[nodiscard]] std::size_t AbbrevSize() const noexcept { return FAbbrev.Size(); }

  void BeginUnit() {
    FUnitStart = FInfo.Size();
    FInfo.U32(0).U16(FVersion).U32(0).U8(FAddressSize);
  }
  // Sets the unit length; extra is added to the true length (to break it).
  void EndUnit(std::int64_t extra = 0) {
    const auto length = static_cast<std::int64_t>(FInfo.Size() - FUnitStart - 4) + extra;
    FInfo.PatchU32(FUnitStart, static_cast<std::uint32_t>(length));
  }

  [[nodiscard]] TBytes& Info() noexcept { return FInfo; }
  [[nodiscard]] TBytes& Strings() noexcept { return FStr; }
  [[nodiscard]] std::size_t UnitStart() const noexcept { return FUnitStart; }
  // The offset a unit-relative reference to the next entry holds.
  [[nodiscard]] std::uint32_t Here() const noexcept {
    return static_cast<std::uint32_t>(FInfo.Size() - FUnitStart);
  }

  // Adds a text to .debug_str and gives its offset.
  std::uint32_t String(std::string_view text) {
    const auto offset = static_cast<std::uint32_t>(FStr.Size());
    FStr.Str(text);
    return offset;
  }

  [[nodiscard]] std::vector<TElfSection> Sections(bool withStr = true) const {
    std::vector<TElfSection> sections{{".text", {0x90, 0x90, 0x90, 0x90}},
                                      {".debug_abbrev", FAbbrev.Data()},
                                      {".debug_info", FInfo.Data()}};
    if (withStr) sections.push_back({".debug_str", FStr.Data()});
    return sections;
  }
  [[nodiscard]] std::vector<std::uint8_t> Elf(bool withStr = true) const {
    return BuildElf(Sections(withStr), FInfo.BigEndian());
  }

 private:
  TBytes FAbbrev;
  TBytes FInfo;
  TBytes FStr;
  std::uint16_t FVersion;
  std::uint8_t FAddressSize;
  std::size_t FUnitStart = 0;
};

}  // namespace surpio::dbgsym::test
