/*
 * Drives TProtocol against TFakeDriver to check frames byte for byte, chunking by MaxMsgSize, the
 * checks on reply code, CRC and length, log messages and the error delay, virtual addressing,
 * target info conversion, the terminal and the driver's lifetime. The fixture hands a fake driver
 * to the protocol, opens it and gathers every log line in Logs. Each DataSend on the fake drops
 * unread input and queues whatever the Responder returns, and the protocol then reads that queue
 * through DataReceive.
 */
#include "plugins/prtkqs/protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "shared/plugin/utf16.h"
#include "shared/target_info/target_system.h"
#include "tests/plugins/prtkqs/fake_driver.h"

namespace surpio::prtkqs {
namespace {

using testing::Bytes;
using testing::TFakeDriver;
using testing::WithCrc;

struct TLogLine {
  int Level;
  std::string Text;
};

class ProtocolTest : public ::testing::Test {
 protected:
  // Messages are reset first because another test may have loaded a localization. ErrorDelay is
  // set to 0 so failing commands do not sleep. Fake keeps a raw pointer taken before ownership
  // moves into P, so tests can still script and inspect the driver.
  void SetUp() override {
    ResetMessages();
    auto fake = std::make_unique<TFakeDriver>();
    Fake = fake.get();
    P.Settings().ErrorDelay = 0;
    P.AttachDriver(std::move(fake));
    ASSERT_TRUE(P.OpenDriver(false));
    P.SetCallbackTarget(&Logs);
    P.SetLogCallback(&Capture);
  }

  // Static, so it converts to the plain function pointer that SetLogCallback takes; the level
  // arrives as a byte and the text as UTF-16.
  static void Capture(void* target, std::uint8_t level, const char16_t* text) {
    static_cast<std::vector<TLogLine>*>(target)->push_back({level, shared::Utf16ToUtf8(text)});
  }

  // True if any line so far has both this level and exactly this text, wherever it falls in Logs.
  [[nodiscard]] bool Logged(int level, const std::string& text) const {
    for (const auto& line : Logs) {
      if (line.Level == level && line.Text == text) return true;
    }
    return false;
  }

  // The device: memory reads and writes at any address, one byte per address
  // (the low byte of the address), replies framed with the settings' CRC.
  void PlayMemoryDevice() {
    // Reads the frame as command byte, 16-bit length low byte first, then AddressRange address
    // bytes, also low byte first. It assumes no device byte has been switched on with PropSet(3).
    // Settings are read when each reply is built, so changes made after this call still apply.
    Fake->Responder = [this](const Bytes& f) -> Bytes {
      const std::size_t len = f[1] | (f[2] << 8);
      std::uint32_t address = 0;
      for (std::uint32_t i = 0; i < P.Settings().AddressRange; ++i)
        address |= std::uint32_t{f[3 + i]} << (8 * i);
      if (f[0] == kCmdRead || f[0] == kCmdUpload) {
        // The reply code is the command minus 0x40, so a read (0xF1) is answered with 0xB1 and
        // 0x10 is answered with 0xD0. For example, a read of 2 bytes at 0x0102 gets B1 02 03 and a
        // CRC.
        Bytes reply{static_cast<std::uint8_t>(f[0] - 0x40)};
        for (std::size_t i = 0; i < len; ++i)
          reply.push_back(static_cast<std::uint8_t>(address + i));
        return WithCrc(reply, P.Settings().CrcStart);
      }
      // Any other command gets only its reply code, with no data and no CRC.
      return {static_cast<std::uint8_t>(f[0] - 0x40)};
    };
  }

  TProtocol P;
  TFakeDriver* Fake = nullptr;
  std::vector<TLogLine> Logs;
};

// ---- frames byte for byte -----------------------------------------------------

struct TCrcCase {
  const char* Name;
  std::uint16_t Start;
  std::uint16_t Crc;
};

// Runs the CRC test once for each start value listed below.
class ProtocolCrc : public ProtocolTest, public ::testing::WithParamInterface<TCrcCase> {};

TEST_P(ProtocolCrc, FrameCarriesCheckValueLowByteFirst) {
  P.Settings().CrcStart = GetParam().Start;
  const std::string digits = "123456789";
  // Empties the frame so it holds only the nine digits; the 11 bytes sent are those digits and two
  // CRC bytes.
  P.ClearFrame();
  P.AppendBytes({reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()});
  ASSERT_TRUE(P.SendFrame(true));
  ASSERT_EQ(Fake->Sent.size(), 1u);
  const Bytes& sent = Fake->Sent[0];
  ASSERT_EQ(sent.size(), 11u);
  // The low byte comes first: for a start of 0 the frame ends in C3 31.
  EXPECT_EQ(sent[9], GetParam().Crc & 0xFF);
  EXPECT_EQ(sent[10], GetParam().Crc >> 8);
}

INSTANTIATE_TEST_SUITE_P(Check, ProtocolCrc,
                         ::testing::Values(TCrcCase{"start0", 0x0000, 0x31C3},
                                           TCrcCase{"start8000", 0x8000, 0x8E71}),
                         [](const auto& info) { return std::string(info.param.Name); });

// One command and the exact first frame it must send, for a given address width, device byte
// setting and CRC start.
struct TGoldenCase {
  const char* Name;
  std::uint32_t AddressRange;
  bool DeviceByte;
  std::uint16_t CrcStart;
  std::function<void(TProtocol&)> Command;
  Bytes Frame;
};

class ProtocolGolden : public ProtocolTest, public ::testing::WithParamInterface<TGoldenCase> {};

// PropSet(3) switches the device byte on or off. With it on, the low byte of the device number
// follows the command byte, as read_device5 shows: device 0x105 puts 0x05 after F1.
TEST_P(ProtocolGolden, FirstFrameMatches) {
  const TGoldenCase& c = GetParam();
  P.Settings().AddressRange = c.AddressRange;
  P.Settings().CrcStart = c.CrcStart;
  P.PropSet(3, c.DeviceByte ? 1 : 0);
  c.Command(P);
  ASSERT_FALSE(Fake->Sent.empty());
  EXPECT_EQ(Fake->Sent[0], c.Frame);
}

// Four bytes, so every read below asks for length 04 00. The arrays are global because the case
// lambdas capture nothing.
std::uint8_t gBuffer[4];
const std::uint8_t kAbCd[] = {0xAB, 0xCD};

// Read trace: F1, length 04 00, address 0x12345678 as 78 56 34 12, then two CRC bytes. read_range2
// sends only the low two address bytes. The login length is 5, for "u", a zero, "pw" and a zero.
// write_nowait carries its data AB CD after the address.
INSTANTIATE_TEST_SUITE_P(
    Frames, ProtocolGolden,
    ::testing::Values(
        TGoldenCase{"read",
                    4,
                    false,
                    0,
                    [](TProtocol& p) { p.DataRead(0, 0x12345678, gBuffer); },
                    {0xF1, 0x04, 0x00, 0x78, 0x56, 0x34, 0x12, 0xA2, 0x41}},
        TGoldenCase{"read_start8000",
                    4,
                    false,
                    0x8000,
                    [](TProtocol& p) { p.DataRead(0, 0x12345678, gBuffer); },
                    {0xF1, 0x04, 0x00, 0x78, 0x56, 0x34, 0x12, 0x5B, 0xEA}},
        TGoldenCase{"read_range2",
                    2,
                    false,
                    0,
                    [](TProtocol& p) { p.DataRead(0, 0x12345678, gBuffer); },
                    {0xF1, 0x04, 0x00, 0x78, 0x56, 0x35, 0xE4}},
        TGoldenCase{"read_device5",
                    4,
                    true,
                    0,
                    [](TProtocol& p) { p.DataRead(0x105, 0x12345678, gBuffer); },
                    {0xF1, 0x05, 0x04, 0x00, 0x78, 0x56, 0x34, 0x12, 0xA2, 0xA5}},
        TGoldenCase{"write_nowait",
                    4,
                    false,
                    0,
                    [](TProtocol& p) { p.DataWrite(0, 0x20000000, kAbCd, false); },
                    {0xF2, 0x02, 0x00, 0x00, 0x00, 0x00, 0x20, 0xAB, 0xCD, 0x0B, 0x12}},
        TGoldenCase{"login",
                    4,
                    false,
                    0,
                    [](TProtocol& p) { p.Login(0, "u", "pw"); },
                    {0xF3, 0x05, 0x00, 'u', 0x00, 'p', 'w', 0x00, 0x48, 0x8B}},
        TGoldenCase{
            "reset", 4, false, 0, [](TProtocol& p) { p.Reset(0); }, {0xF7, 0x2C, 0x00, 0x49, 0x25}},
        TGoldenCase{"bootmode",
                    4,
                    false,
                    0,
                    [](TProtocol& p) { p.BootMode(0); },
                    {0xF7, 0x37, 0x00, 0xC0, 0xFA}},
        TGoldenCase{"info_short_form",
                    4,
                    true,
                    0,
                    [](TProtocol& p) {
                      // With the device byte on and device 0, the info request is the single byte
                      // F0, with no length and no CRC.
                      std::span<const std::uint8_t> r;
                      p.ReadTargetInfo(0, r);
                    },
                    {0xF0}},
        TGoldenCase{"info_addressed",
                    4,
                    true,
                    0,
                    [](TProtocol& p) {
                      // Device 7 turns it into the addressed form: F4, the device byte 07, then a
                      // CRC.
                      std::span<const std::uint8_t> r;
                      p.ReadTargetInfo(7, r);
                    },
                    {0xF4, 0x07, 0xE2, 0xAF}},
        TGoldenCase{"terminal_empty",
                    4,
                    false,
                    0,
                    [](TProtocol& p) {
                      std::span<const std::uint8_t> r;
                      p.Terminal(0, {}, r, false);
                    },
                    {0xFC, 0x00, 0x00, 0x33, 0x96}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- reads, writes and chunking -------------------------------------------------

TEST_F(ProtocolTest, ReadOf600BytesGoesOutInThreeChunks) {
  // 600 bytes at MaxMsgSize 256 go out as 256, 256 and 88, and the address moves up 256 with each
  // chunk, 0x1000, 0x1100, then 0x1200. Because the device answers with the low byte of address
  // plus i, each buffer byte shows which offset filled it.
  PlayMemoryDevice();
  P.Settings().MaxMsgSize = 256;
  Bytes buffer(600);
  ASSERT_TRUE(P.DataRead(0, 0x1000, buffer));
  ASSERT_EQ(Fake->Sent.size(), 3u);
  const std::uint32_t lengths[] = {256, 256, 88};
  for (std::size_t i = 0; i < 3; ++i) {
    const Bytes& f = Fake->Sent[i];
    EXPECT_EQ(f[1] | (f[2] << 8), lengths[i]);
    EXPECT_EQ(f[3] | (f[4] << 8), 0x1000 + 256 * i);
  }
  for (std::size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(0x1000 + i));
}

TEST_F(ProtocolTest, ReadOfZeroBytesSendsNothing) {
  // An empty buffer counts as success, and no frame is sent.
  EXPECT_TRUE(P.DataRead(0, 0x1000, {}));
  EXPECT_TRUE(Fake->Sent.empty());
}

TEST_F(ProtocolTest, ChunkedWriteStopsAtFirstFailingChunk) {
  int chunk = 0;
  // The second chunk gets 0x00 instead of the write code 0xB2. Of the four chunks (10, 10, 10, 5)
  // that 35 bytes would need, only two are sent.
  Fake->Responder = [&chunk](const Bytes&) -> Bytes {
    return {static_cast<std::uint8_t>(++chunk == 2 ? 0x00 : 0xB2)};
  };
  P.Settings().MaxMsgSize = 10;
  const Bytes data(35, 0x5A);
  EXPECT_FALSE(P.DataWrite(0, 0, data, true));
  EXPECT_EQ(Fake->Sent.size(), 2u);
  EXPECT_TRUE(Logged(2, "Protocol error: Bad response while performing \"write\" command!"));
}

TEST_F(ProtocolTest, WriteWithoutWaitNeverReads) {
  // 600 bytes at the default size of 256 make three frames, and when no wait is asked for, no
  // reply is ever read.
  const Bytes data(600, 1);
  ASSERT_TRUE(P.DataWrite(0, 0, data, false));
  EXPECT_EQ(Fake->Sent.size(), 3u);
  EXPECT_EQ(Fake->Receives, 0);
}

TEST_F(ProtocolTest, DownloadAlwaysWaitsAndIgnoresVirtualOffset) {
  // Mode 1 uses the offset set through property 4, here 0x100.
  P.Settings().VirtualAddressing = 1;
  P.PropSet(4, 0x100);
  PlayMemoryDevice();
  const Bytes data{1, 2, 3};
  // Download sends address 0x40 without the offset and still reads one reply. DataWrite of the
  // same address goes out as 0x140, address bytes 40 01.
  ASSERT_TRUE(P.Download(0, 0x40, data));
  EXPECT_EQ(Fake->Receives, 1);
  EXPECT_EQ(Fake->Sent[0][3], 0x40);
  ASSERT_TRUE(P.DataWrite(0, 0x40, data, true));
  EXPECT_EQ(Fake->Sent[1][3], 0x40);
  EXPECT_EQ(Fake->Sent[1][4], 0x01);
}

TEST_F(ProtocolTest, VirtualAddressingModes) {
  PlayMemoryDevice();
  Bytes one(1);
  // Under mode 0, property 4 is accepted but the offset stays 0.
  EXPECT_TRUE(P.PropSet(4, 0x100));  // mode 0: accepted, ignored
  EXPECT_EQ(P.VirtualOffset(), 0u);

  P.Settings().VirtualAddressing = 2;
  P.Settings().BaseAddress = 0x20000000;
  // Under mode 2, Connect takes BaseAddress as the offset.
  ASSERT_TRUE(P.Connect());
  EXPECT_EQ(P.VirtualOffset(), 0x20000000u);
  ASSERT_TRUE(P.DataRead(0, 0x10, one));
  // Byte 6 is the highest address byte: a read at 0x10 goes out as 0x20000010. Upload of the same
  // address is not offset, so that byte is 0x00.
  EXPECT_EQ(Fake->Sent.back()[6], 0x20);
  ASSERT_TRUE(P.Upload(0, 0x10, one));
  EXPECT_EQ(Fake->Sent.back()[6], 0x00);
}

// ---- reply checks -------------------------------------------------------------

TEST_F(ProtocolTest, SwappedCrcBytesAreABadCrc) {
  // The right CRC with its two bytes in the wrong order must fail, which shows that byte order is
  // checked, not just the pair of values.
  Fake->Responder = [](const Bytes&) {
    Bytes reply = WithCrc({0xB1, 0x11, 0x22, 0x33, 0x44});
    std::swap(reply[5], reply[6]);
    return reply;
  };
  Bytes buffer(4);
  EXPECT_FALSE(P.DataRead(0, 0, buffer));
  EXPECT_TRUE(Logged(2, "Protocol error: Bad CRC detected!"));
}

TEST_F(ProtocolTest, ReplyCrcRunsFromStartValueOverCodeAndData) {
  P.Settings().CrcStart = 0x8000;
  // The reply CRC starts from CrcStart and covers the code byte as well as the data.
  Fake->Responder = [](const Bytes&) { return WithCrc({0xB1, 0x11, 0x22, 0x33, 0x44}, 0x8000); };
  Bytes buffer(4);
  ASSERT_TRUE(P.DataRead(0, 0, buffer));
  EXPECT_EQ(buffer, (Bytes{0x11, 0x22, 0x33, 0x44}));
  // The golden reply of the start-0 case: B1 11 22 33 44 5C 59.
  P.Settings().CrcStart = 0;
  // Fixed reply bytes, not built with WithCrc, so the check is compared against known bytes too.
  Fake->Responder = [](const Bytes&) { return Bytes{0xB1, 0x11, 0x22, 0x33, 0x44, 0x5C, 0x59}; };
  ASSERT_TRUE(P.DataRead(0, 0, buffer));
}

TEST_F(ProtocolTest, FailuresLogTheirMessage) {
  struct Case {
    const char* Name;
    std::function<Bytes(const Bytes&)> Device;
    int Level;
    std::string Message;
  };
  // Expected replies are B1, four data bytes and a CRC. A wrong code is a bad response. Silence,
  // or a 2-byte reply, is a read error: the fake drops a short input and fails the read, and the
  // message names the connection description the driver gives.
  const Case cases[] = {
      {"wrong code", [](const Bytes&) { return Bytes{0xB2}; }, 2,
       "Protocol error: Bad response while performing \"read\" command!"},
      {"silence", [](const Bytes&) { return Bytes{}; }, 2,
       "Protocol error: Error while reading data from device FAKE (38400,8N1)!"},
      {"short reply",
       [](const Bytes&) {
         return Bytes{0xB1, 0x11};
       },
       2, "Protocol error: Error while reading data from device FAKE (38400,8N1)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Logs.clear();
    Fake->Responder = c.Device;
    Bytes buffer(4);
    EXPECT_FALSE(P.DataRead(0, 0, buffer));
    EXPECT_TRUE(Logged(c.Level, c.Message));
  }
  Logs.clear();
  // When the send itself fails, the message is a write error, not a read error.
  Fake->FailSend = true;
  Bytes buffer(4);
  EXPECT_FALSE(P.Upload(0, 0, buffer));
  EXPECT_TRUE(Logged(2, "Protocol error: Error while writing data to device FAKE (38400,8N1)!"));
}

TEST_F(ProtocolTest, FailedConnectSaysWhyWhenTheDriverCanTell) {
  const std::string cannot = "Protocol error: Cannot connect to device FAKE (38400,8N1)";
  // Each driver reason adds its own ending to the connect message. NoPort replaces the whole text,
  // Access names the group only when the detail gives one, and Other shows its detail when it has
  // one. An unknown reason such as 99 falls back to the plain message, whatever its detail.
  const struct {
    std::int32_t Reason;
    std::string Detail;
    std::string Message;
  } cases[] = {
      {shared::kConnectErrorNone, "", cannot + "!"},  // the driver cannot tell
      {shared::kConnectErrorNoPort, "", "Protocol error: No serial port is configured!"},
      {shared::kConnectErrorNotFound, "", cannot + ": the port does not exist!"},
      {shared::kConnectErrorAccess, "dialout",
       cannot +
           ": permission denied! The user must be allowed to use serial ports, e.g. as a member "
           "of the group \"dialout\" that owns the device file."},
      {shared::kConnectErrorAccess, "",
       cannot + ": permission denied! The user must be allowed to use serial ports."},
      {shared::kConnectErrorBusy, "", cannot + ": the port is in use by another program!"},
      {shared::kConnectErrorNotSerial, "", cannot + ": it is not a serial port!"},
      {shared::kConnectErrorOther, "tcsetattr failed (Invalid argument)",
       cannot + ": tcsetattr failed (Invalid argument)!"},
      {shared::kConnectErrorOther, "", cannot + "!"},
      {99, "from a newer driver", cannot + "!"},
  };
  Fake->FailConnect = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    Logs.clear();
    Fake->ConnectFailure = {c.Reason, c.Detail};
    EXPECT_FALSE(P.Connect());
    ASSERT_EQ(Logs.size(), 1u);
    // Connect failures log at level 1, where failed commands log at level 2.
    EXPECT_EQ(Logs[0].Level, 1);
    EXPECT_EQ(Logs[0].Text, c.Message);
  }
  // Localized texts take the place of the built-in ones.
  LoadLocalization(
      "<prtkqs_localization><prt_portaccessgroup>%s: Gruppe %s</prt_portaccessgroup>"
      "</prtkqs_localization>");
  // In the localized text the connection description fills the first %s and the group from the
  // detail fills the second.
  Logs.clear();
  Fake->ConnectFailure = {shared::kConnectErrorAccess, "dialout"};
  EXPECT_FALSE(P.Connect());
  EXPECT_TRUE(Logged(1, "FAKE (38400,8N1): Gruppe dialout"));
}

TEST_F(ProtocolTest, FailedCommandWaitsTheErrorDelay) {
  // No Responder is set, so the read gets silence and fails. The protocol then waits at least
  // ErrorDelay before it returns.
  P.Settings().ErrorDelay = 60;
  Bytes buffer(4);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(P.DataRead(0, 0, buffer));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

// ---- reset, log-in -------------------------------------------------------------

TEST_F(ProtocolTest, ResetReadsReplyOnlyWhenDriverCanReadAfterReset) {
  // While the driver says nothing can be read after a reset, Reset succeeds without reading, and
  // Receives stays at 0.
  Fake->Readable = false;
  EXPECT_TRUE(P.Reset(0));
  EXPECT_EQ(Fake->Receives, 0);

  Fake->Readable = true;
  Fake->Responder = [](const Bytes&) { return Bytes{0xB7}; };
  // BootMode is answered with 0xB7, since it is sent as command F7 like Reset. Reset is refused
  // when the code is 0xB3.
  EXPECT_TRUE(P.BootMode(0));
  EXPECT_EQ(Fake->Receives, 1);
  Fake->Responder = [](const Bytes&) { return Bytes{0xB3}; };
  EXPECT_FALSE(P.Reset(0));
  EXPECT_TRUE(Logged(2, "Protocol error: Bad response while performing \"reset\" command!"));
}

TEST_F(ProtocolTest, LoginTooLongForMessageSizeSendsNothing) {
  P.Settings().MaxMsgSize = 200;
  P.Settings().ErrorDelay = 5000;  // must not be waited
  // 200 bytes of user name plus two zero bytes is 202 bytes, more than the 200-byte payload. The
  // check happens before sending, logs at level 1 and skips the 5000 ms delay.
  const std::string user(200, 'u');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(P.Login(0, user, ""));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(Fake->Sent.empty());
  EXPECT_TRUE(
      Logged(1, "Username and password strings too long for preset message payload size (200)"));
}

TEST_F(ProtocolTest, LoginChecksReplyCode) {
  Fake->Responder = [](const Bytes&) { return Bytes{0xB3}; };
  EXPECT_TRUE(P.Login(0, "service", "pw"));
  // Only 0xB3 is taken as a successful login; any other code is a bad response.
  Fake->Responder = [](const Bytes&) { return Bytes{0x15}; };
  EXPECT_FALSE(P.Login(0, "service", "wrong"));
  EXPECT_TRUE(Logged(2, "Protocol error: Bad response while performing \"login\" command!"));
}

TEST_F(ProtocolTest, TrafficLogDumpsFramesButHidesThePassword) {
  // Property 1 set to 1 turns on dumps of the frames sent and received, logged at level 5.
  P.PropSet(1, 1);
  Fake->Responder = [](const Bytes&) { return Bytes{0xB3}; };
  ASSERT_TRUE(P.Login(0, "ab", "secret"));
  ASSERT_GE(Logs.size(), 2u);
  EXPECT_EQ(Logs[0].Level, 5);
  // 15 bytes are F3, length 0A 00 (3 for "ab" and its zero, 7 for "secret" and its zero), 10
  // payload bytes and the CRC. The nine stars cover the seven password bytes and both CRC bytes.
  EXPECT_EQ(Logs[0].Text, "Writing 15 bytes: F3 0A 00 61 62 00 ** ** ** ** ** ** ** ** **");
  EXPECT_EQ(Logs[1].Text, "Reading 1 bytes: B3");

  Logs.clear();
  PlayMemoryDevice();
  Bytes buffer(2);
  ASSERT_TRUE(P.DataRead(0, 0x0102, buffer));
  // Only the prefix is compared, so the CRC bytes that end the dump need not be spelled out.
  EXPECT_EQ(Logs[0].Text.rfind("Writing 9 bytes: F1 02 00 02 01 00 00 ", 0), 0u) << Logs[0].Text;

  // 0x100 has a low byte of 0, so the dump is off again.
  P.PropSet(1, 0x100);  // only the low byte counts
  Logs.clear();
  ASSERT_TRUE(P.DataRead(0, 0x0102, buffer));
  EXPECT_TRUE(Logs.empty());
}

// ---- target information --------------------------------------------------------

Bytes InfoReply(std::uint8_t code, const Bytes& body, std::uint16_t start = 0) {
  // Builds a reply as code, 16-bit body length low byte first, body, then a CRC from the given
  // start.
  Bytes reply{code, static_cast<std::uint8_t>(body.size()),
              static_cast<std::uint8_t>(body.size() >> 8)};
  reply.insert(reply.end(), body.begin(), body.end());
  return WithCrc(reply, start);
}

TEST_F(ProtocolTest, InfoReplyWithZeroPrefixIsParsedFromD) {
  shared::TTargetSystem device;
  device.Name = "Surpio Tesk";
  device.VerText = "2.14";
  device.VerMajor = 2;
  device.DeviceCommandWord = 0x3 | 0x100;              // read, write, and a bit that is dropped
  device.Features = 0x01 | 0x02 | 0x10 | 0x40 | 0x80;  // 0x80 is dropped
  Bytes body = device.WriteRecord();
  // A zero byte before the record, as some devices send. The protocol must skip it and parse from
  // the 'D' that WriteRecord starts with.
  body.insert(body.begin(), 0x00);
  ASSERT_EQ(body[1], 'D');
  Fake->Responder = [&body](const Bytes&) { return InfoReply(0xB0, body); };

  std::span<const std::uint8_t> record;
  ASSERT_TRUE(P.ReadTargetInfo(0, record));
  shared::TTargetSystem parsed;
  parsed.Parse(record);
  // The record handed back is converted to InfoVersion 4. DeviceCommandWord becomes 0 and its bits
  // move into Features: read to 0x200, write to 0x400, and 0x800 is always set.
  EXPECT_EQ(parsed.InfoVersion, 4);
  EXPECT_EQ(parsed.Name, "Surpio Tesk");
  EXPECT_EQ(parsed.VerText, "2.14");
  EXPECT_EQ(parsed.DeviceCommandWord, 0u);
  EXPECT_EQ(parsed.Features, 0x800u | 0x200 | 0x400 | 0x1 | 0x2000 | 0x100 | 0x2);
}

TEST_F(ProtocolTest, FeatureBitsMapOneByOne) {
  struct Case {
    std::uint32_t CommandWord, Features, Expected;
  };
  // Each input bit gives at most one output bit, and 0x800 is in every result. Command word 0x4
  // and feature 0x04 both give 0x8000, feature 0x08 gives nothing, and all higher bits are
  // dropped.
  const Case cases[] = {
      {0x1, 0, 0x800 | 0x200},   {0x2, 0, 0x800 | 0x400}, {0x4, 0, 0x800 | 0x8000},
      {0x8, 0, 0x800 | 0x10000}, {0, 0x01, 0x800 | 0x1},  {0, 0x02, 0x800 | 0x2000},
      {0, 0x04, 0x800 | 0x8000}, {0, 0x08, 0x800},        {0, 0x10, 0x800 | 0x100},
      {0, 0x20, 0x800 | 0x1000}, {0, 0x40, 0x800 | 0x2},  {0xFFFFFFF0, 0xFFFFFF80, 0x800}};
  for (const Case& c : cases) {
    shared::TTargetSystem device;
    device.DeviceCommandWord = c.CommandWord;
    device.Features = c.Features;
    const Bytes body = device.WriteRecord();
    Fake->Responder = [&body](const Bytes&) { return InfoReply(0xB0, body); };
    std::span<const std::uint8_t> record;
    ASSERT_TRUE(P.ReadTargetInfo(0, record));
    shared::TTargetSystem parsed;
    parsed.Parse(record);
    EXPECT_EQ(parsed.Features, c.Expected) << std::hex << c.CommandWord << " " << c.Features;
  }
}

TEST_F(ProtocolTest, ShortInfoReplyGivesEmptyVersion4Record) {
  // A 27-byte body, one byte shorter than the 28-byte bodies accepted below, still succeeds. It
  // gives an empty 84-byte version 4 record in which only 0x800 is set.
  Fake->Responder = [](const Bytes&) { return InfoReply(0xB0, Bytes(27, 0x33)); };
  std::span<const std::uint8_t> record;
  ASSERT_TRUE(P.ReadTargetInfo(0, record));
  ASSERT_EQ(record.size(), 84u);
  shared::TTargetSystem parsed;
  parsed.Parse(record);
  EXPECT_EQ(parsed.Features, 0x800u);
  EXPECT_EQ(parsed.VerMajor, 0u);
  EXPECT_EQ(parsed.Name, "");
}

TEST_F(ProtocolTest, AddressedInfoExpectsB4AndChecksItsCrc) {
  // Device byte on with a nonzero device, so the request is F4 and the reply must carry code B4.
  P.PropSet(3, 1);
  Fake->Responder = [](const Bytes& f) {
    EXPECT_EQ(f[0], 0xF4);
    return InfoReply(0xB4, Bytes(28, 0));
  };
  std::span<const std::uint8_t> record;
  EXPECT_TRUE(P.ReadTargetInfo(9, record));

  Fake->Responder = [](const Bytes&) { return InfoReply(0xB0, Bytes(28, 0)); };
  // A B0 reply to an addressed request fails. It logs both the bad response and the info failure,
  // and it leaves the record empty.
  EXPECT_FALSE(P.ReadTargetInfo(9, record));
  EXPECT_TRUE(record.empty());
  EXPECT_TRUE(Logged(2, "Protocol error: Bad response while performing \"target info\" command!"));
  EXPECT_TRUE(Logged(2, "Protocol error: Cannot read target info!"));
}

// ---- terminal -----------------------------------------------------------------

TEST_F(ProtocolTest, FramedTerminalChunksAndCollectsReplies) {
  // 19 characters at size 10 go out as 10 and 9 in two frames. The device echoes each payload
  // inside a BC reply, and the protocol joins the replies in order.
  P.Settings().MaxMsgSize = 10;
  Fake->Responder = [](const Bytes& f) {
    const std::size_t len = f[1] | (f[2] << 8);
    Bytes data(f.begin() + 3, f.begin() + 3 + static_cast<std::ptrdiff_t>(len));
    return InfoReply(0xBC, data);
  };
  std::string text = "The quick brown fox";
  std::span<const std::uint8_t> reply;
  ASSERT_TRUE(P.Terminal(0, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                         reply, false));
  EXPECT_EQ(Fake->Sent.size(), 2u);
  EXPECT_EQ(std::string(reply.begin(), reply.end()), text);
}

// A wrong reply code waits once where it is found and once more as a failed
// terminal command; a reply that never comes waits only the second time.
TEST_F(ProtocolTest, TerminalFailuresWaitAndLog) {
  struct Case {
    const char* Name;
    Bytes Reply;
    int Waits;
    std::string Message;
  };
  const Case cases[] = {
      {"wrong code",
       {0xB0},
       2,
       "Protocol error: Bad response while performing \"terminal\" command!"},
      {"silence", {}, 1, "Protocol error: Error while reading data from device FAKE (38400,8N1)!"},
  };
  constexpr int kDelayMs = 150;
  // The bounds below allow less than one extra delay, so Waits must be an exact count.
  P.Settings().ErrorDelay = kDelayMs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Logs.clear();
    // The lambda captures c by reference, which is valid only while this iteration runs.
    Fake->Responder = [&c](const Bytes&) { return c.Reply; };
    std::span<const std::uint8_t> reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(P.Terminal(0, {}, reply, false));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(c.Waits * kDelayMs));
    EXPECT_LT(elapsed, std::chrono::milliseconds((c.Waits + 1) * kDelayMs));
    EXPECT_TRUE(Logged(2, c.Message));
    // Both failure kinds end with the same terminal message logged after the specific one.
    EXPECT_TRUE(Logged(2, "Protocol error: Cannot read from terminal service!"));
  }
}

TEST_F(ProtocolTest, RawTerminalSendsBytesAsTheyAreAndTakesWhatIsWaiting) {
  // In raw mode the bytes go out with no header or CRC, and the reply is whatever the driver
  // holds, here the echo.
  Fake->Responder = [](const Bytes& f) { return f; };
  const Bytes data{'h', 'i'};
  std::span<const std::uint8_t> reply;
  ASSERT_TRUE(P.Terminal(0, data, reply, true));
  EXPECT_EQ(Fake->Sent[0], data);
  EXPECT_EQ(Bytes(reply.begin(), reply.end()), data);

  // Nothing sent and nothing waiting: success without a reply.
  ASSERT_TRUE(P.Terminal(0, {}, reply, true));
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(Fake->Sent.size(), 1u);
}

// ---- driver handling ------------------------------------------------------------

TEST_F(ProtocolTest, DriverConfigurationReachesEveryNewDriverInstance) {
  // DriverPropLoad passes the text to the open driver instance and keeps a copy.
  ASSERT_TRUE(P.DriverPropLoad("<serial_driver_configuration/>"));
  EXPECT_EQ(Fake->LoadedConfig, "<serial_driver_configuration/>");
  Fake->LoadedConfig.clear();
  ASSERT_TRUE(P.OpenDriver(false));  // already open: nothing happens
  EXPECT_EQ(Fake->Opens, 1);
  // OpenDriver(true) closes the instance and opens a new one, then passes the kept configuration
  // to it again.
  ASSERT_TRUE(P.OpenDriver(true));
  EXPECT_EQ(Fake->Opens, 2);
  EXPECT_EQ(Fake->Closes, 1);
  EXPECT_EQ(Fake->LoadedConfig, "<serial_driver_configuration/>");
  // Property 2 reads the driver's ResetDelay (7 in the fake), and property 1, the frame dump,
  // starts at 0.
  EXPECT_EQ(P.PropGet(2), 7);
  EXPECT_EQ(P.PropGet(1), 0);
  const std::string* saved = P.DriverPropSave();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(*saved, "<cfg/>");
}

TEST_F(ProtocolTest, DestroyingTheProtocolClosesTheDriverInstanceFirst) {
  int closes = 0;
  {
    TProtocol p;
    auto fake = std::make_unique<TFakeDriver>();
    // The count lives outside the block because the fake is destroyed along with p.
    fake->ClosesOut = &closes;
    p.AttachDriver(std::move(fake));
    // Connect succeeds here without OpenDriver being called first.
    ASSERT_TRUE(p.Connect());
  }
  EXPECT_EQ(closes, 1);
}

TEST(ProtocolWithoutDriver, EveryCommandReportsTheMissingDriver) {
  // A plain TEST, not the fixture, so the message reset and the zero delay are done here.
  ResetMessages();
  TProtocol p;
  std::vector<TLogLine> logs;
  p.SetCallbackTarget(&logs);
  p.SetLogCallback([](void* t, std::uint8_t level, const char16_t* text) {
    static_cast<std::vector<TLogLine>*>(t)->push_back({level, shared::Utf16ToUtf8(text)});
  });
  p.Settings().ErrorDelay = 0;
  EXPECT_FALSE(p.Connect());
  EXPECT_FALSE(p.Disconnect());
  Bytes buffer(1);
  EXPECT_FALSE(p.DataRead(0, 0, buffer));
  EXPECT_FALSE(p.SetDriver(""));
  EXPECT_FALSE(p.HasDriver());
  EXPECT_EQ(p.PropGet(2), 0);
  EXPECT_FALSE(p.GetConnectionStatus());
  EXPECT_EQ(p.ConnectionDescription(), "");
  // Only three of these calls log, each with the same level-1 message; the others fail or return
  // empty without a message.
  ASSERT_EQ(logs.size(), 3u);
  for (const auto& line : logs) {
    EXPECT_EQ(line.Level, 1);
    EXPECT_EQ(line.Text, "Protocol error: No device driver assigned!");
  }
  // The configuration is kept for a driver bound later.
  EXPECT_FALSE(p.DriverPropLoad("<x/>"));
}

}  // namespace
}  // namespace surpio::prtkqs

namespace surpio::prtkqs {
namespace {

// Whatever the device answers, the protocol ends each command cleanly.
TEST_F(ProtocolTest, FuzzRandomReplies) {
  // A fixed seed, so each run sees the same 2000 replies.
  std::mt19937 rng(424242);
  P.Settings().MaxMsgSize = 16;
  Bytes last;
  // Replies are 0 to 39 random bytes. Half of them start with a code from B0 to BF, and a third of
  // those with at least three bytes get a length that fits a code, length, body and CRC layout: a
  // 12-byte reply claims 7 data bytes.
  Fake->Responder = [&](const Bytes&) {
    Bytes reply(rng() % 40);
    for (auto& b : reply) b = static_cast<std::uint8_t>(rng());
    if (!reply.empty() && rng() % 2 == 0) reply[0] = static_cast<std::uint8_t>(0xB0 + rng() % 16);
    if (reply.size() >= 3 && rng() % 3 == 0) {
      reply[1] = static_cast<std::uint8_t>(reply.size() - 5);  // a plausible length field
      reply[2] = 0;
    }
    return reply;
  };
  Bytes buffer(40);
  // Cycles through read, target info, terminal and login. Results are ignored; each command must
  // only return.
  for (int i = 0; i < 2000; ++i) {
    std::span<const std::uint8_t> out;
    switch (i % 4) {
      case 0:
        (void)P.DataRead(0, 0, buffer);
        break;
      case 1:
        (void)P.ReadTargetInfo(0, out);
        break;
      case 2:
        (void)P.Terminal(0, buffer, out, false);
        break;
      default:
        (void)P.Login(0, "u", "p");
        break;
    }
    if (i % 4 == 1 && !out.empty()) {
      // Any target info that is returned must be at least a full 84-byte record, never a partial
      // one.
      EXPECT_GE(out.size(), 84u);
    }
  }
}

}  // namespace
}  // namespace surpio::prtkqs
