#pragma once
// The work on targets that a communication thread's worker loop delegates:
// connecting and disconnecting, target information, terminal exchanges, the
// idle pass's periodic transfers and the handlers of the queued commands.
// The worker loop decides when each runs; an implementation does the work
// through the thread's protocol binding and its worker-side members.
//
// Every member runs on the worker thread only. The parameters handed in are
// those of the running command: read them, never change them (the host may
// compare them meanwhile, TComCommandQueue). An implementation holds no
// thread lock across a plug-in call or an event, and reports each failure
// once at level 1 and each success at level 5 through the thread's events.

#include <cstdint>

#include "runtime/kernel/com_command.h"

namespace surpio::runtime {

class TComOperations {
 public:
  virtual ~TComOperations() = default;

  // ---- Connection ----
  // Connects systemId (a plug-in connect only for system 0); on success
  // TComThread::MarkConnected. fromQueue: the host asked for it.
  virtual bool DoConnect(std::int32_t systemId, bool fromQueue) = 0;
  // Disconnects systemId; on success TComThread::MarkDisconnected.
  virtual bool DoDisconnect(std::int32_t systemId, bool fromQueue) = 0;
  // Reattaches protocol and driver of the current profile and connects again
  // when system 0 was connected (nothing for other systems).
  virtual void Reopen(std::int32_t systemId) = 0;

  // ---- Target operations ----
  // Reads and accepts the target information of systemId; for system 0 it
  // sets the thread's TargetInfoAccepted and TargetNameOk.
  virtual bool ReadTargetInfo(std::int32_t systemId, bool reportFailure) = 0;
  // One terminal exchange: sends params->Text, or polls when params is null.
  virtual bool TerminalExchange(std::int32_t systemId, const TTextParams* params) = 0;

  // ---- Idle pass ----
  // One area of one periodic read collection; true when a sample was stored.
  virtual bool PeriodicReadStep() = 0;
  // One pending write collection; true when it was written. Copies the
  // collection out of the write-collection lock before any plug-in call.
  virtual bool PeriodicWrite() = 0;

  // ---- Command handlers ----
  virtual bool DoDownload(const TDataPathParams& params) = 0;
  virtual bool DoRead(const TAddressCountParams& params) = 0;
  virtual bool ReadCollection(const TTextParams& params) = 0;
  virtual bool DoResetToBoot(std::int32_t systemId) = 0;
  virtual bool DoReset(std::int32_t systemId) = 0;
  // waitForReply: false for ccWriteWithoutReply. A masked write merges into
  // a copy of the data. The delay of TAddressDelayParams is the loop's.
  virtual bool DoWrite(const TAddressParams& params, bool waitForReply) = 0;
  // Copies the collection out of the write-collection lock, like PeriodicWrite.
  virtual bool WriteCollection(const TTextParams& params) = 0;
  virtual bool DoUpload(const TAddressRangeParams& params) = 0;
  // Takes the packed debug information from the cache file or the target.
  virtual void UploadDebugInfo(std::int32_t systemId) = 0;
};

}  // namespace surpio::runtime
