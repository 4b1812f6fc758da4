#include "desktop/shell/device/action_rules.h"

#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {

namespace qv = shared::qv;

TActionEnabling ActionRules(const TActionState& state) noexcept {
  const bool project = state.Status.has_value();
  const bool disconnected = state.Status == qv::kStatusDisconnected;
  const bool connected = state.Status == qv::kStatusConnected;
  const bool busy = state.Reading || state.Writing;
  // Reading, writing and clearing the error list need a device that has
  // answered and firmware this program may talk to.
  const bool deviceReady = connected && !state.Downloading && state.MainDataReceived;
  const bool writable = deviceReady && !state.Writing && state.WriteAllowed;

  TActionEnabling on;
  on.Connect = disconnected && !state.CommandQueued;
  on.Disconnect = project && !disconnected && !state.Downloading;
  on.Config = disconnected;
  on.Read = deviceReady && state.ReadAllowed;
  on.Write = writable;
  on.Open = !busy;
  // During a read the items hold old and new values side by side; a write
  // sends what the items hold, so saving them then is sound.
  on.Save = !state.Reading;
  on.SetDefaults = !busy;
  on.TimeSync = connected && !state.Downloading && state.TimeSyncCountdown == 0;
  on.FWUpdate = !state.Downloading && (connected || state.Status == qv::kStatusIdle);
  on.ClearErrorLog = writable;
  return on;
}

}  // namespace surpio::desk
