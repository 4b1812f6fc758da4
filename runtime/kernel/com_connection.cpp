#include "runtime/kernel/com_connection.h"

#include <optional>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_plugin_lookup.h"
#include "runtime/kernel/com_protocol.h"
#include "runtime/kernel/com_thread.h"

namespace surpio::runtime {
namespace {

// Id and text of the active entry of a configuration list; empty when none.
struct TActiveConfig {
  std::string Id;
  std::string Config;
};

enum class TKind { Protocol, Driver };

// Read from the active profile of system 0 itself, not the fallback profile:
// without an active one, nothing is named.
TActiveConfig ReadActive(const TComThread& thread, TKind kind) {
  return thread.WithActiveComProfile(0, [kind](const TComProfile* profile) {
    if (profile == nullptr) return TActiveConfig{};
    const TPluginConfig* config =
        (kind == TKind::Protocol ? profile->Protocols() : profile->Drivers()).Active();
    return config != nullptr ? TActiveConfig{config->Id(), config->Config()} : TActiveConfig{};
  });
}

// Clears a flag of the worker however the operation ends.
class TFlagScope {
 public:
  TFlagScope(TComThread& thread, void (TComThread::*set)(bool) noexcept)
      : FThread(thread), FSet(set) {
    (FThread.*FSet)(true);
  }
  ~TFlagScope() { (FThread.*FSet)(false); }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  TComThread& FThread;
  void (TComThread::*FSet)(bool) noexcept;
};

}  // namespace

std::string TComConnection::GetProtocolPluginId() const {
  return ReadActive(FThread, TKind::Protocol).Id;
}

std::string TComConnection::GetProtocolConfig() const {
  return ReadActive(FThread, TKind::Protocol).Config;
}

std::string TComConnection::GetDriverPluginId() const {
  return ReadActive(FThread, TKind::Driver).Id;
}

std::string TComConnection::GetDriverConfig() const {
  return ReadActive(FThread, TKind::Driver).Config;
}

TComProtocol* TComConnection::GetProtocolPlugin() const {
  return FPlugins.FindProtocol(GetProtocolPluginId());
}

std::optional<std::string> TComConnection::GetDriverPlugin() const {
  return FPlugins.FindDriver(GetDriverPluginId());
}

std::string TComConnection::GetProtocolName() const {
  const TComProtocol* protocol = GetProtocolPlugin();
  return protocol != nullptr ? protocol->Description() : std::string();
}

void TComConnection::AttachDriver(const std::optional<std::string>& driverPath) {
  TComProtocol* protocol = FThread.Protocol();
  void* handle = FThread.ProtocolHandle();
  if (protocol == nullptr || handle == nullptr) return;
  if (driverPath) {
    protocol->SetDriver(handle, *driverPath);
    protocol->DriverPropLoad(handle, GetDriverConfig());
  } else {
    protocol->SetDriver(handle, std::string());
  }
  FThread.RefreshProtocolState();
  FThread.PluginSlowDown();
}

bool TComConnection::DoConnect(std::int32_t systemId, bool fromQueue) {
  bool success = false;
  const bool needed = systemId == 0 && ((fromQueue && !FThread.IsSystemConnected(0)) ||
                                        FThread.GetConnectionLost(0));
  std::optional<TFlagScope> connecting;
  if (needed) {
    connecting.emplace(FThread, &TComThread::SetConnecting);
    TComProtocol* protocol = FThread.Protocol();
    if (protocol == nullptr) {
      FThread.FireMessage(1, res::Text(res::scomerrnoprotocol));
    } else if (FThread.OpenProtocol()) {
      void* handle = FThread.ProtocolHandle();
      protocol->PropLoad(handle, GetProtocolConfig());
      protocol->DriverPropLoad(handle, GetDriverConfig());
      if (protocol->Connect(handle)) {
        success = true;
        FThread.ResetConnectionFRC();
        FThread.SetTargetInfoAccepted(false);
        FThread.SetTargetNameOk(false);
      }
      FThread.RefreshProtocolState();
      FThread.PluginSlowDown();
    }
  } else {
    success = FThread.IsSystemConnected(0);
  }
  if (success) FThread.MarkConnected(systemId, fromQueue);
  return success;
}

bool TComConnection::DoDisconnect(std::int32_t systemId, bool fromQueue) {
  bool success = true;
  std::optional<TFlagScope> disconnecting;
  if (systemId == 0 && FThread.IsSystemConnected(0)) {
    disconnecting.emplace(FThread, &TComThread::SetDisconnecting);
    // Without a protocol (a reopen attached none) there is no link left to
    // end: the disconnect succeeds, or the target could never be let go.
    if (TComProtocol* protocol = FThread.Protocol()) {
      success = fromQueue ? EndLinkForHost(*protocol) : EndLink(*protocol);
    }
    if (success) {
      FThread.SetTargetInfoAccepted(false);
      FThread.SetTargetNameOk(false);
    }
  }
  if (success) FThread.MarkDisconnected(systemId, fromQueue);
  return success;
}

bool TComConnection::EndLink(TComProtocol& protocol) {
  const bool ended = protocol.Disconnect(FThread.ProtocolHandle());
  FThread.RefreshProtocolState();
  FThread.PluginSlowDown();
  return ended;
}

bool TComConnection::EndLinkForHost(TComProtocol& protocol) {
  // A reconnect of a lost device may have closed the line already; the
  // plug-in would only refuse to close it again.
  FThread.RefreshProtocolState();
  if (!FThread.IsProtocolConnected() || EndLink(protocol)) return true;
  if (FThread.IsProtocolConnected()) {
    // The plug-in keeps its line: the instance goes, and the line with it.
    // A fresh instance with its driver waits for the next connect.
    FThread.DetachProtocol();
    FThread.AttachProtocol(&protocol);
    AttachDriver(GetDriverPlugin());
  }
  return true;
}

void TComConnection::Reopen(std::int32_t systemId) {
  if (systemId != 0) return;
  DoDisconnect(0, false);
  FThread.AttachProtocol(GetProtocolPlugin());
  AttachDriver(GetDriverPlugin());
  if (TComProtocol* protocol = FThread.Protocol()) {
    protocol->OpenDriver(FThread.ProtocolHandle(), true);
    FThread.RefreshProtocolState();
    FThread.PluginSlowDown();
  }
  DoConnect(0, false);
}

}  // namespace surpio::runtime
