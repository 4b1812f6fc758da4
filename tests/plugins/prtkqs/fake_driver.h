#pragma once
// A scripted driver for protocol tests: records every frame sent and answers
// through a responder that plays the device.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "plugins/prtkqs/driver_binding.h"
#include "shared/base/crc16.h"

namespace surpio::prtkqs::testing {

using Bytes = std::vector<std::uint8_t>;

// bytes followed by their CRC, low byte first.
inline Bytes WithCrc(Bytes bytes, std::uint16_t start = 0, std::uint16_t poly = 0x1021) {
  const std::uint16_t crc = shared::Crc16Of(bytes, poly, start);
  bytes.push_back(static_cast<std::uint8_t>(crc));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  return bytes;
}

class TFakeDriver final : public TDriverBinding {
 public:
  std::vector<Bytes> Sent;
  std::deque<std::uint8_t> Incoming;  // what the device has sent and nobody read
  std::function<Bytes(const Bytes&)> Responder;
  bool Readable = true;
  bool FailSend = false;
  bool FailConnect = false;
  TConnectFailure ConnectFailure;  // what the driver tells after a failed Connect
  int Receives = 0;
  int Opens = 0;
  int Closes = 0;
  int* ClosesOut = nullptr;  // survives the fake when the protocol owns it
  std::string LoadedConfig;

  std::string Id() const override { return "_FAKE_"; }
  bool Open(void*& handle) override {
    if (handle != nullptr) return false;
    ++Opens;
    handle = this;
    return true;
  }
  bool Close(void*) override {
    ++Closes;
    if (ClosesOut != nullptr) ++*ClosesOut;
    return true;
  }
  bool PropLoad(void*, const std::string& text) override {
    LoadedConfig = text;
    return true;
  }
  bool PropSave(void*, std::string& text) override {
    text = "<cfg/>";
    return true;
  }
  bool PropConfig(void*, std::uint32_t) override { return false; }
  bool Connect(void* handle) override { return handle != nullptr && !FailConnect; }
  TConnectFailure ConnectError(void*) override { return ConnectFailure; }
  bool Disconnect(void*) override { return true; }
  bool GetConnectionStatus(void* handle) override { return handle != nullptr; }
  std::string GetConnectionDescription(void*) override { return "FAKE (38400,8N1)"; }
  bool DataSend(void*, std::span<const std::uint8_t> data) override {
    Incoming.clear();  // the real driver purges unread input first
    if (FailSend) return false;
    Sent.emplace_back(data.begin(), data.end());
    if (Responder) {
      const Bytes reply = Responder(Sent.back());
      Incoming.insert(Incoming.end(), reply.begin(), reply.end());
    }
    return true;
  }
  bool DataReceive(void*, const std::uint8_t*& data, std::int32_t& length) override {
    ++Receives;
    data = nullptr;
    std::size_t wanted = static_cast<std::size_t>(length);
    if (length == 0) wanted = Incoming.size();
    if (Incoming.size() < wanted) {
      Incoming.clear();
      return false;
    }
    FBuffer.assign(Incoming.begin(), Incoming.begin() + static_cast<std::ptrdiff_t>(wanted));
    Incoming.erase(Incoming.begin(), Incoming.begin() + static_cast<std::ptrdiff_t>(wanted));
    length = static_cast<std::int32_t>(wanted);
    data = FBuffer.data();
    return true;
  }
  std::int32_t ResetDelay() const override { return 7; }
  bool ReadableAfterReset() const override { return Readable; }

 private:
  Bytes FBuffer;
};

}  // namespace surpio::prtkqs::testing
