/*
 * Tests TTargetSystem. It covers parsing target information records in both their headerless form
 * and their "DI" header form, whose required payload size depends on the version, and splitting
 * their quoted text table. It also writes a version 4 record and reads it back, and checks
 * copying, comparison, clearing, the debug-info size bounds and the .ddp file name. HeaderRecord
 * builds synthetic records in which each payload word from offset 20 holds 0x1000 plus its offset,
 * so a field's value shows which offset it was read from. A fixed-seed fuzz loop ends the file.
 */
#include "shared/target_info/target_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace surpio::shared {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low size bytes of value in little-endian order, so 0x0102 with size 2 gives 0x02 and
// then 0x01; offset plus size must lie within b.
void PutLe(Bytes& b, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    b[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A header-form record of the given version with every payload word set to a
// value that tells its offset, and a text table.
Bytes HeaderRecord(std::uint16_t version, std::size_t payload, const std::string& table) {
  // The 8-byte header holds 'D', 'I', a 2-byte version and a 4-byte 3, which parsing returns as
  // SubsystemCount.
  Bytes b(8 + payload, 0);
  b[0] = 'D';
  b[1] = 'I';
  PutLe(b, 2, version, 2);
  PutLe(b, 4, 3, 4);
  // The fill starts at payload offset 20 so the fixed fields written below stay intact; for
  // example, the word at payload 24 holds 0x1018.
  for (std::size_t off = 20; off + 4 <= payload; off += 4) PutLe(b, 8 + off, 0x1000 + off, 4);
  b[8] = 2;  // VerMajor
  b[9] = 7;  // VerMinor
  PutLe(b, 8 + 2, 1, 2);
  b[12] = 1;  // VerMajorBL
  b[13] = 4;  // VerMinorBL
  PutLe(b, 8 + 6, 0, 2);
  PutLe(b, 8 + 8, 2, 2);
  PutLe(b, 8 + 10, 9, 2);  // beyond the last line
  // Payload offsets 12 and 16 hold DeviceCommandWord and Features.
  PutLe(b, 8 + 12, 0x0F, 4);
  PutLe(b, 8 + 16, 0x7F, 4);
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

TEST(TargetSystemParse, HeaderlessRecordIsVersionZeroFromOffsetFour) {
  // Without the "DI" signature the record is read as version 0 with its payload starting at byte
  // 4, so 28 bytes give a 24-byte payload whose Ident1 starts at payload offset 20.
  Bytes record(28, 0);
  record[0] = 'X';
  record[4] = 5;                         // VerMajor
  PutLe(record, 4 + 20, 0xCAFEBABE, 4);  // first word of Ident1
  TTargetSystem t;
  t.Parse(record);
  EXPECT_EQ(t.VerMajor, 5u);
  EXPECT_EQ(t.InfoVersion, 0);
  EXPECT_EQ(t.InfoSignature, "");
  EXPECT_EQ(t.Ident1.Words[0], 0xCAFEBABEu);
  EXPECT_EQ(t.Ident1.Words[1], 0u);
  EXPECT_EQ(t.Name, "");

  // At 27 bytes the record is too short, so the info is cleared: VerMajor returns to 0 and
  // SystemID shows its default of -1.
  record.pop_back();
  t.Parse(record);
  EXPECT_EQ(t.VerMajor, 0u);
  EXPECT_EQ(t.SystemID, -1);
}

TEST(TargetSystemParse, VersionSizesDecideAcceptance) {
  struct Case {
    std::uint16_t Version;
    std::size_t Payload;
  };
  // The required payload size is 56 bytes for versions 0 and 1, 68 for version 2 and 76 for
  // version 3 and later, such as 9. One byte short rejects the record, and parsing then leaves the
  // signature empty.
  for (const Case c : {Case{0, 56}, Case{1, 56}, Case{2, 68}, Case{3, 76}, Case{9, 76}}) {
    SCOPED_TRACE(c.Version);
    Bytes record = HeaderRecord(c.Version, c.Payload, "");
    EXPECT_TRUE(IsTargetInfoRecord(record));
    TTargetSystem t;
    t.Parse(record);
    EXPECT_EQ(t.InfoSignature, "DI");
    EXPECT_EQ(t.InfoVersion, c.Version);
    EXPECT_EQ(t.SubsystemCount, 3u);
    record.pop_back();
    EXPECT_FALSE(IsTargetInfoRecord(record));
    t.Parse(record);
    EXPECT_EQ(t.InfoSignature, "");
  }
}

TEST(TargetSystemParse, FieldsByVersion) {
  TTargetSystem t;
  t.Parse(HeaderRecord(1, 56, "v2.7\nDevice"));
  // In version 1, BaseAddress sits at payload offset 20, Ident1 at 24 to 36 and Ident2 from 40,
  // and there are no debug-info or application addresses.
  EXPECT_EQ(t.BaseAddress, 0x1000u + 20);
  EXPECT_EQ(t.Ident1.Words[0], 0x1000u + 24);
  EXPECT_EQ(t.Ident1.Words[3], 0x1000u + 36);
  EXPECT_EQ(t.Ident2.Words[0], 0x1000u + 40);
  EXPECT_EQ(t.DebugInfoAddress, 0u);
  EXPECT_EQ(t.AppEndAddress, 0u);

  t.Parse(HeaderRecord(2, 68, "v2.7\nDevice"));
  // Version 2 inserts debug-info address, size and CRC at 20 to 28. This moves the Ident words up
  // by 8 and BaseAddress to 64, and AppEndAddress takes the debug-info address.
  EXPECT_EQ(t.DebugInfoAddress, 0x1000u + 20);
  EXPECT_EQ(t.DebugInfoSize, 0x1000u + 24);
  EXPECT_EQ(t.DebugInfoCRC, 0x1000u + 28);
  EXPECT_EQ(t.Ident1.Words[0], 0x1000u + 32);
  EXPECT_EQ(t.Ident2.Words[3], 0x1000u + 60);
  EXPECT_EQ(t.BaseAddress, 0x1000u + 64);
  EXPECT_EQ(t.AppEndAddress, t.DebugInfoAddress);
  EXPECT_EQ(t.AppStartAddress, 0u);

  t.Parse(HeaderRecord(3, 76, "v2.7\nDevice"));
  // Version 3 adds the application start and end addresses at payload offsets 68 and 72.
  EXPECT_EQ(t.AppStartAddress, 0x1000u + 68);
  EXPECT_EQ(t.AppEndAddress, 0x1000u + 72);
  EXPECT_EQ(t.VerMajor, 2u);
  EXPECT_EQ(t.VerMinor, 7u);
  EXPECT_EQ(t.VerMajorBL, 1u);
  EXPECT_EQ(t.VerMinorBL, 4u);
  EXPECT_EQ(t.VerText, "v2.7");
  EXPECT_EQ(t.VerTextBL, "");  // line 0
  EXPECT_EQ(t.Name, "Device");
  EXPECT_EQ(t.Description, "");  // line beyond the table
  EXPECT_EQ(t.DeviceCommandWord, 0x0Fu);
  EXPECT_EQ(t.Features, 0x7Fu);
}

TEST(TargetSystemTextTable, QuotedLines) {
  // The table holds a plain line, a quoted line where "" stands for one quote, and a quoted line
  // holding a newline; the final newline yields a fourth, empty line.
  const std::string table = "plain\n\"a\"\"b\"\n\"x\ny\"\n";
  const auto lines =
      SplitInfoTextTable({reinterpret_cast<const std::uint8_t*>(table.data()), table.size()});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "plain");
  EXPECT_EQ(lines[1], "a\"b");
  EXPECT_EQ(lines[2], "x\ny");
  EXPECT_EQ(lines[3], "");
  // Empty input gives no lines at all, not one empty line.
  EXPECT_TRUE(SplitInfoTextTable({}).empty());
  // An unterminated quote runs to the end instead of past it.
  const std::string open = "\"abc";
  EXPECT_EQ(SplitInfoTextTable({reinterpret_cast<const std::uint8_t*>(open.data()), open.size()}),
            std::vector<std::string>{"abc"});
}

TEST(TargetSystemWriter, RoundTripsAllRecordFields) {
  TTargetSystem t;
  t.VerMajor = 3;
  t.VerMinor = 12;
  t.VerText = "3.12 \"beta\"";
  t.VerTextBL = "";
  t.VerMajorBL = 1;
  t.VerMinorBL = 2;
  t.Name = "Surpio Tesk";
  t.Description = "line one\nline two";
  t.Features = 0x2A00;
  t.SubsystemCount = 2;
  t.DebugInfoAddress = 0x10000;
  t.DebugInfoSize = 0x1A2C;
  t.DebugInfoCRC = 0x5A3C;
  t.BaseAddress = 0x08000000;
  t.AppStartAddress = 0x08004000;
  t.AppEndAddress = 0x0803FFFF;
  for (std::uint32_t w = 0; w < 4; ++w) {
    t.Ident1.Words[w] = 0x11111111u * (w + 1);
    t.Ident2.Words[w] = 0x01010101u * (w + 5);
  }
  // WriteRecord always writes the "DI" signature with version 4.
  const Bytes record = t.WriteRecord();
  ASSERT_GE(record.size(), kInfoWriterTableStart);
  EXPECT_EQ(record[0], 'D');
  EXPECT_EQ(record[1], 'I');
  EXPECT_EQ(record[2], 4);
  EXPECT_EQ(record[3], 0);
  // Texts numbered in writing order, empty ones left out with line 0.
  EXPECT_EQ(record[8 + 2], 1);
  EXPECT_EQ(record[8 + 6], 0);
  EXPECT_EQ(record[8 + 8], 2);
  EXPECT_EQ(record[8 + 10], 3);
  // The text table starts at kInfoWriterTableStart. Texts holding quotes or newlines are quoted
  // with doubled inner quotes, and the last line has no trailing newline.
  const std::string table(record.begin() + kInfoWriterTableStart, record.end());
  EXPECT_EQ(table, "\"3.12 \"\"beta\"\"\"\nSurpio Tesk\n\"line one\nline two\"");

  TTargetSystem back;
  back.Parse(record);
  // Parsing sets the signature and version on back, so they are set on t before InfoEqual compares
  // the two.
  t.InfoSignature = "DI";
  t.InfoVersion = 4;
  EXPECT_TRUE(back.InfoEqual(t));
}

TEST(TargetSystemWriter, EmptyObjectGives84BytesWithoutTable) {
  TTargetSystem t;
  t.Features = 0x800;
  const Bytes record = t.WriteRecord();
  // With no texts only the fixed 84-byte part is written, and it still parses as version 4 with
  // Features intact.
  EXPECT_EQ(record.size(), 84u);
  TTargetSystem back;
  back.Parse(record);
  EXPECT_EQ(back.Features, 0x800u);
  EXPECT_EQ(back.InfoVersion, 4);
}

TEST(TargetSystemState, ClearAssignEqual) {
  TTargetSystem a;
  // A fresh object has TargetMode 1 and SystemID -1.
  EXPECT_EQ(a.TargetMode, 1);
  EXPECT_EQ(a.SystemID, -1);
  a.SystemID = 4;
  a.Name = "n";
  a.LoginUser = "u";
  a.LastOperationOk = true;
  a.ReconnectCountdown = 3;
  a.AppCodecId = "codec";
  TTargetSystem b;
  // Assign copies the identity and info fields but not LastOperationOk, ReconnectCountdown or
  // AppCodecId, which keep their defaults in b. IsEqual still holds afterwards, while a changed
  // Ident2 word breaks it.
  b.Assign(a);
  EXPECT_EQ(b.SystemID, 4);
  EXPECT_EQ(b.Name, "n");
  EXPECT_FALSE(b.LastOperationOk);
  EXPECT_EQ(b.ReconnectCountdown, 0);
  EXPECT_EQ(b.AppCodecId, "");
  EXPECT_TRUE(b.IsEqual(a));
  b.Ident2.Words[2] = 1;
  EXPECT_FALSE(b.IsEqual(a));

  a.DebugInfoAddress = 1;
  a.DebugInfoSize = 2;
  // ClearInfo(true) keeps the debug-info size while clearing fields such as Name; ClearInfo(false)
  // clears the debug-info address as well.
  a.ClearInfo(true);
  EXPECT_EQ(a.DebugInfoSize, 2u);
  EXPECT_EQ(a.Name, "");
  a.ClearInfo(false);
  EXPECT_EQ(a.DebugInfoAddress, 0u);
}

TEST(TargetSystemState, HasDebugInfoBounds) {
  TTargetSystem t;
  for (const auto& [size, has] :
       {std::pair{0u, false}, {1u, true}, {0xFFFFFu, true}, {0x100000u, false}}) {
    t.DebugInfoSize = size;
    EXPECT_EQ(t.HasDebugInfo(), has) << size;
  }
}

TEST(TargetSystemState, DdpFileName) {
  TTargetSystem t;
  t.DebugInfoAddress = 0x10000;
  t.DebugInfoSize = 0x1A2C;
  t.DebugInfoCRC = 0x5A3C;
  // Address, size and CRC are each written as 8 lowercase hex digits joined by underscores.
  EXPECT_EQ(t.DdpFileName(), "00010000_00001a2c_00005a3c.ddp");
  t.DebugInfoCRC = 0xABCDEF01;
  EXPECT_EQ(t.DdpFileName(), "00010000_00001a2c_abcdef01.ddp");
}

// Truncations and bit flips of a valid record must never read out of bounds.
TEST(TargetSystemParse, FuzzTruncationsAndFlips) {
  // A version 3 record whose table holds a doubled quote and an unterminated quote, so damaged
  // input reaches the quote handling.
  const Bytes base = HeaderRecord(3, 76, "\"q\"\"x\"\nname\n\"unterminated");
  // The fixed seed makes every run use the same sequence of truncations and flips.
  std::mt19937 rng(20240613);
  TTargetSystem t;
  for (int i = 0; i < 3000; ++i) {
    Bytes b = base;
    // The length is anything from 0 to the full size inclusive, followed by 0 to 3 single-bit
    // flips.
    b.resize(rng() % (base.size() + 1));
    const int flips = static_cast<int>(rng() % 4);
    for (int f = 0; f < flips && !b.empty(); ++f)
      b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
    t.Parse(b);
    // A record that is refused must leave Features cleared rather than holding stale values.
    if (!IsTargetInfoRecord(b)) {
      EXPECT_EQ(t.Features, 0u);
    }
    (void)t.WriteRecord();
  }
}

}  // namespace
}  // namespace surpio::shared
