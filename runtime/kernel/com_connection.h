#pragma once
// Protocol attachment and connection of a communication thread: finds the
// protocol and driver plug-ins that the active profile of system 0 names,
// attaches the protocol instance (with the thread as callback target for its
// log and progress reports) and tells it which driver to load, connects and
// disconnects it, and reopens both after a profile change.
//
// Worker thread only, except the lookups, which take ProfileLock while they
// read the profile and may run on any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace surpio::runtime {

class TComPluginLookup;
class TComProtocol;
class TComThread;

class TComConnection {
 public:
  // thread and plugins must outlive this object.
  TComConnection(TComThread& thread, TComPluginLookup& plugins)
      : FThread(thread), FPlugins(plugins) {}

  // Id and configuration text of the active protocol and driver
  // configuration of system 0's active profile; empty when there is none.
  [[nodiscard]] std::string GetProtocolPluginId() const;
  [[nodiscard]] std::string GetProtocolConfig() const;
  [[nodiscard]] std::string GetDriverPluginId() const;
  [[nodiscard]] std::string GetDriverConfig() const;
  // The plug-ins those ids name; none for an empty id or no match.
  [[nodiscard]] TComProtocol* GetProtocolPlugin() const;
  [[nodiscard]] std::optional<std::string> GetDriverPlugin() const;
  // The description of GetProtocolPlugin; empty when none.
  [[nodiscard]] std::string GetProtocolName() const;

  // Hands the driver's library path (none: an empty one) and the driver
  // configuration to the attached protocol instance.
  void AttachDriver(const std::optional<std::string>& driverPath);

  // A plug-in connect runs only for system 0, when the host asked for it
  // while disconnected or when the connection was lost by a reconnect or
  // reopen; otherwise the result is whether system 0 is connected. Success
  // marks the system connected (TComThread::MarkConnected).
  bool DoConnect(std::int32_t systemId, bool fromQueue);
  // A plug-in disconnect runs only for system 0 while it is connected.
  // Success marks the system disconnected (TComThread::MarkDisconnected).
  // The host's disconnect (fromQueue) always succeeds: the line is closed
  // whatever the plug-in answers, so nothing reconnects afterwards.
  bool DoDisconnect(std::int32_t systemId, bool fromQueue);
  // For system 0: disconnects (not from the queue), attaches the protocol and
  // driver of the current profile and connects again when the connection was
  // there before. Nothing for other systems.
  void Reopen(std::int32_t systemId);

 private:
  // The plug-in's disconnect; whether it answered true.
  bool EndLink(TComProtocol& protocol);
  // The host's disconnect: no plug-in call for a line that is closed
  // already, and a plug-in that keeps its line open loses its instance.
  // Always true.
  bool EndLinkForHost(TComProtocol& protocol);

  TComThread& FThread;
  TComPluginLookup& FPlugins;
};

}  // namespace surpio::runtime
