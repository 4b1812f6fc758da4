// Hand-made ELF and DWARF for the cases a compiler does not produce: other
// byte orders and classes, missing sections, broken units, odd forms,
// abbreviation codes and location expressions.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/dbgsym_elf/die_reader.h"
#include "plugins/dbgsym_elf/dwarf_reader.h"
#include "plugins/dbgsym_elf/elf_image.h"
#include "tests/plugins/dbgsym_elf/dwarf_writer.h"
#include "tests/plugins/dbgsym_elf/loader_harness.h"

namespace surpio::dbgsym::test {
namespace {

constexpr std::uint8_t kSigned = dw::kAteSigned;
constexpr std::uint8_t kUnsigned = dw::kAteUnsigned;

// A unit with an int, a structure and a variable of each.
TDwarfWriter SimpleUnit(bool bigEndian = false) {
  TDwarfWriter w(bigEndian);
  w.BeginUnit("../src/simple.c");
  const std::uint32_t i32 = w.Base("int", 4, kSigned);
  const std::uint32_t u16 = w.Base("unsigned short", 2, kUnsigned);
  const std::uint32_t s = w.BeginStruct("TPair", 8);
  w.Member("lFirst", i32, 0);
  w.Member("lSecond", i32, 4);
  // The arguments are byte size 2, bit size 3, DWARF bit offset 4 and member location 6; counting
  // 4 bits down from the top of 16 and then 3 wide, the lowest bit is 16 - 4 - 3 = 9.
  w.BitMember("wMode", u16, 2, 3, 4, 6);  // bits 9..11 of the 2-byte unit at 6
  w.EndChildren();
  w.Variable("lCounter", i32, 0x20001000);
  w.Variable("sPair", s, 0x20001010);
  w.Variable("sAlias", w.Typedef("TPairAlias", s), 0x20001020);
  w.EndUnit();
  return w;
}

TEST(ElfLayer, BigEndianFileLogsTheWarningAndReadsSwappedFields) {
  TLoaderHarness h;
  const auto image = SimpleUnit(true).Elf();
  ASSERT_EQ(h.LoadImage(image), shared::kDebugInfoLoadOk);
  ASSERT_FALSE(h.Log().empty());
  // The big-endian warning must be the first log line, before anything from the units.
  EXPECT_EQ(h.Log()[0].first, 2);
  EXPECT_EQ(h.Log()[0].second,
            "This ELF file is encoded in big endian. Big endian loader is still in beta state.");
  const auto* counter = h.Symbol("../src/simple.c", "lCounter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Address, 0x20001000u);
  EXPECT_EQ(counter->TypeKind, shared::kDebugTypeI32);
  // A typedef of a structure is the structure.
  const auto* alias = h.Symbol("../src/simple.c", "sAlias");
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(alias->TypeKind, shared::kDebugTypeStruct);
  // For a structure kind, TypeIndex indexes Structs, so the alias resolves to TPair's own entry
  // rather than a copy under the alias name.
  EXPECT_EQ(NameOf(h.Tables()->Structs[alias->TypeIndex].Name), "TPair");
  const auto* second = TLoaderHarness::Member(h.Struct("TPair"), "lSecond");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Offset, 4u);
  // The DWARF bit offset counts from the most significant bit whatever the
  // byte order, so the position from the least significant bit is the same.
  const auto* mode = TLoaderHarness::Member(h.Struct("TPair"), "wMode");
  EXPECT_EQ(h.Tables()->BitFields[mode->TypeIndex].BitPosition, 9u);
}

TEST(ElfLayer, RefusesOtherClassesMissingDwarfAndNonElfFiles) {
  auto sections = SimpleUnit().Builder().Sections();
  {
    TLoaderHarness h;
    // BuildElf's third argument gives a different ELF class, which is refused with the same
    // message as 64-bit DWARF.
    EXPECT_EQ(h.LoadImage(BuildElf(sections, false, 2)), shared::kDebugInfoLoadFormatError);
    EXPECT_EQ(h.CountLog(1, "Non 32-bit ELF or DWARF format not supported"), 1u);
  }
  {
    auto withoutInfo = sections;
    withoutInfo.erase(withoutInfo.begin() + 2);  // .debug_info
    TLoaderHarness h;
    EXPECT_EQ(h.LoadImage(BuildElf(withoutInfo, false)), shared::kDebugInfoLoadFormatError);
    EXPECT_EQ(h.CountLog(1, "No DWARF data in the ELF file"), 1u);
  }
  {
    const std::string text = "just some text, no ELF";
    TLoaderHarness h;
    // Bytes that are no ELF at all are refused without a single log line.
    EXPECT_EQ(h.LoadImage({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
              shared::kDebugInfoLoadFormatError);
    // An empty log shows no error or warning was written for plain text.
    EXPECT_TRUE(h.Log().empty());
  }
  {
    auto compressed = sections;
    compressed[2].Flags = 0x800;  // SHF_COMPRESSED
    TLoaderHarness h;
    EXPECT_EQ(h.LoadImage(BuildElf(compressed, false)), shared::kDebugInfoLoadFormatError);
    // The match is on the word Compressed alone, so the rest of the message may change.
    EXPECT_EQ(h.CountLog(1, "Compressed"), 1u);
  }
}

TEST(ElfLayer, LastSectionOfAName) {
  auto sections = SimpleUnit().Builder().Sections();
  // An earlier, empty .debug_info that the later one replaces.
  sections.insert(sections.begin(), TElfSection{".debug_info", {}});
  TLoaderHarness h;
  EXPECT_EQ(h.LoadImage(BuildElf(sections, false)), shared::kDebugInfoLoadOk);
  EXPECT_NE(h.Symbol("../src/simple.c", "lCounter"), nullptr);
}

TEST(StringTable, StrpWithoutDebugStrGivesEmptyNamesAndOneWarningEach) {
  TDwarfWriter w;
  // Both abbreviations take their names through DW_FORM_strp, and the image has no .debug_str, so
  // every such name has nothing to point into.
  w.Builder().Abbrev(TDwarfWriter::kLast, dw::kTagStructureType, false,
                     {{dw::kAtName, dw::kFormStrp}, {dw::kAtByteSize, dw::kFormData1}});
  w.Builder().Abbrev(TDwarfWriter::kLast + 1, dw::kTagEnumerationType, false,
                     {{dw::kAtName, dw::kFormStrp}, {dw::kAtByteSize, dw::kFormData1}});
  w.BeginUnit("u.c");
  const std::uint32_t i32 = w.Base("int", 4, kSigned);
  // Each entry is its abbreviation code, a 4-byte string offset of 0 and a one-byte size of 4.
  w.Info().ULeb(TDwarfWriter::kLast).U32(0).U8(4);
  w.Info().ULeb(TDwarfWriter::kLast + 1).U32(0).U8(4);
  w.Variable("lValue", i32, 0x100);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf(false)), shared::kDebugInfoLoadOk);
  // One warning per strp name read: the structure's and the enumeration's.
  EXPECT_EQ(h.CountLog(2, "no string table (.debug_str) found"), 2u);
  // Only the structure lands in Structs; the enumeration still costs a warning but is counted
  // elsewhere.
  ASSERT_EQ(h.Tables()->StructCount, 1u);
  EXPECT_TRUE(h.Tables()->Structs[0].Name == nullptr);
  EXPECT_NE(h.Symbol("u.c", "lValue"), nullptr);
}

TEST(Units, ZeroPaddingAfterTheEntriesIsAccepted) {
  TDwarfWriter w;
  w.BeginUnit("pad.c");
  w.Variable("lValue", w.Base("int", 4, kSigned), 0x100);
  w.EndChildren();
  // Four zero bytes after the last entry, still inside the unit's length, read as null entries and
  // must not log.
  w.Info().U32(0);  // padding inside the unit
  w.Builder().EndUnit();
  TLoaderHarness h;
  EXPECT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  EXPECT_TRUE(h.Log().empty());
  EXPECT_NE(h.Symbol("pad.c", "lValue"), nullptr);
}

TEST(Units, ALengthOneByteTooLongStopsAfterThatUnit) {
  for (const bool last : {true, false}) {
    SCOPED_TRACE(last ? "last unit" : "middle unit");
    TDwarfWriter w;
    w.BeginUnit("first.c");
    w.Variable("lFirst", w.Base("int", 4, kSigned), 0x100);
    w.EndUnit();
    w.BeginUnit("second.c");
    w.Variable("lSecond", w.Base("int", 4, kSigned), 0x200);
    // EndUnit(1) gives second.c a length one byte longer than what was written.
    w.EndUnit(1);
    if (!last) {
      w.BeginUnit("third.c");
      w.Variable("lThird", w.Base("int", 4, kSigned), 0x300);
      w.EndUnit();
    }
    TLoaderHarness h;
    ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
    // The unit is named in the warning, and its own entries are still read, as lSecond shows.
    EXPECT_EQ(h.CountLog(2, "Invalid compile unit size for unit \"second.c\""), 1u);
    EXPECT_NE(h.Symbol("first.c", "lFirst"), nullptr);
    EXPECT_NE(h.Symbol("second.c", "lSecond"), nullptr);
    // A bad length ends the walk, so a unit after it is never read; in the last-unit case third.c
    // is missing anyway.
    EXPECT_EQ(h.Unit("third.c"), nullptr);
  }
}

TEST(Units, SixtyFourBitUnitsAndOtherVersionsAreRefused) {
  {
    TDwarfWriter w;
    w.BeginUnit("u.c");
    w.EndUnit();
    auto sections = w.Builder().Sections();
    // A unit length of 0xFFFFFFFF is the DWARF escape for a 64-bit unit.
    sections[2].Data[0] = sections[2].Data[1] = sections[2].Data[2] = sections[2].Data[3] = 0xFF;
    TLoaderHarness h;
    EXPECT_EQ(h.LoadImage(BuildElf(sections, false)), shared::kDebugInfoLoadFormatError);
    EXPECT_EQ(h.CountLog(1, "Non 32-bit ELF or DWARF format not supported"), 1u);
  }
  for (const std::uint16_t version : {1, 5, 6}) {
    TDwarfWriter w(false, version);
    w.BeginUnit("u.c");
    w.Variable("lValue", w.Base("int", 4, kSigned), 0x100);
    w.EndUnit();
    TLoaderHarness h;
    EXPECT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadFormatError);
    // The refused version is named in the message, once per load.
    EXPECT_EQ(h.CountLog(1, "DWARF version " + std::to_string(version)), 1u);
    // A refused load leaves no tables at all, not an empty set.
    EXPECT_EQ(h.Tables(), nullptr);
  }
}

// A unit of another DWARF version as far as its header: length, version and
// a body this loader never looks into.
void ForeignUnit(TDwarfWriter& w, std::uint16_t version, std::int64_t extra = 0) {
  const std::vector<std::uint8_t> body = {0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00};
  // The length counts the 2-byte version, the 8-byte body and extra; with the 4-byte length field
  // a unit takes 14 bytes when extra is 0.
  w.Info().U32(static_cast<std::uint32_t>(2 + static_cast<std::int64_t>(body.size()) + extra));
  w.Info().U16(version).Raw(body);
}

TEST(Units, UnitsOfOtherVersionsAreSteppedOverAndNamedInOneWarning) {
  TDwarfWriter w;
  ForeignUnit(w, 5);
  w.BeginUnit("app.c");
  w.Variable("lApp", w.Base("int", 4, kSigned), 0x100);
  w.EndUnit();
  // Nine more foreign units follow app.c, ten in all.
  for (const std::uint16_t version : {5, 5, 1, 6, 5, 5, 5, 5, 5}) ForeignUnit(w, version);
  // Each foreign unit takes 14 bytes; app.c's unit 42.
  w.BeginUnit("board.c");
  w.Variable("lBoard", w.Base("int", 4, kSigned), 0x200);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  EXPECT_NE(h.Symbol("app.c", "lApp"), nullptr);
  EXPECT_NE(h.Symbol("board.c", "lBoard"), nullptr);
  ASSERT_EQ(h.Log().size(), 1u);
  EXPECT_EQ(h.Log()[0].first, 2);
  // Offsets: the first foreign unit at 0, app.c from 14 to 56, then one every 14 bytes from 56 to
  // 168; the message names the first eight and counts the two at 154 and 168 as 2 more.
  EXPECT_EQ(h.Log()[0].second,
            "Skipped 10 compile units of a DWARF version this loader does not read (version 5 at "
            "offset 0, version 5 at offset 56, version 5 at offset 70, version 1 at offset 84, "
            "version 6 at offset 98, version 5 at offset 112, version 5 at offset 126, version 5 "
            "at offset 140, and 2 more); DWARF 2, 3 and 4 are read");
}

TEST(Units, AnOtherVersionUnitRunningPastTheSectionEndsTheWalk) {
  TDwarfWriter w;
  w.BeginUnit("app.c");
  w.Variable("lApp", w.Base("int", 4, kSigned), 0x100);
  w.EndUnit();
  // extra 1 makes this unit claim 11 bytes after its length field while only 10 follow.
  ForeignUnit(w, 5, 1);
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  EXPECT_NE(h.Symbol("app.c", "lApp"), nullptr);
  EXPECT_EQ(h.CountLog(2, "claims 11 bytes but 10 remain"), 1u);
  // The cut unit is still counted among the skipped ones, in the same single warning.
  EXPECT_EQ(h.CountLog(2, "Skipped 1 compile unit of a DWARF version"), 1u);
  // Alone, it leaves no readable unit: the file is refused for its version.
  TDwarfWriter alone;
  ForeignUnit(alone, 5, 1);
  TLoaderHarness refused;
  // With no readable unit left the load fails, naming the version and the unit's offset.
  EXPECT_EQ(refused.LoadImage(alone.Elf()), shared::kDebugInfoLoadFormatError);
  EXPECT_EQ(refused.CountLog(1, "DWARF version 5 of the compile unit at offset 0"), 1u);
}

TEST(Entries, UnknownCodeBetweenUnitEntriesKeepsWhatWasRead) {
  TDwarfWriter w;
  w.BeginUnit("u.c");
  w.Variable("lBefore", w.Base("int", 4, kSigned), 0x100);
  // Code 99 stands among the unit's direct children; the walk stops there and keeps lBefore.
  w.Info().ULeb(99);  // no such abbreviation
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  EXPECT_EQ(h.CountLog(2, "Invalid debug info entry code 99, stopping..."), 1u);
  EXPECT_NE(h.Symbol("u.c", "lBefore"), nullptr);
}

TEST(Entries, UnknownCodeInsideAnEntryFailsTheLoad) {
  // Among the children of a skipped entry, and among a structure's members.
  for (const bool skipped : {true, false}) {
    TDwarfWriter w;
    // Entries of tag 0x2E carry children and are not listed, so a bad code among its children is
    // found while stepping over them.
    w.Builder().Abbrev(TDwarfWriter::kLast, 0x2E /* subprogram */, true,
                       {{dw::kAtName, dw::kFormString}});
    w.BeginUnit("u.c");
    const std::uint32_t i32 = w.Base("int", 4, kSigned);
    if (skipped) {
      // The unknown code 77 follows as the first child of the subprogram or of TBroken.
      w.Info().ULeb(TDwarfWriter::kLast).Str("Main");
    } else {
      w.BeginStruct("TBroken", 4);
    }
    w.Info().ULeb(77);
    w.EndChildren();
    w.Variable("lAfter", i32, 0x100);
    w.EndUnit();
    TLoaderHarness h;
    // Unlike code 99 at the unit's top level, a bad code nested inside an entry fails the whole
    // load.
    EXPECT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadFormatError);
    EXPECT_EQ(h.CountLog(1, "Invalid debug info entry code 77"), 1u);
  }
}

TEST(Entries, TypesWithLongAbbreviationCodesAreFound) {
  TDwarfWriter w;
  // Code 200 takes two ULEB bytes and 20000 three, since 20000 is at least 16384, so lookups of
  // multi-byte codes are exercised.
  w.Builder().Abbrev(200, dw::kTagBaseType, false,
                     {{dw::kAtName, dw::kFormString},
                      {dw::kAtByteSize, dw::kFormData1},
                      {dw::kAtEncoding, dw::kFormData1}});
  w.Builder().Abbrev(20000, dw::kTagTypedef, false,
                     {{dw::kAtName, dw::kFormString}, {dw::kAtType, dw::kFormRef4}});
  w.BeginUnit("u.c");
  // Here() is the offset of the next entry, which the DW_FORM_ref4 of TCount points back to.
  const std::uint32_t base = w.Builder().Here();
  w.Info().ULeb(200).Str("unsigned int").U8(4).U8(kUnsigned);
  const std::uint32_t alias = w.Builder().Here();
  w.Info().ULeb(20000).Str("TCount").U32(base);
  w.Variable("ulCount", alias, 0x100);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  EXPECT_EQ(h.Symbol("u.c", "ulCount")->TypeKind, shared::kDebugTypeU32);
}

TEST(Entries, TypedefLoopEndsUnresolved) {
  TDwarfWriter w;
  w.BeginUnit("u.c");
  // loop is the offset where the typedef itself is written, so TSelf names itself as its type.
  const std::uint32_t loop = w.Builder().Here();
  w.Typedef("TSelf", loop);
  // A pointer to the loop must still load, with its target left unresolved.
  w.Variable("lOdd", w.Pointer(loop), 0x100);
  w.Variable("lLoop", loop, 0x104);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  EXPECT_EQ(h.Symbol("u.c", "lLoop")->TypeKind, shared::kDebugTypeUnresolved);
  const auto* odd = h.Symbol("u.c", "lOdd");
  ASSERT_EQ(odd->TypeKind, shared::kDebugTypePointer);
  EXPECT_EQ(h.Tables()->Pointers[odd->TypeIndex].TargetKind, shared::kDebugTypeUnresolved);
}

TEST(Forms, UnknownFormsAndIndirectStringsAreRefused) {
  struct TCase {
    std::uint32_t Form;
    std::string Message;
  };
  // 0x25 is 37, the decimal the message prints.
  for (const TCase& c : {TCase{0x25, "Invalid tag format code 37."},
                         TCase{dw::kFormIndirect,
                               "Indirect format (DW_FORM_indirect) for strings not supported."}}) {
    TDwarfWriter w;
    w.Builder().Abbrev(TDwarfWriter::kLast, dw::kTagTypedef, false, {{dw::kAtName, c.Form}});
    w.BeginUnit("u.c");
    w.Info().ULeb(TDwarfWriter::kLast);
    // With DW_FORM_indirect the entry first names the real form, here a string, before its value.
    if (c.Form == dw::kFormIndirect) w.Info().ULeb(dw::kFormString).Str("TName");
    w.Info().U8(1);
    w.EndUnit();
    TLoaderHarness h;
    EXPECT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadFormatError);
    EXPECT_EQ(h.CountLog(1, c.Message), 1u) << c.Message;
  }
}

TEST(Forms, IndirectDataAndEveryConstantForm) {
  TDwarfWriter w;
  // The structure's byte size comes through DW_FORM_indirect, its members'
  // offsets through each constant form.
  w.Builder().Abbrev(TDwarfWriter::kLast, dw::kTagStructureType, true,
                     {{dw::kAtName, dw::kFormString}, {dw::kAtByteSize, dw::kFormIndirect}});
  const std::uint32_t forms[] = {dw::kFormData1, dw::kFormData2, dw::kFormData4,
                                 dw::kFormData8, dw::kFormUdata, dw::kFormSdata};
  for (std::uint32_t i = 0; i < 6; ++i) {
    w.Builder().Abbrev(TDwarfWriter::kLast + 1 + i, dw::kTagMember, false,
                       {{dw::kAtName, dw::kFormString},
                        {dw::kAtType, dw::kFormRef4},
                        {dw::kAtDataMemberLocation, forms[i]}});
  }
  w.BeginUnit("u.c");
  const std::uint32_t u8 = w.Base("unsigned char", 1, dw::kAteUnsignedChar);
  // The byte size comes through DW_FORM_indirect as data2 followed by 300, which needs two bytes.
  w.Info().ULeb(TDwarfWriter::kLast).Str("TForms").ULeb(dw::kFormData2).U16(300);
  w.Info().ULeb(TDwarfWriter::kLast + 1).Str("a").U32(u8).U8(1);
  // Each offset lies just past what a smaller form holds: 258 over 255, 70000 over 65535, 129
  // needs two ULEB bytes, and 64 two SLEB bytes since one holds only -64 to 63.
  w.Info().ULeb(TDwarfWriter::kLast + 2).Str("b").U32(u8).U16(258);
  w.Info().ULeb(TDwarfWriter::kLast + 3).Str("c").U32(u8).U32(70000);
  w.Info().ULeb(TDwarfWriter::kLast + 4).Str("d").U32(u8).U64(5);
  w.Info().ULeb(TDwarfWriter::kLast + 5).Str("e").U32(u8).ULeb(129);
  w.Info().ULeb(TDwarfWriter::kLast + 6).Str("f").U32(u8).SLeb(64);
  w.EndChildren();
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  const auto* s = h.Struct("TForms");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ByteSize, 300u);
  const std::vector<std::uint32_t> offsets = {1, 258, 70000, 5, 129, 64};
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(s->Members[i].Offset, offsets[i]) << i;
}

TEST(Forms, RefAddrIsAddressSizedInDwarf2AndOffsetSizedLater) {
  for (const std::uint16_t version : {2, 3, 4}) {
    // The third argument is the address size, 2 here, so DW_FORM_addr and DWARF 2 ref_addr are 2
    // bytes wide.
    TDwarfWriter w(false, version, 2);  // a 16-bit target
    w.Builder().Abbrev(TDwarfWriter::kLast, dw::kTagVariable, false,
                       {{dw::kAtName, dw::kFormString},
                        {dw::kAtType, dw::kFormRefAddr},
                        {dw::kAtLocation, dw::kFormBlock1}});
    w.BeginUnit("u.c");
    const std::uint32_t u16 = w.Base("unsigned int", 2, kUnsigned);
    w.Info().ULeb(TDwarfWriter::kLast).Str("wValue");
    // ref_addr counts from the start of .debug_info, so the unit's start is added to the type's
    // offset; it is 2 bytes wide in DWARF 2 and 4 from version 3 with 32-bit offsets.
    w.Info().UInt(w.Builder().UnitStart() + u16, version == 2 ? 2 : 4);
    // A 3-byte block holding one operation byte and a 2-byte address, expected back as 0x1234.
    w.Info().U8(3).U8(0x03).U16(0x1234);
    w.EndUnit();
    TLoaderHarness h;
    ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk) << version;
    const auto* value = h.Symbol("u.c", "wValue");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->TypeKind, shared::kDebugTypeU16);
    EXPECT_EQ(value->Address, 0x1234u);
  }
}

TEST(Locations, OnlyStaticAddressesAreListed) {
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Expression;
    bool Listed;
    std::uint32_t Address;
  };
  // Listed says whether the loader must turn the expression into a symbol, and Address which
  // address it must then give.
  const std::vector<TCase> cases = {
      {"lAddr", {0x03, 0x00, 0x10, 0x00, 0x20}, true, 0x20001000},
      {"lComputed",
       {0x0C, 0x00, 0x10, 0x00, 0x20, 0x23, 0x08},
       true,
       0x20001008},                                                // const4u, plus_uconst
      {"lFrame", {0x91, 0x7C}, false, 0},                          // fbreg -4: a stack variable
      {"lRegister", {0x50}, false, 0},                             // reg0
      {"lValue", {0x30, 0x9F}, false, 0},                          // lit0, stack_value
      {"lImplicit", {0x9E, 0x02, 0x01, 0x02}, false, 0},           // implicit_value
      {"lDeref", {0x03, 0x00, 0x10, 0x00, 0x20, 0x06}, false, 0},  // deref
  };
  TDwarfWriter w;
  w.BeginUnit("u.c");
  const std::uint32_t i32 = w.Base("int", 4, kSigned);
  for (const TCase& c : cases) w.VariableWith(c.Name, i32, c.Expression);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  for (const TCase& c : cases) {
    const auto* symbol = h.Symbol("u.c", c.Name);
    EXPECT_EQ(symbol != nullptr, c.Listed) << c.Name;
    if (symbol != nullptr) {
      EXPECT_EQ(symbol->Address, c.Address) << c.Name;
    }
  }
}

TEST(Locations, CallFrameCfaFailsTheLoad) {
  TDwarfWriter w;
  w.BeginUnit("u.c");
  // A single operation byte from the call frame family is a hard error, unlike the stack and
  // register cases that are merely left out.
  w.VariableWith("lOdd", w.Base("int", 4, kSigned), {0x9C});
  w.EndUnit();
  TLoaderHarness h;
  EXPECT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadFormatError);
  EXPECT_EQ(h.CountLog(1, "Invalid DWARF stack operation"), 1u);
}

TEST(Locations, LocationListPointersAreNoAddresses) {
  // data4 is a location-list pointer before DWARF 4, sec_offset from DWARF 4 on.
  for (const std::uint16_t version : {2, 3, 4}) {
    TDwarfWriter w(false, version);
    // The same 4-byte value is a location-list pointer in both forms, so lListed must be left out
    // in every version.
    const std::uint32_t form = version < 4 ? dw::kFormData4 : dw::kFormSecOffset;
    w.Builder().Abbrev(
        TDwarfWriter::kLast, dw::kTagVariable, false,
        {{dw::kAtName, dw::kFormString}, {dw::kAtType, dw::kFormRef4}, {dw::kAtLocation, form}});
    w.Builder().Abbrev(TDwarfWriter::kLast + 1, dw::kTagVariable, false,
                       {{dw::kAtName, dw::kFormString},
                        {dw::kAtType, dw::kFormRef4},
                        {dw::kAtLocation, dw::kFormAddr}});
    w.BeginUnit("u.c");
    const std::uint32_t i32 = w.Base("int", 4, kSigned);
    // 0x40 is read as an offset into location lists, not as an address.
    w.Info().ULeb(TDwarfWriter::kLast).Str("lListed").U32(i32).U32(0x40);
    w.Info().ULeb(TDwarfWriter::kLast + 1).Str("lAddress").U32(i32).U32(0x2000);
    w.EndUnit();
    TLoaderHarness h;
    ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
    EXPECT_EQ(h.Symbol("u.c", "lListed"), nullptr) << version;
    ASSERT_NE(h.Symbol("u.c", "lAddress"), nullptr);
    // DW_FORM_addr as a location gives the address itself.
    EXPECT_EQ(h.Symbol("u.c", "lAddress")->Address, 0x2000u);
  }
}

TEST(Types, BaseTypeKindsAndBaseTypesWithBitSize) {
  TDwarfWriter w;
  w.BeginUnit("u.c");
  struct TCase {
    const char* Name;
    std::uint8_t Size;
    std::uint8_t Encoding;
    std::uint32_t Kind;
  };
  const std::vector<TCase> cases = {
      {"a", 1, dw::kAteSignedChar, 1},
      {"b", 1, dw::kAteUnsignedChar, 2},
      {"c", 2, kSigned, 3},
      {"d", 2, kUnsigned, 4},
      {"e", 4, kSigned, 5},
      {"f", 4, kUnsigned, 6},
      {"g", 8, kSigned, 7},
      {"h", 8, kUnsigned, 8},
      {"i", 4, dw::kAteFloat, 9},
      {"j", 8, dw::kAteFloat, 10},
      {"k", 1, 0x02 /* boolean */, 0},
      {"l", 3, kSigned, 0},
      {"m", 16, dw::kAteFloat, 0},
  };
  std::uint64_t address = 0x100;
  // address is increased before use, so the variables sit at 0x108, 0x110 and so on, 8 bytes
  // apart.
  for (const TCase& c : cases) w.Variable(c.Name, w.Base(c.Name, c.Size, c.Encoding), address += 8);
  const std::uint32_t bits = w.Builder().Here();
  // The kBitBase entry carries byte size 2, encoding, bit size 5 and bit offset 3, the order the
  // expectations below match.
  w.Info().ULeb(TDwarfWriter::kBitBase).U8(2).U8(kUnsigned).U8(5).U8(3);
  w.Variable("n", bits, 0x400);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  // The cases with kind 0 are a boolean, a 3-byte integer and a 16-byte float, none of which gets
  // a kind of its own.
  for (const TCase& c : cases) EXPECT_EQ(h.Symbol("u.c", c.Name)->TypeKind, c.Kind) << c.Name;
  const auto* n = h.Symbol("u.c", "n");
  ASSERT_EQ(n->TypeKind, shared::kDebugTypeBitField);
  const shared::TDebugInfoBitField field = h.Tables()->BitFields[n->TypeIndex];
  EXPECT_EQ(field.StorageKind, shared::kDebugTypeU16);
  EXPECT_EQ(field.BitPosition, 3u);  // the base type's bit offset as read
  EXPECT_EQ(field.BitWidth, 5u);
}

TEST(Types, DataBitOffsetsCountFromTheStructureStart) {
  for (const bool bigEndian : {false, true}) {
    TDwarfWriter w(bigEndian);
    w.BeginUnit("u.c");
    const std::uint32_t u16 = w.Base("unsigned short", 2, kUnsigned);
    w.BeginStruct("TPacked", 4);
    w.DataBitMember("wLow", u16, 3, 0);
    // Data bit offsets count from the structure's start, so 25 means byte offset 2 and bit 9
    // within that 16-bit unit.
    w.DataBitMember("wHigh", u16, 4, 25);  // second storage unit, bits 9..12 from its start
    w.EndChildren();
    w.EndUnit();
    TLoaderHarness h;
    ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
    const auto* s = h.Struct("TPacked");
    const auto bits = [&](const char* name) {
      return h.Tables()->BitFields[TLoaderHarness::Member(s, name)->TypeIndex];
    };
    EXPECT_EQ(TLoaderHarness::Member(s, "wLow")->Offset, 0u);
    EXPECT_EQ(TLoaderHarness::Member(s, "wHigh")->Offset, 2u);
    // Big-endian counts from the top: wLow, 3 bits at 0, lies at 16 - 0 - 3 = 13 from the bottom;
    // wHigh, 4 bits at 9, at 16 - 9 - 4 = 3.
    EXPECT_EQ(bits("wLow").BitPosition, bigEndian ? 13u : 0u);
    EXPECT_EQ(bits("wHigh").BitPosition, bigEndian ? 3u : 9u);
  }
}

TEST(Types, BitFieldsOfBoolsEnumerationsAndPackedStructures) {
  // Members as gcc 12 writes them (-gdwarf-4, i386), with gdb's ptype/o:
  //   struct { unsigned char bOn:1; _Bool bReady:1; TMode eMode:3; uint16 wRest:5; }
  //     bOn 0:0, bReady 0:1, eMode 0:2, wRest 0:5
  //   struct __attribute__((packed)) { uint8 a; uint16 b:12; uint16 c:7; }
  //     b 1:0 (bit offset -4 in the unit at 0), c 2:4
  // A big-endian file counts the same bit offsets from the same most
  // significant bit; a field that crosses its unit starts at bit 8 there.
  struct TCase {
    const char* Name;
    int Type;  // 0 uint8, 1 _Bool, 2 4-byte enumeration, 3 uint16
    std::uint8_t StorageBytes;
    std::uint8_t BitSize;
    std::int8_t BitOffset;
    std::uint8_t Offset;
    bool BigEndian;
    std::uint32_t StorageKind;  // 0: no bit field
    std::uint32_t Position;
    // Position is the expected lowest bit counted from the least significant bit, and TableOffset
    // the member's byte offset after any move.
    std::uint32_t TableOffset;
  };
  // Worked: bOn 8 - 7 - 1 = 0; eMode 32 - 27 - 3 = 2; wRest 16 - 6 - 5 = 5; b 16 + 4 - 12 = 8, so
  // it moves to byte 1 at bit 0; c 16 - 5 - 7 = 4 at byte 2.
  const std::vector<TCase> cases = {
      {"bOn", 0, 1, 1, 7, 0, false, shared::kDebugTypeU8, 0, 0},
      {"bReady", 1, 1, 1, 6, 0, false, shared::kDebugTypeU8, 1, 0},
      {"eMode", 2, 4, 3, 27, 0, false, shared::kDebugTypeU32, 2, 0},
      {"wRest", 3, 2, 5, 6, 0, false, shared::kDebugTypeU16, 5, 0},
      {"b", 3, 2, 12, -4, 0, false, shared::kDebugTypeU16, 0, 1},
      {"c", 3, 2, 7, 5, 2, false, shared::kDebugTypeU16, 4, 2},
      {"wWide", 3, 2, 17, 0, 0, false, 0, 0, 0},  // wider than its storage
      {"bLost", 1, 0, 1, 7, 0, false, 0, 0, 0},   // no storage size anywhere
      {"eMode", 2, 4, 3, 27, 0, true, shared::kDebugTypeU32, 2, 0},
      {"b", 3, 2, 12, 8, 0, true, shared::kDebugTypeU16, 4, 1},
      {"bBefore", 3, 2, 4, -4, 0, true, 0, 0, 0},  // starts before the structure
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.BigEndian ? " big-endian" : ""));
    TDwarfWriter w(c.BigEndian);
    // This member abbreviation carries its own byte size; the next one leaves it out.
    w.Builder().Abbrev(TDwarfWriter::kLast, dw::kTagMember, false,
                       {{dw::kAtName, dw::kFormString},
                        {dw::kAtType, dw::kFormRef4},
                        {dw::kAtByteSize, dw::kFormData1},
                        {dw::kAtBitSize, dw::kFormData1},
                        {dw::kAtBitOffset, dw::kFormSdata},
                        {dw::kAtDataMemberLocation, dw::kFormData1}});
    // Used when StorageBytes is 0, so the storage size can come only from the member's type.
    w.Builder().Abbrev(TDwarfWriter::kLast + 1, dw::kTagMember, false,
                       {{dw::kAtName, dw::kFormString},
                        {dw::kAtType, dw::kFormRef4},
                        {dw::kAtBitSize, dw::kFormData1},
                        {dw::kAtBitOffset, dw::kFormSdata},
                        {dw::kAtDataMemberLocation, dw::kFormData1}});
    w.BeginUnit("u.c");
    std::uint32_t type = 0;
    switch (c.Type) {
      case 0:
        type = w.Base("unsigned char", 1, dw::kAteUnsignedChar);
        break;
      case 1:
        // A _Bool whose base type states no size: only the member's can help.
        type = c.StorageBytes == 0 ? w.Base("_Bool", 0, 0x02) : w.Base("_Bool", 1, 0x02);
        break;
      case 2:
        type = w.BeginEnum("TMode", 4);
        w.Enumerator("mA", 0);
        w.EndChildren();
        break;
      default:
        type = w.Base("unsigned short", 2, kUnsigned);
    }
    w.BeginStruct("TFlags", 4);
    if (c.StorageBytes == 0) {
      // No byte size is written, matching the second abbreviation.
      w.Info().ULeb(TDwarfWriter::kLast + 1).Str(c.Name).U32(type).U8(c.BitSize).SLeb(c.BitOffset);
    } else {
      w.Info().ULeb(TDwarfWriter::kLast).Str(c.Name).U32(type).U8(c.StorageBytes).U8(c.BitSize);
      w.Info().SLeb(c.BitOffset);
    }
    w.Info().U8(c.Offset);
    w.EndChildren();
    w.EndUnit();
    TLoaderHarness h;
    ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
    const auto* member = TLoaderHarness::Member(h.Struct("TFlags"), c.Name);
    ASSERT_NE(member, nullptr);
    if (c.StorageKind == 0) {
      // A field that cannot be placed in its storage keeps the member but leaves its type
      // unresolved.
      EXPECT_EQ(member->TypeKind, shared::kDebugTypeUnresolved);
      continue;
    }
    ASSERT_EQ(member->TypeKind, shared::kDebugTypeBitField);
    const shared::TDebugInfoBitField field = h.Tables()->BitFields[member->TypeIndex];
    EXPECT_EQ(field.StorageKind, c.StorageKind);
    EXPECT_EQ(field.BitPosition, c.Position);
    EXPECT_EQ(field.BitWidth, c.BitSize);
    EXPECT_EQ(member->Offset, c.TableOffset);
  }
}

TEST(Types, ArrayDimensionsFromCountsBoundsAndEnumerations) {
  TDwarfWriter w;
  w.BeginUnit("u.c");
  const std::uint32_t i32 = w.Base("int", 4, kSigned);
  // A subrange count wins over its bounds.
  const std::uint32_t counted = w.Builder().Here();
  // Count 4 comes first, then bounds 10 and 20 that would give 11; the second subrange runs 1 to
  // 3, giving 3.
  w.Info().ULeb(TDwarfWriter::kArray).U32(i32);
  w.Info().ULeb(TDwarfWriter::kCount).U8(4).U8(10).U8(20);
  w.Info().ULeb(TDwarfWriter::kSubrange).U8(1).U8(3);
  w.EndChildren();
  // An enumeration as a dimension (as Pascal and Ada index arrays).
  const std::uint32_t indexed = w.Builder().Here();
  w.Info().ULeb(TDwarfWriter::kArray).U32(i32);
  // The enumeration is a child of the array and gives one dimension of its 3 enumerators; it is
  // still entered as an enumeration.
  w.BeginEnum("TPhaseIndex", 1);
  w.Enumerator("piL1", 0);
  w.Enumerator("piL2", 1);
  w.Enumerator("piL3", 2);
  w.EndChildren();
  w.EndChildren();
  // gcc writes DW_AT_count 0 for int a[0]; a flexible array member states
  // no bound at all. Neither has an element to index.
  const std::uint32_t zero = w.Builder().Here();
  w.Info().ULeb(TDwarfWriter::kArray).U32(i32);
  // Count 0 with bounds 0 and 9, which alone would give 10 elements.
  w.Info().ULeb(TDwarfWriter::kCount).U8(0).U8(0).U8(9);
  w.EndChildren();
  const std::uint32_t open = w.Builder().Here();
  w.Info().ULeb(TDwarfWriter::kArray).U32(i32);
  w.Info().ULeb(TDwarfWriter::kOpenSubrange);
  w.EndChildren();
  w.Variable("aiCounted", counted, 0x100);
  w.Variable("aiIndexed", indexed, 0x200);
  w.Variable("aiZero", zero, 0x300);
  w.Variable("aiOpen", open, 0x300);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  const auto& t = *h.Tables();
  const shared::TDebugInfoArray a = t.Arrays[h.Symbol("u.c", "aiCounted")->TypeIndex];
  ASSERT_EQ(a.DimensionCount, 2u);
  EXPECT_EQ(a.Dimensions[0], 4u);
  EXPECT_EQ(a.Dimensions[1], 3u);
  // 4 × 3 elements of 4 bytes each is 48.
  EXPECT_EQ(a.ByteSize, 48u);
  const shared::TDebugInfoArray b = t.Arrays[h.Symbol("u.c", "aiIndexed")->TypeIndex];
  ASSERT_EQ(b.DimensionCount, 1u);
  EXPECT_EQ(b.Dimensions[0], 3u);
  ASSERT_NE(h.Enum("piL1"), nullptr);
  EXPECT_EQ(NameOf(h.Enum("piL1")->Name), "TPhaseIndex");
  // A count of 0 and an open bound both give one dimension of 0 and no bytes.
  for (const char* name : {"aiZero", "aiOpen"}) {
    const shared::TDebugInfoArray none = t.Arrays[h.Symbol("u.c", name)->TypeIndex];
    ASSERT_EQ(none.DimensionCount, 1u) << name;
    EXPECT_EQ(none.Dimensions[0], 0u) << name;
    EXPECT_EQ(none.ByteSize, 0u) << name;
  }
}

TEST(Types, ArraysOfArrayTypesKnowTheirWholeSize) {
  TDwarfWriter w;
  w.BeginUnit("u.c");
  // typedef short TRow[3]; TRow aRows[4]; (upper bounds 2 and 3)
  const std::uint32_t row = w.Typedef("TRow", w.Array(w.Base("short", 2, kSigned), {2}));
  w.Variable("aRows", w.Array(row, {3}), 0x100);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  const auto& t = *h.Tables();
  const shared::TDebugInfoArray rows = t.Arrays[h.Symbol("u.c", "aRows")->TypeIndex];
  EXPECT_EQ(rows.ElementKind, shared::kDebugTypeArray);
  EXPECT_EQ(rows.ByteSize, 24u);
  // ElementIndex reaches the row's own array entry through the typedef, with its own 6-byte size.
  EXPECT_EQ(t.Arrays[rows.ElementIndex].ByteSize, 6u);
}

TEST(Types, ConstAnywhereOnTheChainMarksTheSymbol) {
  TDwarfWriter w;
  w.BeginUnit("u.c");
  const std::uint32_t i32 = w.Base("int", 4, kSigned);
  const std::uint32_t constInt = w.Const(i32);
  w.Variable("kLimit", w.Typedef("TLimit", constInt), 0x100);
  // The const sits on the pointed-to int, yet the pointer variable is marked as well.
  w.Variable("pLimit", w.Pointer(constInt), 0x104);
  w.Variable("lPlain", i32, 0x108);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  EXPECT_EQ(h.Symbol("u.c", "kLimit")->Constant, 1u);
  EXPECT_EQ(h.Symbol("u.c", "kLimit")->TypeKind, shared::kDebugTypeI32);
  EXPECT_EQ(h.Symbol("u.c", "pLimit")->Constant, 1u);
  EXPECT_EQ(h.Symbol("u.c", "lPlain")->Constant, 0u);
}

TEST(Entries, DefinitionsTakeNameAndTypeFromTheirDeclaration) {
  TDwarfWriter w;
  // The definition has only a specification and a location, so name and type must come from the
  // declaration.
  w.Builder().Abbrev(TDwarfWriter::kLast, dw::kTagVariable, false,
                     {{dw::kAtSpecification, dw::kFormRef4}, {dw::kAtLocation, dw::kFormBlock1}});
  w.BeginUnit("u.c");
  const std::uint32_t u16 = w.Base("unsigned short", 2, kUnsigned);
  const std::uint32_t declaration = w.Builder().Here();
  w.Declaration("wDeclared", u16);
  const auto definition = [&](std::uint32_t specification, std::uint32_t address) {
    // A 5-byte block holding one operation byte and a 4-byte address.
    w.Info().ULeb(TDwarfWriter::kLast).U32(specification).U8(5).U8(0x03).U32(address);
  };
  definition(declaration, 0x100);
  // A definition that names itself as its declaration (a damaged file).
  definition(w.Builder().Here(), 0x200);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  // The self-referring definition adds no symbol; only wDeclared is kept.
  ASSERT_EQ(h.Unit("u.c")->SymbolCount, 1u);
  const auto* symbol = h.Symbol("u.c", "wDeclared");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->Address, 0x100u);
  EXPECT_EQ(symbol->TypeKind, shared::kDebugTypeU16);
}

TEST(Units, UnitsWithoutListedVariablesAreLeftOut) {
  TDwarfWriter w;
  w.BeginUnit("empty.c");
  const std::uint32_t i32 = w.Base("int", 4, kSigned);
  // empty.c holds only a declaration and a frame-based variable, neither of which is listed.
  w.Declaration("lElsewhere", i32);
  w.VariableWith("lOnStack", i32, {0x91, 0x04});
  w.EndUnit();
  w.BeginUnit("full.c");
  w.Variable("lElsewhere", w.Base("int", 4, kSigned), 0x100);
  w.EndUnit();
  TLoaderHarness h;
  ASSERT_EQ(h.LoadImage(w.Elf()), shared::kDebugInfoLoadOk);
  // Only full.c is kept; a declaration alone does not give empty.c a symbol.
  ASSERT_EQ(h.Tables()->UnitCount, 1u);
  EXPECT_NE(h.Symbol("full.c", "lElsewhere"), nullptr);
}

TEST(Bounds, WhatALoadKeepsIsCounted) {
  // A unit of 42 entries (the unit, a base type, 40 variables) after the
  // abbreviations' specifications: one more than the budget fails the load.
  TDwarfWriter w;
  w.BeginUnit("u.c");
  const std::uint32_t i32 = w.Base("int", 4, kSigned);
  // The 40 variables lie 4 bytes apart, from 0x100 to 0x19C.
  for (int i = 0; i < 40; ++i) w.Variable("lValue" + std::to_string(i), i32, 0x100 + 4 * i);
  w.EndUnit();
  const auto image = w.Elf();
  const TLoadLog log;
  // The reader is driven directly, without the harness, so the entry budget can be set by hand.
  const TElfImage elf(image, log);
  const TDwarfSections sections{*elf.FindSection(".debug_info"), *elf.FindSection(".debug_abbrev"),
                                elf.FindSection(".debug_str")};
  // The specifications read from the abbreviation table count against the same budget as the
  // entries.
  const std::size_t specifications = TAbbrevTable(sections.Abbrev, 0).Specifications();
  // Limits: one below the specifications fails before any entry; 41 more is one entry short of 42;
  // 42 more is exactly enough.
  for (const std::size_t limit : {specifications - 1, specifications + 41, specifications + 42}) {
    TRecordLists lists;
    TDwarfReader reader(sections, false, log, TEntryBudget(limit));
    if (limit < specifications + 42) {
      // An exhausted budget is thrown out of Read as FormatError rather than returned as a code.
      EXPECT_THROW(reader.Read(lists), shared::FormatError) << limit;
    } else {
      reader.Read(lists);
      EXPECT_EQ(lists.Variables.size(), 40u);
    }
  }
}

TEST(Bounds, DataPointingOutsideItsSectionIsRefused) {
  const auto base = SimpleUnit().Builder().Sections();
  struct TCase {
    const char* What;
    std::vector<std::uint8_t> Image;
  };
  std::vector<TCase> cases;
  {
    auto image = BuildElf(base, false);
    image[32] = 0xF0;  // e_shoff far beyond the file
    cases.push_back({"section header table", image});
  }
  {
    auto sections = base;
    // Byte 9 is the top byte of the little-endian 4-byte abbreviation offset at 6, after the
    // length and version, so the offset grows by 0x40000000.
    sections[2].Data[9] = 0x40;  // abbreviation offset beyond .debug_abbrev
    cases.push_back({"abbreviation offset", BuildElf(sections, false)});
  }
  {
    auto sections = base;
    sections[2].Data.resize(sections[2].Data.size() - 6);  // the unit's entries cut short
    // The length drops by the same 6 bytes, so the unit still fits the section and only its
    // entries end early.
    sections[2].Data[0] = static_cast<std::uint8_t>(sections[2].Data[0] - 6);
    cases.push_back({"cut entries", BuildElf(sections, false)});
  }
  {
    TDwarfWriter w;
    w.Builder().Abbrev(TDwarfWriter::kLast, dw::kTagTypedef, false, {{dw::kAtName, dw::kFormStrp}});
    w.BeginUnit("u.c");
    // String offset 0x10000 lies far past any .debug_str this image holds.
    w.Info().ULeb(TDwarfWriter::kLast).U32(0x10000);
    w.EndUnit();
    cases.push_back({"string offset", w.Elf()});
  }
  {
    TDwarfWriter w;
    w.BeginUnit("u.c");
    w.Info().ULeb(TDwarfWriter::kVariable).Str("lBig").U32(0).U8(200);  // block longer than the
                                                                        // unit
    w.EndUnit();
    cases.push_back({"block length", w.Elf()});
  }
  {
    // Every DW_OP_addr would read as address 0.
    TDwarfWriter w(false, 4, 0);
    w.BeginUnit("u.c");
    w.Variable("lZero", w.Base("int", 4, kSigned), 0x100);
    w.EndUnit();
    cases.push_back({"address size 0", w.Elf()});
  }
  {
    TDwarfWriter w;
    w.Builder().Abbrev(TDwarfWriter::kLast, 0x0B /* lexical block */, true,
                       {{dw::kAtName, dw::kFormString}});
    w.BeginUnit("u.c");
    // kMaxNesting + 1 entries, each opening children inside the one before, then closed as many
    // times.
    for (std::size_t i = 0; i <= TDieReader::kMaxNesting; ++i)
      w.Info().ULeb(TDwarfWriter::kLast).Str("");
    for (std::size_t i = 0; i <= TDieReader::kMaxNesting; ++i) w.EndChildren();
    w.EndUnit();
    cases.push_back({"nesting", w.Elf()});
  }
  {
    // Thousands of units, each starting its abbreviations one entry further
    // into the same long table.
    TDwarfBuilder d;
    constexpr std::uint64_t kEntries = 4096;
    std::vector<std::uint32_t> starts;
    // Codes run from 4096 down to 1, and starts records where each abbreviation begins.
    for (std::uint64_t code = kEntries; code >= 1; --code) {
      starts.push_back(static_cast<std::uint32_t>(d.AbbrevSize()));
      d.Abbrev(code, dw::kTagCompileUnit, false, {{dw::kAtName, dw::kFormString}});
    }
    d.EndAbbrevs();
    for (std::uint64_t i = 0; i < kEntries; ++i) {
      d.BeginUnit();
      d.Info().ULeb(kEntries - i).Str("u.c");
      // Byte 6 of the unit header holds the abbreviation offset; unit i starts at code 4096 - i,
      // so its table runs through all later entries, 4096 + 4095 + ... + 1 = 8,390,656
      // specifications in all if each is read on its own.
      d.Info().PatchU32(d.UnitStart() + 6, starts[i]);
      d.EndUnit();
    }
    cases.push_back({"overlapping abbreviations", d.Elf()});
  }
  // Every case must end in one malformed-data error and leave no tables.
  for (const TCase& c : cases) {
    TLoaderHarness h;
    EXPECT_EQ(h.LoadImage(c.Image), shared::kDebugInfoLoadFormatError) << c.What;
    EXPECT_EQ(h.CountLog(1, "Malformed ELF or DWARF data"), 1u) << c.What;
    EXPECT_EQ(h.Tables(), nullptr) << c.What;
  }
}

}  // namespace
}  // namespace surpio::dbgsym::test
