/*
 * Writes a worker's communication-log lines at level 3 through the thread's message channel and
 * decides from a target's profile whether logging is on.
 */
#include "runtime/kernel/com_comm_log.h"

#include "runtime/kernel/com_protocol.h"
#include "runtime/kernel/com_thread.h"
#include "shared/base/address_value.h"
#include "shared/base/hex_text.h"

namespace surpio::runtime {

namespace {

// Byte counts go to the formatter as 64-bit signed numbers.
std::int64_t CountOf(std::size_t count) noexcept { return static_cast<std::int64_t>(count); }

}  // namespace

std::string ComAddressText(std::uint32_t address) {
  // Bit position and width 0, so the text shows only the plain address.
  return shared::AddressToText(shared::MakeAddress(address, 0, 0), false);
}

bool TComCommLog::On(std::int32_t systemId) {
  TComProtocol* protocol = FThread.Protocol();
  // Without a protocol the profile is not consulted and nothing is switched.
  if (protocol == nullptr) return false;
  const bool on = FThread.WithComProfile(
      systemId, [](const TComProfile& profile) { return profile.LogCommunication(); });
  // Property 1: the instance logs its own traffic.
  protocol->PropSet(FThread.ProtocolHandle(), 1, on ? 1 : 0);
  return on;
}

void TComCommLog::Address(res::TResString label, std::uint32_t address, std::size_t count) {
  FThread.FireMessage(kLevelCommLog, res::Format(res::sinflogcommad, res::Text(label),
                                                 CountOf(count), ComAddressText(address)));
}

void TComCommLog::AddressData(res::TResString label, std::uint32_t address,
                              std::span<const std::uint8_t> data) {
  FThread.FireMessage(kLevelCommLog,
                      res::Format(res::sinflogcommadd, res::Text(label), CountOf(data.size()),
                                  ComAddressText(address), shared::HexDump(data)));
}

void TComCommLog::Data(res::TResString label, std::span<const std::uint8_t> data) {
  FThread.FireMessage(kLevelCommLog, res::Format(res::sinflogcommdd, res::Text(label),
                                                 CountOf(data.size()), shared::HexDump(data)));
}

}  // namespace surpio::runtime
