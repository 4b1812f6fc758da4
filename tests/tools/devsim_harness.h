#pragma once
// Request frames and reply checks for talking to a TSimDevice in-process,
// with the desktop's CRC settings (0x1021 from 0x8000) and 4 address bytes;
// whole files for the image tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/base/crc16.h"
#include "shared/target_info/target_system.h"
#include "tools/devsim/sim_device.h"

namespace surpio::devsim::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes WithCrc(Bytes bytes, std::uint16_t start = 0x8000) {
  const std::uint16_t crc = shared::Crc16Of(bytes, 0x1021, start);
  bytes.push_back(static_cast<std::uint8_t>(crc));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  return bytes;
}

inline bool ReplyCrcOk(const Bytes& reply, std::uint16_t start = 0x8000) {
  if (reply.size() < 3) return false;
  const std::uint16_t crc =
      shared::Crc16Of(std::span(reply).first(reply.size() - 2), 0x1021, start);
  return reply[reply.size() - 2] == (crc & 0xFF) && reply.back() == (crc >> 8);
}

inline Bytes Only(const std::vector<TSimReply>& replies) {
  EXPECT_EQ(replies.size(), 1u);
  return replies.empty() ? Bytes{} : replies[0].Bytes;
}

inline Bytes ReadRequest(std::uint32_t address, std::uint16_t length, std::uint8_t command = 0xF1) {
  return WithCrc({command, static_cast<std::uint8_t>(length),
                  static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(address),
                  static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address >> 16),
                  static_cast<std::uint8_t>(address >> 24)});
}

inline Bytes WriteRequest(std::uint32_t address, const Bytes& data, std::uint8_t command = 0xF2) {
  Bytes frame = ReadRequest(address, static_cast<std::uint16_t>(data.size()), command);
  frame.resize(frame.size() - 2);
  frame.insert(frame.end(), data.begin(), data.end());
  return WithCrc(frame);
}

// The data of a read or upload reply; nullopt for a refusal or no reply.
inline std::optional<Bytes> Data(const std::vector<TSimReply>& replies) {
  if (replies.size() != 1 || replies[0].Bytes.size() < 3) return std::nullopt;
  const Bytes& reply = replies[0].Bytes;
  return Bytes(reply.begin() + 1, reply.end() - 2);
}

// The record the device reports now (its reply starts B0, length, 00).
inline shared::TTargetSystem InfoOf(TSimDevice& device) {
  const Bytes reply = Only(device.Feed(Bytes{0xF0}));
  shared::TTargetSystem info;
  if (reply.size() > 6) info.Parse(std::span(reply).subspan(4, reply.size() - 6));
  return info;
}

// A whole file; empty when it cannot be read.
inline Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace surpio::devsim::test
