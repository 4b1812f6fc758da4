// Damaged files: random truncations and bit flips of real and hand-made
// images (fixed seed, bounded count). Every load ends with a result code and
// never with an exception's code 1; tables that come out hold only indices
// that point at entries.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/plugins/dbgsym_elf/dwarf_writer.h"
#include "tests/plugins/dbgsym_elf/loader_harness.h"

namespace surpio::dbgsym::test {
namespace {

// Reads the whole file as bytes; when the file cannot be opened the result is empty, which the
// size assertion in the truncation test catches.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every (kind, index) pair names an entry of its table.
bool TypeValid(const shared::TDebugInfoTables& t, std::uint32_t kind, std::uint32_t index) {
  // Kinds with a table must index inside it. Any other kind passes only when it is at most 10, so
  // 11 to 255 and anything above 262 fail.
  switch (kind) {
    case 256:
    case 261:
    case 262:
      return index < t.StructCount;
    case 257:
      return index < t.ArrayCount;
    case 258:
      return index < t.BitFieldCount;
    case 259:
      return index < t.PointerCount;
    case 260:
      return index < t.EnumCount;
    default:
      return kind <= 10;
  }
}

// Checks every stored kind and index pair, requires each listed unit to hold at least one symbol
// and each symbol a non-empty name; enumerator names are only read, so each of their pointers gets
// touched.
void CheckTables(const shared::TDebugInfoTables& t) {
  for (std::uint32_t u = 0; u < t.UnitCount; ++u) {
    const shared::TDebugInfoUnit unit = t.Units[u];
    ASSERT_GT(unit.SymbolCount, 0u);
    for (std::uint32_t s = 0; s < unit.SymbolCount; ++s) {
      const shared::TDebugInfoSymbol symbol = unit.Symbols[s];
      ASSERT_TRUE(TypeValid(t, symbol.TypeKind, symbol.TypeIndex));
      ASSERT_FALSE(NameOf(symbol.Name).empty());
    }
  }
  for (std::uint32_t i = 0; i < t.StructCount; ++i) {
    const shared::TDebugInfoStruct s = t.Structs[i];
    for (std::uint32_t m = 0; m < s.MemberCount; ++m) {
      const shared::TDebugInfoMember member = s.Members[m];
      ASSERT_TRUE(TypeValid(t, member.TypeKind, member.TypeIndex));
    }
  }
  for (std::uint32_t i = 0; i < t.ArrayCount; ++i) {
    const shared::TDebugInfoArray a = t.Arrays[i];
    ASSERT_TRUE(TypeValid(t, a.ElementKind, a.ElementIndex));
    ASSERT_TRUE(a.DimensionCount == 0 || a.Dimensions != nullptr);
  }
  for (std::uint32_t i = 0; i < t.PointerCount; ++i) {
    const shared::TDebugInfoPointer p = t.Pointers[i];
    ASSERT_TRUE(TypeValid(t, p.TargetKind, p.TargetIndex));
  }
  for (std::uint32_t i = 0; i < t.EnumCount; ++i) {
    const shared::TDebugInfoEnum e = t.Enums[i];
    for (std::uint32_t k = 0; k < e.EnumeratorCount; ++k) (void)NameOf(e.Enumerators[k].Name);
  }
}

// Loads the bytes in a fresh harness; only success or a format error is accepted, and tables must
// exist exactly when the load succeeded.
void Check(const std::vector<std::uint8_t>& image, const std::string& what) {
  TLoaderHarness h;
  const std::uint32_t result = h.LoadImage(image);
  ASSERT_TRUE(result == shared::kDebugInfoLoadOk || result == shared::kDebugInfoLoadFormatError)
      << what;
  if (result == shared::kDebugInfoLoadOk) {
    ASSERT_NE(h.Tables(), nullptr) << what;
    CheckTables(*h.Tables());
  } else {
    ASSERT_EQ(h.Tables(), nullptr) << what;
  }
}

// The seeds are the DWARF 2 and DWARF 4 fixtures and a hand-built image holding a structure with a
// plain member and a bit field, a 3 by 1 array of that structure, and a pointer to it.
std::vector<std::vector<std::uint8_t>> Seeds() {
  TDwarfWriter w(true);
  w.BeginUnit("be.c");
  const std::uint32_t i32 = w.Base("int", 4, dw::kAteSigned);
  const std::uint32_t s = w.BeginStruct("TItem", 8);
  w.Member("lValue", i32, 0);
  w.BitMember("wBits", w.Base("unsigned short", 2, dw::kAteUnsigned), 2, 3, 4, 4);
  w.EndChildren();
  w.Variable("aItems", w.Array(s, {3, 1}), 0x100);
  w.Variable("pItem", w.Pointer(s), 0x140);
  w.EndUnit();
  return {ReadAll(FixturePath("meter_dwarf2.elf")), ReadAll(FixturePath("meter_dwarf4.elf")),
          w.Elf()};
}

TEST(Fuzz, TruncatedFilesAreRefusedCleanly) {
  // The fixed seed makes every run cut at the same lengths, so a failure's "cut at" message can be
  // reproduced.
  std::mt19937 random(20240613);
  for (const auto& seed : Seeds()) {
    ASSERT_GT(seed.size(), 64u);
    for (int i = 0; i < 120; ++i) {
      // The range ends at size - 1, so each cut is shorter than the seed and can be empty.
      const std::size_t length =
          std::uniform_int_distribution<std::size_t>(0, seed.size() - 1)(random);
      Check(std::vector<std::uint8_t>(seed.begin(),
                                      seed.begin() + static_cast<std::ptrdiff_t>(length)),
            "cut at " + std::to_string(length));
    }
  }
}

TEST(Fuzz, BitFlippedFilesLoadOrAreRefusedCleanly) {
  std::mt19937 random(7);
  for (const auto& seed : Seeds()) {
    for (int i = 0; i < 300; ++i) {
      std::vector<std::uint8_t> image = seed;
      // Each copy gets 1 to 4 flips at random positions; a repeated position and bit flips the bit
      // back.
      const int flips = std::uniform_int_distribution<int>(1, 4)(random);
      std::string what = "flips";
      for (int f = 0; f < flips; ++f) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, image.size() - 1)(random);
        const int bit = std::uniform_int_distribution<int>(0, 7)(random);
        image[at] ^= static_cast<std::uint8_t>(1u << bit);
        what += " " + std::to_string(at) + ":" + std::to_string(bit);
      }
      Check(image, what);
    }
  }
}

}  // namespace
}  // namespace surpio::dbgsym::test
