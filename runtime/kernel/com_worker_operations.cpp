/*
 * Forwards each TComOperations call, with its arguments and result unchanged, to one of six parts
 * built over the same thread. Connect, disconnect and reopen go to TComConnection, and target
 * information and terminal exchange go to TComTargetAccess. Reads, writes, collections and resets
 * go to TComDataTransfer, download and upload to TComFirmwareTransfer, and debug information to
 * TComDebugInfoUpload. The object adds no state or checks of its own.
 */
#include "runtime/kernel/com_worker_operations.h"

namespace surpio::runtime {

// Members are built in declaration order, so FLog exists before FTarget receives it, and FTarget
// exists before the data, firmware and debug parts receive it. Reordering these fields in the
// header would hand them objects not yet built. FTarget also receives *this while it is still
// under construction.
TComWorkerOperations::TComWorkerOperations(TComThread& thread, TComPluginLookup& plugins)
    : FLog(thread),
      FConnection(thread, plugins),
      FTarget(thread, *this, FLog),
      FData(thread, FTarget),
      FFirmware(thread, FTarget, plugins),
      FDebugInfo(thread, FTarget, plugins) {}

bool TComWorkerOperations::DoConnect(std::int32_t systemId, bool fromQueue) {
  return FConnection.DoConnect(systemId, fromQueue);
}

bool TComWorkerOperations::DoDisconnect(std::int32_t systemId, bool fromQueue) {
  return FConnection.DoDisconnect(systemId, fromQueue);
}

void TComWorkerOperations::Reopen(std::int32_t systemId) { FConnection.Reopen(systemId); }

bool TComWorkerOperations::ReadTargetInfo(std::int32_t systemId, bool reportFailure) {
  return FTarget.ReadTargetInfo(systemId, reportFailure);
}

bool TComWorkerOperations::TerminalExchange(std::int32_t systemId, const TTextParams* params) {
  return FTarget.TerminalExchange(systemId, params);
}

bool TComWorkerOperations::PeriodicReadStep() { return FData.PeriodicReadStep(); }

bool TComWorkerOperations::PeriodicWrite() { return FData.PeriodicWrite(); }

bool TComWorkerOperations::DoDownload(const TDataPathParams& params) {
  return FFirmware.DoDownload(params);
}

bool TComWorkerOperations::DoRead(const TAddressCountParams& params) {
  return FData.DoRead(params);
}

bool TComWorkerOperations::ReadCollection(const TTextParams& params) {
  return FData.ReadCollection(params);
}

bool TComWorkerOperations::DoResetToBoot(std::int32_t systemId) {
  return FData.DoResetToBoot(systemId);
}

bool TComWorkerOperations::DoReset(std::int32_t systemId) { return FData.DoReset(systemId); }

bool TComWorkerOperations::DoWrite(const TAddressParams& params, bool waitForReply) {
  return FData.DoWrite(params, waitForReply);
}

bool TComWorkerOperations::WriteCollection(const TTextParams& params) {
  return FData.WriteCollection(params);
}

bool TComWorkerOperations::DoUpload(const TAddressRangeParams& params) {
  return FFirmware.DoUpload(params);
}

void TComWorkerOperations::UploadDebugInfo(std::int32_t systemId) {
  FDebugInfo.UploadDebugInfo(systemId);
}

}  // namespace surpio::runtime
