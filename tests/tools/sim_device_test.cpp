#include "tools/devsim/sim_device.h"

#include <gtest/gtest.h>

#include <random>

#include "shared/base/crc16.h"
#include "shared/base/error.h"
#include "tools/devsim/sim_options.h"

namespace surpio::devsim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes WithCrc(Bytes bytes, std::uint16_t start = 0x8000) {
  const std::uint16_t crc = shared::Crc16Of(bytes, 0x1021, start);
  bytes.push_back(static_cast<std::uint8_t>(crc));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  return bytes;
}

bool ReplyCrcOk(const Bytes& reply, std::uint16_t start = 0x8000) {
  if (reply.size() < 3) return false;
  const std::uint16_t crc =
      shared::Crc16Of(std::span(reply).first(reply.size() - 2), 0x1021, start);
  return reply[reply.size() - 2] == (crc & 0xFF) && reply.back() == (crc >> 8);
}

Bytes Only(const std::vector<TSimReply>& replies) {
  EXPECT_EQ(replies.size(), 1u);
  return replies.empty() ? Bytes{} : replies[0].Bytes;
}

Bytes ReadRequest(std::uint32_t address, std::uint16_t length) {
  return WithCrc({0xF1, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                  static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                  static_cast<std::uint8_t>(address >> 16),
                  static_cast<std::uint8_t>(address >> 24)});
}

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

TEST(SimDevice, RequestsSplitAcrossReadsAndCorruptRequests) {
  TSimDevice device;
  const Bytes request = ReadRequest(0x20000000, 4);
  EXPECT_TRUE(device.Feed(std::span(request).first(3)).empty());
  EXPECT_TRUE(device.HasPartial());
  const Bytes reply = Only(device.Feed(std::span(request).subspan(3)));
  EXPECT_EQ(reply, WithCrc({0xB1, 0, 0, 0, 0}));
  EXPECT_EQ(device.LastRequest(), request);

  Bytes corrupt = request;
  corrupt[3] ^= 1;
  EXPECT_TRUE(device.Feed(corrupt).empty());
  EXPECT_EQ(device.Requests(), 2u);

  EXPECT_TRUE(device.Feed(std::span(request).first(2)).empty());
  device.DropPartial();
  EXPECT_FALSE(device.HasPartial());
}

TEST(SimDevice, MemoryWriteReadAndRefusals) {
  TSimDevice device;
  const Bytes write = WithCrc({0xF2, 2, 0, 0x10, 0, 0, 0x20, 0xAB, 0xCD});
  EXPECT_EQ(Only(device.Feed(write)), Bytes{0xB2});
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x20000010, 2))), WithCrc({0xB1, 0xAB, 0xCD}));
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x40000000, 2))), Bytes{kRefused});
  EXPECT_EQ(Only(device.Feed(ReadRequest(0x2000FFFF, 2))), Bytes{kRefused});  // runs off the region
  TSimMemory memory;
  memory.AddRegion(0x100, 0x10);
  EXPECT_THROW(memory.AddRegion(0x108, 0x10), shared::InvalidArgument);
  EXPECT_THROW(memory.AddRegion(0xFFFFFFF0, 0x20), shared::InvalidArgument);
}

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

  device.ScheduleFault(2, TFault::Drop);
  EXPECT_EQ(Only(device.Feed(request)), good);
  EXPECT_TRUE(device.Feed(request).empty());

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
}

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

  for (const std::vector<const char*>& bad :
       {std::vector<const char*>{"devsim", "--fault", "melt@1"},
        {"devsim", "--crc-poly", "0x10000"},
        {"devsim", "--address-range", "0"},
        {"devsim", "--delay-ms"},
        {"devsim", "--bogus"},
        {"devsim", "--crc-start", "-1"}}) {
    EXPECT_THROW((void)ParseOptions(static_cast<int>(bad.size()), bad.data()),
                 shared::InvalidArgument)
        << bad[1];
  }
}

}  // namespace
}  // namespace surpio::devsim

namespace surpio::devsim {
namespace {

// Line noise must never crash the device or make it answer out of bounds.
TEST(SimDevice, FuzzLineNoise) {
  std::mt19937 rng(777);
  TSimConfig config;
  config.DeviceAddressByte = true;
  TSimDevice device(config);
  const std::uint8_t commands[] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF7, 0xFA, 0xFC, 0xFE};
  for (int i = 0; i < 3000; ++i) {
    Bytes chunk(rng() % 64);
    for (auto& b : chunk) b = static_cast<std::uint8_t>(rng());
    if (!chunk.empty() && rng() % 2 == 0) chunk[0] = commands[rng() % std::size(commands)];
    (void)device.Feed(chunk);
    if (rng() % 8 == 0) device.DropPartial();
  }
  device.DropPartial();
  EXPECT_FALSE(Only(device.Feed(Bytes{0xF0})).empty());
}

}  // namespace
}  // namespace surpio::devsim
