#pragma once
// The worker's single calls into the attached protocol instance for one
// target subsystem: reading and accepting the target information (with the
// expected-name check, the target mode, the log-in and the start of the
// debug-information upload), the log-in, reset and boot-loader switch (each
// with the wait after the reset), memory reads and writes, firmware blocks
// and terminal exchanges.
//
// Every call but ReadTargetInfo and TerminalExchange follows one pattern:
// false without a plug-in call when no protocol is attached; otherwise a
// communication-log line when the profile asks for it, the plug-in call and
// the plug-in slow-down; the result becomes the target's LastOperationOk.
//
// Worker thread only. No lock is held across a plug-in call or an event.

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace surpio::runtime {

class TComCommLog;
class TComOperations;
class TComThread;
class TTextParams;

class TComTargetAccess {
 public:
  // owner runs the debug-information upload that an accepted target
  // information starts. All three must outlive this object.
  TComTargetAccess(TComThread& thread, TComOperations& owner, TComCommLog& log)
      : FThread(thread), FOwner(owner), FLog(log) {}

  // Reads the target information of systemId and accepts it: a device that
  // reports another name than the profile expects is accepted as not valid
  // (a level-2 warning) and gets no log-in; one that needs a log-in gets the
  // record's log-in data or asks the host. A refused log-in is reported once
  // a connection round (TComThread::ConnectionRound), the protocol's own
  // report of it too, although the read repeats at every pass. Answers true
  // without a plug-in call when the profile does not read target
  // information. A failed read with reportFailure clears the record and
  // raises ccInfo with false.
  bool ReadTargetInfo(std::int32_t systemId, bool reportFailure);
  // The record's log-in data, or the host's answer when the record holds
  // none; an answer the host declines is neither stored nor used (false).
  bool GetLoginData(std::int32_t systemId, const std::string& targetName, std::string& userName,
                    std::string& password);
  // Logs in; the communication log shows the user name, never the password.
  bool TargetLogin(std::int32_t systemId, const std::string& userName, const std::string& password);

  // After a successful reset: a terminal poll, the wait after the reset,
  // application mode, the log-in forgotten and the information read again.
  bool PluginReset(std::int32_t systemId);
  // The switch into the boot loader, with the same steps (reconnecting
  // system 0) and up to the read retry count of information reads; false
  // while the target still reports its application running.
  bool PluginBootMode(std::int32_t systemId);
  bool PluginDataRead(std::int32_t systemId, std::uint32_t address, std::span<std::uint8_t> buffer);
  bool PluginDataWrite(std::int32_t systemId, std::uint32_t address,
                       std::span<const std::uint8_t> data, bool wait);
  bool PluginDownload(std::int32_t systemId, std::uint32_t address,
                      std::span<const std::uint8_t> data);
  bool PluginUpload(std::int32_t systemId, std::uint32_t address, std::span<std::uint8_t> buffer);
  // One terminal exchange (params null: a poll), only for a target with a
  // terminal channel or in raw terminal mode; the answer reaches the host
  // through the communication log, and success raises ccTerminal.
  bool TerminalExchange(std::int32_t systemId, const TTextParams* params);
  // The driver's reset delay (protocol property 2) in steps of 100 ms with
  // progress of kind 7; stops early when the thread aborts.
  void WaitAfterReset();

 private:
  // Reads, checks and accepts the record; false when it is not accepted.
  bool AcceptTargetInfo(std::int32_t systemId, const std::string& expectedName);

  TComThread& FThread;
  TComOperations& FOwner;
  TComCommLog& FLog;
  // System id -> the connection round whose log-in refusal was reported.
  std::map<std::int32_t, std::uint64_t> FRefusalReported;
};

}  // namespace surpio::runtime
