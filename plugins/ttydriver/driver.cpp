/*
 * Runs one serial port. Connect opens and configures it and records why it failed. DataSend and
 * DataReceive wrap the checked send and receive so that library errors become false. Echo and both
 * time-outs are copied from the settings at Connect, so a settings load while connected takes
 * effect only at the next Connect.
 */
#include "plugins/ttydriver/driver.h"

#include <algorithm>
#include <chrono>

#include "shared/base/error.h"

namespace surpio::ttydriver {

namespace {

// No reply of the device protocol comes near this; a larger request is a caller's fault.
constexpr std::int32_t kMaxReceive = 16 * 1024 * 1024;

std::int64_t NowMs() {
  // Uses the steady clock so that wall-clock changes cannot stretch or cut the send time limit.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TDriver::TDriver(const TSettings& settings) : FSettings(settings) { RebuildDescription(); }

void TDriver::RebuildDescription() { FDescription = DescriptionOf(FSettings); }

bool TDriver::Connect() {
  if (FPort.IsOpen()) return false;
  FActiveEcho = FSettings.CheckEcho;
  FActiveReadTimeout = FSettings.ReadTimeout;
  FActiveInterByteTimeout = FSettings.InterByteTimeout;
  FConnectError.reset();
  try {
    FPort.Open(FSettings.Port);
    FPort.Configure(LineOf(FSettings));
  } catch (const PortConnectError& e) {
    FPort.Close();  // a port that cannot be configured is not connected
    FConnectError = e.Failure();
  } catch (const shared::Error& e) {
    FPort.Close();
    FConnectError = TPortFailureInfo{TPortFailure::Other, e.what()};
  }
  RebuildDescription();
  return FPort.IsOpen();
}

bool TDriver::Disconnect() {
  const bool wasOpen = FPort.IsOpen();
  FPort.Close();
  RebuildDescription();
  return wasOpen;
}

std::int64_t TDriver::SendBytes(std::span<const std::uint8_t> data) {
  constexpr std::size_t kSlice = 65535;
  std::int64_t sent = 0;
  const std::int64_t start = NowMs();
  // The limit is 20 ms per byte, so 100 bytes may take up to 2000 ms in total. Each Write gets
  // what is left of it, never less than zero.
  const std::int64_t limit = static_cast<std::int64_t>(data.size()) * 20;
  std::size_t offset = 0;
  while (offset < data.size()) {
    const std::int64_t left = limit - (NowMs() - start);
    const std::size_t slice = std::min(data.size() - offset, kSlice);
    const std::size_t written =
        FPort.Write(data.subspan(offset, slice), static_cast<int>(std::max<std::int64_t>(left, 0)));
    offset += written;
    sent += static_cast<std::int64_t>(written);
    // A Write that timed out returns 0, and the loop tries again while time is left. When the
    // limit passes before the end, the count is negated. A send that wrote nothing then returns 0,
    // which callers treat as failure.
    if (offset < data.size() && NowMs() - start > limit) return -sent;
  }
  return sent;
}

bool TDriver::DataSend(std::span<const std::uint8_t> data) {
  if (!FPort.IsOpen()) return false;
  try {
    return SendChecked(data);
  } catch (const shared::Error&) {
    return false;  // a write error is a failed send, whatever went out before it
  }
}

bool TDriver::SendChecked(std::span<const std::uint8_t> data) {
  // Stale or late replies must not be taken for the answer to this request;
  // output the line has not carried yet is kept.
  FPort.PurgeInput();
  // SendBytes returns 0 for empty data, so an empty send is false here too.
  if (!FActiveEcho) return SendBytes(data) > 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // With echo on, each byte is sent alone and must come back as a one-byte exact receive,
    // waiting InterByteTimeout plus ReadTimeout ms.
    if (SendBytes(data.subspan(i, 1)) <= 0) return false;
    const std::uint8_t* echo = nullptr;
    std::int32_t length = 1;
    if (!DataReceive(echo, length) || echo == nullptr || echo[0] != data[i]) return false;
  }
  return !data.empty();
}

bool TDriver::DataReceive(const std::uint8_t*& data, std::int32_t& length) {
  data = nullptr;
  if (!FPort.IsOpen() || length < 0) return false;
  try {
    return ReceiveChecked(data, length);
  } catch (const shared::Error&) {
    data = nullptr;
    return false;
  }
}

bool TDriver::ReceiveChecked(const std::uint8_t*& data, std::int32_t& length) {
  if (length > kMaxReceive) return false;
  if (length > 0) {
    const auto wanted = static_cast<std::size_t>(length);
    // The buffer only grows, and a resize may move it, which is why a handed-out pointer is only
    // good until the next call.
    if (FReceiveBuffer.size() < wanted) FReceiveBuffer.resize(wanted);
    const std::int64_t timeout =
        static_cast<std::int64_t>(FActiveInterByteTimeout) * length + FActiveReadTimeout;
    // For example, 10 bytes at 5 ms per byte with a 500 ms read time-out give 550 ms; negative
    // totals become 0.
    const int timeoutMs = static_cast<int>(std::clamp<std::int64_t>(timeout, 0, 0x7FFFFFFF));
    const std::size_t got = FPort.ReadTimed({FReceiveBuffer.data(), wanted}, timeoutMs);
    if (got != wanted) return false;
    data = FReceiveBuffer.data();
    return true;
  }
  const std::size_t waiting = FPort.BytesWaiting();
  // Nothing waiting counts as success, with data null and length still 0.
  if (waiting < 1) return true;
  if (waiting > static_cast<std::size_t>(kMaxReceive)) return false;
  if (FReceiveBuffer.size() < waiting) FReceiveBuffer.resize(waiting);
  const std::size_t got = FPort.ReadWaiting({FReceiveBuffer.data(), waiting});
  // length reports what was read even when the read fell short.
  length = static_cast<std::int32_t>(got);
  if (got != waiting) return false;
  data = FReceiveBuffer.data();
  return true;
}

bool TDriver::LoadSettingsText(std::string_view xml) {
  if (!LoadSettings(xml, FSettings)) return false;
  RebuildDescription();
  return true;
}

const std::string& TDriver::SaveSettingsText() {
  // The text is kept in a member so the returned reference stays valid after the call.
  FSavedText = SaveSettings(FSettings);
  return FSavedText;
}

}  // namespace surpio::ttydriver
