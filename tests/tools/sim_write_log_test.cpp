// The write log of the simulated device: a line per data write it takes, with
// the firmware's variables the bytes touch and their new values.

#include "tools/devsim/sim_write_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/tools/devsim_harness.h"
#include "tools/devsim/sim_firmware.h"
#include "tools/devsim/sim_read_count.h"
#include "tools/devsim/tesk_behaviour.h"

namespace surpio::devsim {
namespace {

using namespace test;

// Builds the head that starts each log line: the address as eight upper-case hex digits after
// "0x", a space, then the byte count in decimal. For example, address 0x20000010 with 4 bytes
// gives "0x20000010 4". The 32-byte buffer fits the longest head: 10 characters of address, a
// space, up to 20 digits of a 64-bit size and the terminator.
std::string Head(std::uint32_t address, std::size_t length) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08X %zu", address, length);
  return text;
}

class SimWriteLog : public ::testing::Test {
 protected:
  // Builds a device over the image's memory and adds three behaviours in order: the firmware
  // model, the write log writing into Log, and a read counter. The device owns all three.
  SimWriteLog() {
    TSimConfig config;
    config.TickMs = 0;
    config.Memory = Firmware.Memory();
    Device = std::make_unique<TSimDevice>(config);
    Device->AddBehaviour(std::make_unique<TTeskBehaviour>(Firmware));
    Device->AddBehaviour(std::make_unique<TSimWriteLog>(Firmware.Symbols(), Log));
    auto counts = std::make_unique<TSimReadCount>(Firmware.Symbols());
    // The raw pointer is taken before the move, because afterwards the unique_ptr is empty. It
    // stays valid only while Device lives.
    Counts = counts.get();
    Device->AddBehaviour(std::move(counts));
  }
  // Turns a "unit.c@path" name into its address by adding the "../src/" prefix that the model's
  // symbol names carry.
  std::uint32_t At(const std::string& path) const {
    return Firmware.Variable("../src/" + path).Address;
  }
  // Lines logged since the last call.
  std::string Take() {
    // Reading and then emptying the stream makes each Take return only what was logged since the
    // previous call. Without the reset, a later check would also see earlier lines.
    std::string text = Log.str();
    Log.str("");
    return text;
  }

  // Members are destroyed in reverse order, so Device and the behaviours it owns go before the Log
  // and Firmware they were built from.
  const TSimFirmware Firmware{SURPIO_FIRMWARE_MODEL};
  std::ostringstream Log;
  std::unique_ptr<TSimDevice> Device;
  TSimReadCount* Counts = nullptr;
};

// One row of the table test: a variable plus a byte Offset where the write starts, the raw Data
// written, and the text expected after the head. That text is empty when the bytes belong to no
// variable.
struct TWriteCase {
  const char* What;
  std::string At;  // "unit.c@path" the write starts at
  std::uint32_t Offset;
  Bytes Data;
  std::string Named;  // what follows the head
};

TEST_F(SimWriteLog, NamesWhatEachWriteTouchesWithItsNewValue) {
  const std::string ctrl = "../src/config.c@sCtrl.";
  // All rows run on one device, so each sees the memory the rows before it left. The first row
  // stores 0x70 0xFE 0xFF 0xFF, which read little-endian is 0xFFFFFE70, or -400. Writing 0x01 at
  // offset 1 then gives 0xFFFF0170, or -65168. The text rows show their new bytes followed by the
  // bytes already there.
  for (const TWriteCase& c : {
           TWriteCase{"signed number",
                      "config.c@sCtrl.lPowerOffset",
                      0,
                      {0x70, 0xFE, 0xFF, 0xFF},
                      " " + ctrl + "lPowerOffset=-400"},
           TWriteCase{"part of a number",
                      "config.c@sCtrl.lPowerOffset",
                      1,
                      {0x01},
                      " " + ctrl + "lPowerOffset=-65168"},
           TWriteCase{"array element",
                      "stat.c@abStatAssign",
                      11,
                      {9},
                      " ../src/stat.c@abStatAssign[1][2][1]=9"},
           TWriteCase{"text, whole after a part write",
                      "config.c@sCtrl.acDescription",
                      0,
                      {'N', '"', 0x01, '\\'},
                      " " + ctrl + "acDescription=\"N\\\"\\x01\\\\lated unit\""},
           TWriteCase{"block in address order",
                      "config.c@sCtrl.wTestTimeLimit",
                      0,
                      {30, 0, 1, 2, 0, 'A'},
                      " " + ctrl + "wTestTimeLimit=30 " + ctrl + "bRegMode=1 " + ctrl +
                          "bPWMFreq=2 " + ctrl + "bTestNonBlocking=0 " + ctrl +
                          "acDescription=\"A\\\"\\x01\\\\lated unit\""},
           // The padding after the text belongs to no variable.
           TWriteCase{"padding", "config.c@sCtrl.acDescription", 16, {0, 0, 0}, ""},
           // Bit fields sharing a unit: the one the write changes, or all when none changes.
           TWriteCase{"bit field set",
                      "system.c@sEEPROM.bDisableReg:1",
                      0,
                      {0x01},
                      " ../src/system.c@sEEPROM.bDisableReg:1=1"},
           TWriteCase{"neighbour set",
                      "system.c@sEEPROM.bDisableReg:1",
                      0,
                      {0x03},
                      " ../src/system.c@sEEPROM.bWriteConfig:1=1"},
           TWriteCase{"unit unchanged",
                      "system.c@sEEPROM.bDisableReg:1",
                      0,
                      {0x00},
                      " ../src/system.c@sEEPROM.bDisableReg:1=0"
                      " ../src/system.c@sEEPROM.bWriteConfig:1=0"},
       }) {
    // The trace names the failing row, since all rows share one loop.
    SCOPED_TRACE(c.What);
    const std::uint32_t address = At(c.At) + c.Offset;
    // Only accepted writes (answer 0xB2) are logged, so acceptance is asserted first. A refused
    // write would make the log check meaningless.
    ASSERT_EQ(Only(Device->Feed(WriteRequest(address, c.Data))), Bytes{0xB2});
    // Each write yields exactly one line: the head for its own address and length, the names, and
    // a newline.
    EXPECT_EQ(Take(), Head(address, c.Data.size()) + c.Named + "\n");
  }
}

TEST_F(SimWriteLog, LogsTheWritesTakenInTheirOrder) {
  const std::uint32_t sync = At("clock.c@sTime.bSync");
  const std::uint32_t reset = At("system.c@bReset");
  ASSERT_EQ(Only(Device->Feed(WriteRequest(sync, {1}))), Bytes{0xB2});
  ASSERT_EQ(Only(Device->Feed(WriteRequest(reset, {2}))), Bytes{0xB2});
  // Refused (unmapped) and reads are not logged.
  EXPECT_EQ(Only(Device->Feed(WriteRequest(0xFFFFFF00u, {1}))), Bytes{kRefused});
  (void)Device->Feed(ReadRequest(sync, 1));
  // Only the two accepted writes appear, each on its own line and in the order they were fed. The
  // refused write and the read left nothing.
  EXPECT_EQ(Take(), Head(sync, 1) + " ../src/clock.c@sTime.bSync=1\n" + Head(reset, 1) +
                        " ../src/system.c@bReset=2\n");
}

// Array elements are listed one symbol per element, with full indexes. So the last element of each
// array is found, while an index one past the end (sInCheck[4]) is not. Each non-text name checked
// covers one element at the address that Variable resolves for the same name. The text symbol
// covers its whole 16 bytes.
TEST(SimFirmwareSymbols, NamesEveryPieceOfTheModel) {
  const TSimFirmware firmware(SURPIO_FIRMWARE_MODEL);
  const auto symbols = firmware.Symbols();
  const auto find = [&](const std::string& name) -> const TSimSymbol* {
    for (const TSimSymbol& s : symbols) {
      if (s.Symbol == name) return &s;
    }
    return nullptr;
  };
  for (const char* name :
       {"../src/system.c@lFRC", "../src/system.c@sEEPROM.bWriteConfig:1",
        "../src/meas.c@sInCheck[3].awCSamples[59]", "../src/errlog.c@alErrDates[19]",
        "../src/stat.c@abStatAssign[2][2][1]", "../src/weavio.c@bNetPresent"}) {
    const TSimSymbol* s = find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_FALSE(s->Text) << name;
    EXPECT_EQ(s->Variable.Count, 1u) << name;
    EXPECT_EQ(s->Variable.Address, firmware.Variable(name).Address) << name;
  }
  const TSimSymbol* text = find("../src/system.c@sDevice.acFWVersion");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->Text);
  EXPECT_EQ(text->Variable.ByteSize(), 16u);
  EXPECT_EQ(find("../src/meas.c@sInCheck[4].awCSamples[0]"), nullptr);
}

// Counts are keyed by the path with element indexes removed, so reads anywhere in the ring add to
// one entry. Two reads of 20 bytes each give Reads 2 and Bytes 40.
TEST_F(SimWriteLog, ReadsAreCountedPerVariableWithoutElementIndexes) {
  const std::string ring = "../src/stat.c@sStat.asChartData.awVal";
  const std::uint32_t start = At("stat.c@sStat.asChartData[0].awVal[0]");
  // Two reads of the ring: one of 10 samples, one across slots 0 and 1.
  ASSERT_GT(Only(Device->Feed(ReadRequest(start, 20))).size(), 20u);
  ASSERT_GT(Only(Device->Feed(ReadRequest(start + 2 * 140, 2 * 10))).size(), 20u);
  // A write is not a read; a refused read counts nothing.
  ASSERT_EQ(Only(Device->Feed(WriteRequest(At("clock.c@sTime.bSync"), {1}))), Bytes{0xB2});
  Device->WithMemory([&](TSimMemory&) {
    const auto& counts = Counts->Counts();
    ASSERT_EQ(counts.count(ring), 1u);
    EXPECT_EQ(counts.at(ring).Reads, 2u);
    EXPECT_EQ(counts.at(ring).Bytes, 40u);
    // The write to bSync added no entry, so writes are not counted as reads.
    EXPECT_EQ(counts.count("../src/clock.c@sTime.bSync:1"), 0u);
    std::ostringstream text;
    Counts->Write(text);
    // The text form puts one entry per line: the path, the read count and the byte count.
    EXPECT_NE(text.str().find(ring + " 2 40\n"), std::string::npos) << text.str();
  });
}

}  // namespace
}  // namespace surpio::devsim
