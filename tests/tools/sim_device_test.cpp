/*
 * Drives TSimDevice by feeding it raw request bytes and checking the replies through the harness
 * helpers: Only takes the single reply, WithCrc and ReadRequest/WriteRequest build framed
 * requests, and Data and InfoOf unpack read and info replies. Each test builds its own device from
 * a TSimConfig, so no state is shared between tests. The tests cover framing, requests split or
 * corrupted on the line, memory regions, login, the device address byte, terminal echo, faults,
 * the boot loader, debug information, silent stretches, behaviours and option parsing. A fuzz test
 * closes the file.
 */
#include "tools/devsim/sim_device.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <thread>

#include "shared/base/crc16.h"
#include "shared/base/error.h"
#include "shared/target_info/target_system.h"
#include "tests/tools/devsim_harness.h"
#include "tools/devsim/sim_options.h"

namespace surpio::devsim {
namespace {

using namespace test;

// The info reply carries a little-endian length that leaves out five bytes: the code, the two
// length bytes and the two bytes that ReplyCrcOk checks. So a 94-byte reply carries n = 89, and
// its payload begins at byte 3.
TEST(SimDevice, InfoReplyIsFramedWithLengthAndCrc) {
  TSimDevice device;
  const Bytes reply = Only(device.Feed(Bytes{0xF0}));
  ASSERT_GE(reply.size(), 5u + 84u);
  EXPECT_EQ(reply[0], 0xB0);
  const std::size_t n = reply[1] | (reply[2] << 8);
  EXPECT_EQ(n, reply.size() - 5);
  EXPECT_EQ(reply[3], 0x00);
  EXPECT_EQ(reply[4], 'D');
  EXPECT_EQ(reply[5], 'I');
  EXPECT_TRUE(ReplyCrcOk(reply));
}

// A request only gets a reply once all of its bytes have arrived and its CRC matches. A corrupt
// request gets no reply but still counts in Requests.
TEST(SimDevice, RequestsSplitAcrossReadsAndCorruptRequests) {
  TSimDevice device;
  const Bytes request = ReadRequest(0x20000000, 4);
  // Three bytes are not yet a whole request, so they stay buffered as a partial.
  EXPECT_TRUE(device.Feed(std::span(request).first(3)).empty());
  EXPECT_TRUE(device.HasPartial());
  const Bytes reply = Only(device.Feed(std::span(request).subspan(3)));
  // Plain RAM reads back as zeros: four zero bytes after the 0xB1 code, then the CRC.
  EXPECT_EQ(reply, WithCrc({0xB1, 0, 0, 0, 0}));
  EXPECT_EQ(device.LastRequest(), request);

  Bytes corrupt = request;
  // Flipping one bit in byte 3 of the request makes its CRC check fail.
  corrupt[3] ^= 1;
  EXPECT_TRUE(device.Feed(corrupt).empty());
  // Two requests are counted: the good one and the corrupt one.
  EXPECT_EQ(device.Requests(), 2u);

  EXPECT_TRUE(device.Feed(std::span(request).first(2)).empty());
  // DropPartial throws away the two buffered bytes, so they cannot join with later input.
  device.DropPartial();
  EXPECT_FALSE(device.HasPartial());
}

TEST(SimDevice, MemoryWriteReadAndRefusals) {
  TSimDevice device;
  // The write frame is the code, a little-endian length of 2, the address 0x20000010 in
  // little-endian order and then the data. The write reply is the single byte 0xB2, with no CRC.
  const Bytes write = WithCrc({0xF2, 2, 0, 0x10, 0, 0, 0x20, 0xAB, 0xCD});
  EXPECT_EQ(Only(device.Feed(write)), Bytes{0xB2});
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x20000010, 2))), WithCrc({0xB1, 0xAB, 0xCD}));
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x40000000, 2))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x2000FFFF, 2))), Bytes{kRefused});  // runs off the region
  TSimMemory memory;
  memory.AddRegion(0x100, 0x10);
  // 0x108 lies inside the region 0x100..0x10F that was just added, so the new region would overlap
  // it.
  EXPECT_THROW(memory.AddRegion(0x108, 0x10), shared::InvalidArgument);
  // 0xFFFFFFF0 + 0x20 goes past 2^32, so this region would wrap past the top of the address space.
  EXPECT_THROW(memory.AddRegion(0xFFFFFFF0, 0x20), shared::InvalidArgument);
}

// While LoginRequired is set, data requests are refused until a login frame matches. The login
// frame carries the user and the password, each ending in a zero byte. A reset through 0xF7 0x2C
// logs the device out again and counts one reset.
TEST(SimDevice, LoginGatesDataWhenRequired) {
  TSimConfig config;
  config.LoginRequired = true;
  config.User = "u";
  config.Password = "p";
  TSimDevice device(config);
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x20000000, 1))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(WithCrc({0xF3, 4, 0, 'u', 0, 'x', 0}))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(WithCrc({0xF3, 4, 0, 'u', 0, 'p', 0}))), Bytes{0xB3});
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x20000000, 1)))[0], 0xB1);
  EXPECT_EQ(Only(device.Feed(WithCrc({0xF7, 0x2C, 0}))), Bytes{0xB7});
  EXPECT_FALSE(device.LoggedIn());
  EXPECT_EQ(device.Resets(), 1);
}

// With the address byte on, it follows the command code, and only the configured address 3 gets an
// answer; other addresses get no reply at all. AddressRange 2 makes the read address two bytes
// long: 0x00, 0x12 is 0x1200 in little-endian order, and there the 0x5A fill is read.
TEST(SimDevice, DeviceAddressByte) {
  TSimConfig config;
  config.DeviceAddressByte = true;
  config.DeviceAddress = 3;
  config.AddressRange = 2;
  TSimDevice device(config);
  device.WithMemory([](TSimMemory& memory) { memory.AddRegion(0x1200, 16, 0x5A); });
  EXPECT_EQ(Only(device.Feed(WithCrc({0xF1, 3, 1, 0, 0x00, 0x12}))), WithCrc({0xB1, 0x5A}));
  EXPECT_TRUE(device.Feed(WithCrc({0xF1, 4, 1, 0, 0, 0})).empty());
  const Bytes info = Only(device.Feed(WithCrc({0xF4, 3})));
  EXPECT_EQ(info[0], 0xB4);
  EXPECT_TRUE(device.Feed(WithCrc({0xF4, 9})).empty());
}

// A framed 0xFC request comes back as 0xBC with the same length and text. Bytes that form no
// request are echoed back raw.
TEST(SimDevice, TerminalEchoesFramedAndRaw) {
  TSimDevice device;
  EXPECT_EQ(Only(device.Feed(WithCrc({0xFC, 2, 0, 'o', 'k'}))), WithCrc({0xBC, 2, 0, 'o', 'k'}));
  EXPECT_EQ(Only(device.Feed(Bytes{'h', 'i'})), (Bytes{'h', 'i'}));
}

TEST(SimDevice, Faults) {
  TSimConfig config;
  config.DelayMs = 123;
  TSimDevice device(config);
  const Bytes request = ReadRequest(0x20000000, 2);
  const Bytes good = WithCrc({0xB1, 0, 0});

  // The fault is scheduled for the second request, so the first reply comes through and the second
  // one is dropped.
  device.ScheduleFault(2, TFault::Drop);
  EXPECT_EQ(Only(device.Feed(request)), good);
  EXPECT_TRUE(device.Feed(request).empty());

  // The armed faults apply one per reply, in the order they were armed, to the next three replies.
  // DelayMs comes from the config, and the fourth reply is plain again.
  device.ArmFault(TFault::FlipBit);
  device.ArmFault(TFault::WrongCode);
  device.ArmFault(TFault::Delay);
  Bytes flipped = Only(device.Feed(request));
  EXPECT_FALSE(ReplyCrcOk(flipped));
  EXPECT_NE(Only(device.Feed(request))[0], 0xB1);
  const auto delayed = device.Feed(request);
  ASSERT_EQ(delayed.size(), 1u);
  EXPECT_EQ(delayed[0].DelayMs, 123);
  EXPECT_EQ(delayed[0].Bytes, good);
  EXPECT_EQ(Only(device.Feed(request)), good);

  // A fault armed for one command waits for that command's reply.
  device.ArmFault(TFault::Drop, 1, *CommandFromName("write"));
  // A read is not a write, so the fault armed for the write command waits. The first write's reply
  // is dropped and the second one is answered.
  EXPECT_EQ(Only(device.Feed(request)), good);
  EXPECT_TRUE(device.Feed(WriteRequest(0x20000000, {1})).empty());
  EXPECT_EQ(Only(device.Feed(WriteRequest(0x20000000, {1}))), Bytes{0xB2});
}

// Downloads with 0xFE are refused while the application runs. Once 0xF7 0x37 has started the boot
// loader, downloads are accepted only when they lie wholly inside [AppStartAddress,
// AppEndAddress).
TEST(SimDevice, BootLoaderProgramsTheFlashAndHidesTheApplication) {
  const TSimConfig config;
  const std::uint32_t flash = config.Info.AppStartAddress;
  const std::uint32_t flashEnd = config.Info.AppEndAddress;
  TSimDevice device(config);
  EXPECT_EQ(Only(device.Feed(WriteRequest(flash, {1, 2}, 0xFE))), Bytes{kRefused});

  EXPECT_EQ(Only(device.Feed(WithCrc({0xF7, 0x37, 0}))), Bytes{0xB7});
  ASSERT_TRUE(device.InBootLoader());
  const shared::TTargetSystem boot = InfoOf(device);
  EXPECT_EQ(boot.Name, "STK Bootloader");
  EXPECT_EQ(boot.Features & kDevFeatAppRunning, 0u);
  EXPECT_EQ(boot.VerTextBL, "BL 1.3");
  // The application's memory is not there: no reads, writes or uploads of it.
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x20000000, 4))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x20000000, 4, 0xFA))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(WriteRequest(0x20000000, {1}))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(ReadRequest(flash, 4))), Bytes{kRefused});
  // Downloads land in the application's flash and nowhere else.
  EXPECT_EQ(Only(device.Feed(WriteRequest(flash + 0x10, {0xDE, 0xAD}, 0xFE))), Bytes{0xBE});
  // Three bytes written at flashEnd - 1 run two bytes past the end of the flash.
  EXPECT_EQ(Only(device.Feed(WriteRequest(flashEnd - 1, {1, 2, 3}, 0xFE))), Bytes{kRefused});
  // This write starts one byte before the flash, so it is refused even though its second byte lies
  // inside.
  EXPECT_EQ(Only(device.Feed(WriteRequest(flash - 1, {1, 2}, 0xFE))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(WriteRequest(0x20000000, {1}, 0xFE))), Bytes{kRefused});
  // Flash bytes that were never written read back as 0xFF, so the bytes at 0x0F and 0x12 frame the
  // two bytes just downloaded.
  EXPECT_EQ(Data(device.Feed(ReadRequest(flash + 0x0F, 4, 0xFA))), (Bytes{0xFF, 0xDE, 0xAD, 0xFF}));

  // After a reset the application runs again and still uploads its image.
  EXPECT_EQ(Only(device.Feed(WithCrc({0xF7, 0x2C, 0}))), Bytes{0xB7});
  EXPECT_FALSE(device.InBootLoader());
  const shared::TTargetSystem app = InfoOf(device);
  EXPECT_EQ(app.Name, "Surpio Tesk");
  EXPECT_NE(app.Features & kDevFeatAppRunning, 0u);
  EXPECT_TRUE(Data(device.Feed(ReadRequest(0x20000000, 4))));
  // The flash image written in the boot loader survives the reset and can still be read with 0xFA.
  EXPECT_EQ(Data(device.Feed(ReadRequest(flash + 0x10, 2, 0xFA))), (Bytes{0xDE, 0xAD}));
}

// The blob's length and its bytes 4..5 decide the size and CRC reported in the info record. The
// CRC is read little-endian, so 0x3C, 0x5A gives 0x5A3C.
TEST(SimDevice, ServesItsDebugInformationAndNamesItInTheRecord) {
  TSimConfig config;
  Bytes blob(300);
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 7);
  blob[4] = 0x3C;  // the blob's CRC field
  blob[5] = 0x5A;
  config.DebugInfoBlob = blob;
  const std::uint32_t at = config.Info.DebugInfoAddress;
  TSimDevice device(config);
  const shared::TTargetSystem info = InfoOf(device);
  EXPECT_EQ(info.DebugInfoAddress, at);
  EXPECT_EQ(info.DebugInfoSize, 300u);
  EXPECT_EQ(info.DebugInfoCRC, 0x5A3Cu);
  Bytes uploaded;
  // The 300 bytes come in three 0xFA reads of 128, 128 and 44 bytes; the last length is min(128,
  // 300 - 256).
  for (std::uint32_t offset = 0; offset < 300; offset += 128) {
    const auto chunk = Data(device.Feed(
        ReadRequest(at + offset, static_cast<std::uint16_t>(std::min(128u, 300 - offset)), 0xFA)));
    ASSERT_TRUE(chunk) << offset;
    uploaded.insert(uploaded.end(), chunk->begin(), chunk->end());
  }
  EXPECT_EQ(uploaded, blob);
  // 290 + 11 = 301, one byte past the end of the blob, so the whole read is refused.
  EXPECT_EQ(Only(device.Feed(ReadRequest(at + 290, 11, 0xFA))), Bytes{kRefused});

  // The boot loader knows nothing of the application's debug information.
  (void)device.Feed(WithCrc({0xF7, 0x37, 0}));
  EXPECT_EQ(InfoOf(device).DebugInfoSize, 0u);
}

// TSilence takes a command (0 means every request), the 1-based number of the first silent
// request, and how many requests stay silent.
TEST(SimDevice, SilentStretches) {
  // Every request counts: 2 and 3 go unanswered.
  {
    TSimDevice device;
    device.SetSilence(TSilence{0, 2, 2});
    std::vector<bool> answered;
    for (int i = 0; i < 5; ++i)
      answered.push_back(!device.Feed(ReadRequest(0x20000000, 1)).empty());
    EXPECT_EQ(answered, (std::vector<bool>{true, false, false, true, true}));
  }
  // Only downloads count and fall silent; a silent one is not carried out.
  {
    const TSimConfig config;
    const std::uint32_t flash = config.Info.AppStartAddress;
    TSimDevice device(config);
    // Only downloads are counted here, so the second download is the silent one; reads and info
    // requests in between do not move the count. The silent download is not written, so flash + 1
    // still reads 0xFF, yet it still counts in Requests(0xFE).
    device.SetSilence(TSilence{*CommandFromName("download"), 2, 1});
    (void)device.Feed(WithCrc({0xF7, 0x37, 0}));
    EXPECT_EQ(Only(device.Feed(WriteRequest(flash, {1}, 0xFE))), Bytes{0xBE});
    EXPECT_TRUE(device.Feed(WriteRequest(flash + 1, {2}, 0xFE)).empty());
    EXPECT_EQ(InfoOf(device).Name, "STK Bootloader");  // other traffic goes on
    EXPECT_EQ(Only(device.Feed(WriteRequest(flash + 2, {3}, 0xFE))), Bytes{0xBE});
    EXPECT_EQ(device.Requests(0xFE), 3u);
    EXPECT_EQ(Data(device.Feed(ReadRequest(flash, 3, 0xFA))), (Bytes{1, 0xFF, 3}));
  }
  // Without a count the device stays silent until told otherwise.
  {
    TSimDevice device;
    // A count of 0 means no end, so every request from the first one on goes unanswered.
    device.SetSilence(TSilence{0, 1, 0});
    EXPECT_TRUE(device.Feed(Bytes{0xF0}).empty());
    EXPECT_TRUE(device.Feed(Bytes{0xF0}).empty());
    device.SetSilence(std::nullopt);
    EXPECT_FALSE(device.Feed(Bytes{0xF0}).empty());
    EXPECT_EQ(device.Requests(0xF4), 3u);  // both info forms count as one
  }
}

// Records what the device asks of a behaviour.
class TRecordingBehaviour : public TSimBehaviour {
 public:
  // Each record names the call. Written addresses are shown relative to 0x20000010's base
  // 0x20000000, so a write at 0x20000010 of two bytes is logged as "written 16+2".
  explicit TRecordingBehaviour(std::vector<std::string>& log) : FLog(log) {}
  void Advance(TSimMemory&, std::uint64_t ticks) override {
    FLog.push_back("advance " + std::to_string(ticks));
  }
  void Written(TSimMemory&, std::uint32_t address, std::size_t length) override {
    FLog.push_back("written " + std::to_string(address - 0x20000000) + "+" +
                   std::to_string(length));
  }

 private:
  // A reference to the test's log, so the log must outlive the device that owns the behaviour.
  std::vector<std::string>& FLog;
};

TEST(SimDevice, BehavioursSeeTimeAndHostWrites) {
  TSimConfig config;
  // TickMs 0 turns off wall-clock ticks, so only the explicit Advance calls move time.
  config.TickMs = 0;
  TSimDevice device(config);
  std::vector<std::string> log;
  device.AddBehaviour(std::make_unique<TRecordingBehaviour>(log));
  device.Advance(3);
  (void)device.Feed(WriteRequest(0x20000010, {1, 2}));
  (void)device.Feed(WriteRequest(0x40000000, {1}));  // refused: nothing was written
  (void)device.Feed(ReadRequest(0x20000010, 2));
  // An advance of 0 is logged before the explicit Advance(3). The refused write and the read add
  // nothing, so Written fires only for data that was actually stored.
  EXPECT_EQ(log, (std::vector<std::string>{"advance 0", "advance 3", "written 16+2"}));

  // Wall-clock ticks are brought up to date when a request comes.
  config.TickMs = 5;
  TSimDevice timed(config);
  std::vector<std::string> timedLog;
  timed.AddBehaviour(std::make_unique<TRecordingBehaviour>(timedLog));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  (void)timed.Feed(Bytes{0xF0});
  ASSERT_EQ(timedLog.size(), 2u);
  // substr(8) skips "advance ". Thirty milliseconds at 5 ms a tick is at least 6 ticks by the time
  // the request comes.
  EXPECT_GE(std::stoi(timedLog[1].substr(8)), 6);
}

// Giving --device-address also turns on the address byte. Faults are written as kind@request, and
// User and Password keep their defaults when no option sets them.
TEST(SimOptions, ParsesAndRejects) {
  const char* argv[] = {
      "devsim", "--crc-start", "0",      "--device-address", "0x07", "--fault",
      "drop@3", "--fault",     "flip@5", "--address-range",  "2",    "--login-required",
      "--name", "Other"};
  const TSimOptions options = ParseOptions(static_cast<int>(std::size(argv)), argv);
  EXPECT_EQ(options.Config.CrcStart, 0);
  EXPECT_TRUE(options.Config.DeviceAddressByte);
  EXPECT_EQ(options.Config.DeviceAddress, 7);
  EXPECT_EQ(options.Config.AddressRange, 2u);
  EXPECT_TRUE(options.Config.LoginRequired);
  EXPECT_EQ(options.Config.Info.Name, "Other");
  ASSERT_EQ(options.Faults.size(), 2u);
  EXPECT_EQ(options.Faults[1], (std::pair<std::uint64_t, TFault>{5, TFault::FlipBit}));
  EXPECT_EQ(options.Config.User, "kqs01");
  EXPECT_EQ(options.Config.Password, "tqm47");
  EXPECT_FALSE(options.Tesk);

  // --tesk sets defaults wherever it stands; the other options change them.
  const char* tesk[] = {"devsim",    "--name",       "Bench",  "--tesk", "--live",    "lFRC=-3",
                        "--silence", "download:4+2", "--baud", "line",   "--tick-ms", "50"};
  // --name Bench comes before --tesk but still wins, so --tesk only sets defaults. "download:4+2"
  // gives command 0xFE, from 4 and count 2, and "--baud line" sets LineBaud.
  const TSimOptions t = ParseOptions(static_cast<int>(std::size(tesk)), tesk);
  EXPECT_TRUE(t.Tesk);
  EXPECT_TRUE(t.Config.LoginRequired);
  EXPECT_EQ(t.Config.Info.Name, "Bench");
  EXPECT_EQ(t.Config.Info.VerText, "STKEA30020B1");
  EXPECT_EQ(t.LiveValues, (std::vector<std::pair<std::string, std::int64_t>>{{"lFRC", -3}}));
  ASSERT_TRUE(t.Config.Silence);
  EXPECT_EQ(t.Config.Silence->Command, 0xFE);
  EXPECT_EQ(t.Config.Silence->From, 4u);
  EXPECT_EQ(t.Config.Silence->Count, 2u);
  EXPECT_TRUE(t.Config.LineBaud);
  EXPECT_EQ(t.Config.TickMs, 50);
  const char* plain[] = {"devsim", "--baud", "38400", "--silence", "7", "--tesk"};
  const TSimOptions p = ParseOptions(static_cast<int>(std::size(plain)), plain);
  EXPECT_EQ(p.Config.Baud, 38400u);
  EXPECT_FALSE(p.Config.LineBaud);
  // rfind with position 0 tests whether Name starts with "Surpio Tesk".
  EXPECT_EQ(p.Config.Info.Name.rfind("Surpio Tesk", 0), 0u);
  // A bare "--silence 7" gives command 0 (every request) and count 0 (no end). Yet an explicit
  // "+0" is rejected in the list below.
  EXPECT_EQ(p.Config.Silence->Command, 0);
  EXPECT_EQ(p.Config.Silence->Count, 0u);

  for (const std::vector<const char*>& bad :
       {std::vector<const char*>{"devsim", "--fault", "melt@1"},
        {"devsim", "--crc-poly", "0x10000"},
        {"devsim", "--address-range", "0"},
        {"devsim", "--delay-ms"},
        {"devsim", "--bogus"},
        {"devsim", "--crc-start", "-1"},
        {"devsim", "--live", "lFRC"},  // no firmware to find it in
        {"devsim", "--silence", "0"},
        {"devsim", "--silence", "melt:3"},
        {"devsim", "--silence", "3+0"},
        {"devsim", "--baud", "fast"},
        {"devsim", "--tick-ms", "0"},
        {"devsim", "--tesk", "--live", "=4"}}) {
    EXPECT_THROW((void)ParseOptions(static_cast<int>(bad.size()), bad.data()),
                 shared::InvalidArgument)
        << bad[1];
  }
}

}  // namespace
}  // namespace surpio::devsim

namespace surpio::devsim {
namespace {

using namespace test;

// Line noise must never crash the device or make it answer out of bounds.
TEST(SimDevice, FuzzLineNoise) {
  // The fixed seed makes the noise, and any failure it finds, repeatable.
  std::mt19937 rng(777);
  TSimConfig config;
  config.DeviceAddressByte = true;
  TSimDevice device(config);
  const std::uint8_t commands[] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF7, 0xFA, 0xFC, 0xFE};
  for (int i = 0; i < 3000; ++i) {
    Bytes chunk(rng() % 64);
    for (auto& b : chunk) b = static_cast<std::uint8_t>(rng());
    // About half the chunks begin with a real command byte, so the noise also gets past the first
    // byte into request parsing.
    if (!chunk.empty() && rng() % 2 == 0) chunk[0] = commands[rng() % std::size(commands)];
    (void)device.Feed(chunk);
    if (rng() % 8 == 0) device.DropPartial();
  }
  device.DropPartial();
  // After all the noise and a cleared partial, a plain info request must still get a reply.
  EXPECT_FALSE(Only(device.Feed(Bytes{0xF0})).empty());
}

}  // namespace
}  // namespace surpio::devsim
