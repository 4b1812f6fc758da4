// The ELF layer's list of the sections that occupy target memory, against
// readelf -SW tests/data/dbgsym/meter_dwarf4.elf.

#include "plugins/dbgsym_elf/elf_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/plugins/dbgsym_elf/loader_harness.h"

namespace surpio::dbgsym::test {
namespace {

struct TSectionCase {
  const char* Name;
  std::uint32_t Address;
  std::uint32_t Size;
  std::int64_t Offset;  // -1: no bytes in the file (NOBITS)
};

TEST(ElfLayer, AllocatedSectionsAsReadelfListsThem) {
  std::ifstream in(FixturePath("meter_dwarf4.elf"), std::ios::binary);
  std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), {}};
  const TLoadLog log;
  const std::vector<TSectionCase> expected{
      {".text", 0x08049000, 0x7B, 0x1000},     {".rodata", 0x0804A000, 0x24, 0x2000},
      {".eh_frame", 0x0804A024, 0x6C, 0x2024}, {".data.rel.ro", 0x0804BFF0, 0x4, 0x2FF0},
      {".got.plt", 0x0804BFF4, 0xC, 0x2FF4},   {".data", 0x0804C000, 0x18, 0x3000},
      {".bss", 0x0804C020, 0x164, -1}};
  const auto sections = TElfImage(image, log).AllocatedSections();
  ASSERT_EQ(sections.size(), expected.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const TSectionCase& c = expected[i];
    EXPECT_EQ(sections[i].Name, c.Name);
    EXPECT_EQ(sections[i].Address, c.Address) << c.Name;
    EXPECT_EQ(sections[i].Size, c.Size) << c.Name;
    if (c.Offset < 0) {
      EXPECT_TRUE(sections[i].Bytes.empty()) << c.Name;
    } else {
      EXPECT_EQ(sections[i].Bytes.data(), image.data() + c.Offset) << c.Name;
      EXPECT_EQ(sections[i].Bytes.size(), c.Size) << c.Name;
    }
  }

  // .data (section 6 of the table at 0x42EC) pointing past the file's end.
  const std::size_t dataOffsetField = 0x42EC + 6 * 40 + 16;
  image[dataOffsetField + 2] = 0x7F;
  EXPECT_THROW((void)TElfImage(image, log).AllocatedSections(), shared::FormatError);
}

}  // namespace
}  // namespace surpio::dbgsym::test
