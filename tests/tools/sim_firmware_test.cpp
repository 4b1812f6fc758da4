// Firmware images for the simulated device: memory from the sections (against
// readelf -SW), variables by name (against gdb), the packed debug information
// and live values, on the fixture firmware.

#include "tools/devsim/sim_firmware.h"

#include <gtest/gtest.h>

#include "shared/base/crc16.h"
#include "shared/base/error.h"
#include "tests/tools/devsim_harness.h"
#include "tools/devsim/sim_live_values.h"

namespace surpio::devsim {
namespace {

using namespace test;

// Fixture files live under SURPIO_TEST_DATA_DIR in its dbgsym folder.
std::string Fixture(const std::string& name) {
  return std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/" + name;
}

TEST(SimFirmware, MemoryIsLaidOutFromTheSections) {
  const TSimFirmware firmware(Fixture("meter_dwarf4.elf"));
  // readelf -SW: .text at 0x08049000 (file 0x1000) to .bss ending at
  // 0x0804c184; the gaps are small, so one block.
  const auto memory = firmware.Memory();
  ASSERT_EQ(memory.size(), 1u);
  EXPECT_EQ(memory[0].Base, 0x08049000u);
  // 0x0804c184 - 0x08049000 = 0x3184: the one block runs from the start of .text to the end of
  // .bss.
  ASSERT_EQ(memory[0].Bytes.size(), 0x3184u);
  const Bytes file = FileBytes(Fixture("meter_dwarf4.elf"));
  // Maps a target address to its place in the block's bytes.
  const auto at = [&](std::uint32_t address) {
    return memory[0].Bytes.begin() + (address - 0x08049000);
  };
  EXPECT_TRUE(std::equal(file.begin() + 0x1000, file.begin() + 0x107B, at(0x08049000)));  // .text
  EXPECT_TRUE(std::equal(file.begin() + 0x3000, file.begin() + 0x3018, at(0x0804c000)));  // .data
  // 0x0804bff0 - 0x0804a090 = 0x1F60 bytes between the sections, and all of them must be
  // zero-filled.
  EXPECT_EQ(std::count(at(0x0804a090), at(0x0804bff0), 0), 0x1F60);                       // gap
  // .bss is not in the file, so all of its 0x164 bytes read as zero.
  EXPECT_EQ(std::count(at(0x0804c020), at(0x0804c184), 0), 0x164);                        // .bss
}

struct TVariableCase {
  const char* Symbol;
  std::uint32_t Address;  // gdb: p &...
  std::uint32_t ElementSize;
  std::uint32_t Count;
  std::uint8_t BitPosition;
  std::uint8_t BitWidth;
  bool Signed;
};

// Symbols are looked up by an optional file prefix before '@', member paths, array indexes and a
// bit-field suffix. Each case pins the address, element size, element count, bit position and
// width, and signedness that come back.
TEST(SimFirmware, VariablesByName) {
  const TSimFirmware firmware(Fixture("meter_dwarf4.elf"));
  for (const TVariableCase& c : {
           TVariableCase{"../src/meter.c@lEnergyTotal", 0x0804c000, 4, 1, 0, 0, false},
           TVariableCase{"sPhase[1].lPower", 0x0804c048, 4, 1, 0, 0, true},
           TVariableCase{"aiMatrix[2][3]", 0x0804c0ae, 2, 1, 0, 0, true},
           TVariableCase{"kCurve", 0x0804a000, 2, 8, 0, 0, false},
           TVariableCase{"sPhase[2].sFlags.wCode:3", 0x0804c07a, 2, 1, 9, 3, false},
           TVariableCase{"../src/control.c@nTicks", 0x0804c014, 4, 1, 0, 0, false},
       }) {
    const TSimVariable v = firmware.Variable(c.Symbol);
    EXPECT_EQ(v.Address, c.Address) << c.Symbol;
    EXPECT_EQ(v.ElementSize, c.ElementSize) << c.Symbol;
    EXPECT_EQ(v.Count, c.Count) << c.Symbol;
    EXPECT_EQ(v.BitPosition, c.BitPosition) << c.Symbol;
    EXPECT_EQ(v.BitWidth, c.BitWidth) << c.Symbol;
    EXPECT_EQ(v.Signed, c.Signed) << c.Symbol;
  }
  // Each of these names must throw InvalidArgument rather than return a variable.
  for (const char* bad : {"fFrequency", "sPhase[1]", "sPhase[3].lPower", "nothing"}) {
    EXPECT_THROW((void)firmware.Variable(bad), shared::InvalidArgument) << bad;
  }
}

TEST(SimFirmware, RefusesWhatItCannotServe) {
  // A missing file raises IoError, while a file that is not an image raises FormatError.
  EXPECT_THROW(TSimFirmware(Fixture("missing.elf")), shared::IoError);
  EXPECT_THROW(TSimFirmware(Fixture("build.sh")), shared::FormatError);
  try {
    TSimFirmware(Fixture("meter_dwarf5.elf"));
    ADD_FAILURE() << "DWARF 5 accepted";
  } catch (const shared::FormatError& e) {
    // The error text must name the DWARF version that was refused.
    EXPECT_NE(std::string(e.what()).find("DWARF version 5"), std::string::npos) << e.what();
  }
}

TEST(SimFirmware, TheDeviceServesTheImageAndItsDebugInformation) {
  const TSimFirmware firmware(Fixture("meter_dwarf4.elf"));
  TSimConfig config;
  config.Memory = firmware.Memory();
  config.DebugInfoBlob = firmware.DebugInfoBlob();
  const Bytes& blob = config.DebugInfoBlob;
  ASSERT_GT(blob.size(), 8u);
  // The blob's bytes 0..3 hold its total size in little-endian order.
  EXPECT_EQ(blob[0] | blob[1] << 8 | blob[2] << 16 | blob[3] << 24, static_cast<int>(blob.size()));
  // Bytes 4..5 hold a CRC-16 with polynomial 0x1021 and start value 0, taken over the bytes from
  // offset 8 on.
  EXPECT_EQ(blob[4] | blob[5] << 8, shared::Crc16Of(std::span(blob).subspan(8), 0x1021, 0));
  const std::uint32_t blobAt = config.Info.DebugInfoAddress;
  TSimDevice device(config);
  const auto read = [&](std::uint32_t address, std::size_t length) {
    return device.WithMemory([&](TSimMemory& memory) { return memory.Read(address, length); });
  };
  EXPECT_EQ(read(0x0804c000, 4), (Bytes{1, 0, 0, 0}));  // lEnergyTotal = 1
  EXPECT_EQ(read(blobAt, blob.size()), blob);
  // Read returns an empty result outside every region. Once config.Memory is given, 0x20000000 is
  // no longer mapped.
  EXPECT_FALSE(read(0x20000000, 1));  // the image replaces the plain RAM
}

TEST(SimVariable, GetAndSetByValue) {
  TSimMemory memory;
  memory.AddRegion(0x100, 8);
  // The fields are address, element size, count, bit position, bit width and signedness, in that
  // order.
  const TSimVariable i16{0x100, 2, 2, 0, 0, true};
  const TSimVariable u8{0x104, 1, 1, 0, 0, false};
  const TSimVariable field{0x106, 2, 1, 9, 3, false};
  // Element 1 lies at 0x100 + 1 * 2, and -2 is stored little-endian in two bytes as 0xFE, 0xFF.
  i16.Set(memory, -2, 1);
  EXPECT_EQ(memory.Read(0x102, 2), (Bytes{0xFE, 0xFF}));
  EXPECT_EQ(i16.Get(memory, 1), -2);
  EXPECT_EQ(i16.Get(memory, 2), 0);  // beyond the elements
  // Only the low byte is kept: 300 mod 256 = 44.
  u8.Set(memory, 300);
  EXPECT_EQ(u8.Get(memory), 44);
  memory.Write(0x106, Bytes{0xFF, 0xF1});
  // The unit reads 0xF1FF. Writing 5 (binary 101) into bits 9..11 sets bits 9 and 11, so the high
  // byte goes from 0xF1 to 0xFB and the other bits stay.
  field.Set(memory, 5);  // bits 9..11 of the 2-byte unit
  EXPECT_EQ(memory.Read(0x106, 2), (Bytes{0xFF, 0xFB}));
  EXPECT_EQ(field.Get(memory), 5);
  EXPECT_TRUE(i16.Overlaps(0x103, 1));
  // i16 covers 0x100..0x103, so a range starting at 0x104 only touches it at the edge and does not
  // overlap.
  EXPECT_FALSE(i16.Overlaps(0x104, 4));
  const TSimVariable unmapped{0x200, 4, 1, 0, 0, false};
  // Nothing is mapped at 0x200, so Set changes nothing and Get reads 0.
  unmapped.Set(memory, 1);
  EXPECT_EQ(unmapped.Get(memory), 0);
}

TEST(SimLiveValues, MoveByTheirStepAndWrap) {
  const TSimFirmware firmware(Fixture("meter_dwarf4.elf"));
  TSimMemory memory;
  for (const TSimRegion& region : firmware.Memory()) memory.AddRegion(region.Base, region.Bytes);
  TSimLiveValues live;
  const TSimVariable ticks = firmware.Variable("../src/control.c@nTicks");  // starts at 5
  const TSimVariable curve = firmware.Variable("kCurve");                   // 0, 10, 40...
  live.Add(ticks, 5);
  live.Add(curve, -1);
  live.Advance(memory, 0);
  EXPECT_EQ(ticks.Get(memory), 5);
  // Each tick adds the step: 5 + 3 * 5 = 20. kCurve is unsigned 16-bit, so element 0 wraps from 0
  // - 3 to 65533, while element 1 goes from 10 to 7.
  live.Advance(memory, 3);
  EXPECT_EQ(ticks.Get(memory), 20);
  EXPECT_EQ(curve.Get(memory, 0), 65533);
  EXPECT_EQ(curve.Get(memory, 1), 7);
}

}  // namespace
}  // namespace surpio::devsim
