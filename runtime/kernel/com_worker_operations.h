#pragma once
// The work on targets of a communication thread over its protocol plug-in:
// connection, target operations, data transfers, firmware and debug
// information. The pool hands one to each thread:
//
//   thread.SetOperations(std::make_unique<TComWorkerOperations>(thread, plugins));
//
// Worker thread only (see TComOperations).

#include <memory>

#include "runtime/kernel/com_comm_log.h"
#include "runtime/kernel/com_connection.h"
#include "runtime/kernel/com_data_transfer.h"
#include "runtime/kernel/com_debug_info_upload.h"
#include "runtime/kernel/com_firmware_transfer.h"
#include "runtime/kernel/com_operations.h"
#include "runtime/kernel/com_target_access.h"

namespace surpio::runtime {

class TComPluginLookup;
class TComThread;

class TComWorkerOperations final : public TComOperations {
 public:
  // thread and plugins must outlive this object.
  TComWorkerOperations(TComThread& thread, TComPluginLookup& plugins);

  bool DoConnect(std::int32_t systemId, bool fromQueue) override;
  bool DoDisconnect(std::int32_t systemId, bool fromQueue) override;
  void Reopen(std::int32_t systemId) override;
  bool ReadTargetInfo(std::int32_t systemId, bool reportFailure) override;
  bool TerminalExchange(std::int32_t systemId, const TTextParams* params) override;
  bool PeriodicReadStep() override;
  bool PeriodicWrite() override;
  bool DoDownload(const TDataPathParams& params) override;
  bool DoRead(const TAddressCountParams& params) override;
  bool ReadCollection(const TTextParams& params) override;
  bool DoResetToBoot(std::int32_t systemId) override;
  bool DoReset(std::int32_t systemId) override;
  bool DoWrite(const TAddressParams& params, bool waitForReply) override;
  bool WriteCollection(const TTextParams& params) override;
  bool DoUpload(const TAddressRangeParams& params) override;
  void UploadDebugInfo(std::int32_t systemId) override;

  [[nodiscard]] TComConnection& Connection() noexcept { return FConnection; }
  [[nodiscard]] TComTargetAccess& Target() noexcept { return FTarget; }

 private:
  TComCommLog FLog;
  TComConnection FConnection;
  TComTargetAccess FTarget;
  TComDataTransfer FData;
  TComFirmwareTransfer FFirmware;
  TComDebugInfoUpload FDebugInfo;
};

}  // namespace surpio::runtime
