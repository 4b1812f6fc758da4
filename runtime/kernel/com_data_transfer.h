#pragma once
// The handlers of the commands that move data to and from a target or reset
// it, and the two steps of the worker's idle passes that keep the periodic
// read collections fresh and write pending write collections. Each handler
// checks that the target is ready and that its features allow the
// operation, retries per the target profile's counts, reports one level-1
// message for a failure and one level-5 message for a success where there is
// one, and answers the command's result.
//
// Worker thread only. The collection locks are taken only around look-ups
// and stores, never across a plug-in call: a collection the project changes
// meanwhile makes the transfer fail at its next check instead of storing
// into a changed area.

#include <cstddef>
#include <cstdint>

#include "runtime/api/message_table.h"

namespace surpio::runtime {

class TAddressCountParams;
class TAddressParams;
class TComProgress;
class TComTargetAccess;
class TComThread;
class TTextParams;
struct TComWriteJob;

class TComDataTransfer {
 public:
  // Both must outlive this object.
  TComDataTransfer(TComThread& thread, TComTargetAccess& target)
      : FThread(thread), FTarget(target) {}

  // ccRead: the block goes to the thread's last read block.
  bool DoRead(const TAddressCountParams& params);
  // ccReadCollection: every area of the read collection with params.Text as
  // id (ASCII case ignored) once; stops when the thread aborts.
  bool ReadCollection(const TTextParams& params);
  // ccWrite, ccWriteAndDelay, ccWriteWithoutReply. A mask with a byte other
  // than 0xFF makes it a read-modify-write, merged into a copy of the data.
  bool DoWrite(const TAddressParams& params, bool waitForReply);
  // ccWriteCollection: every area of the write collection with params.Text
  // as id. Areas not written (a failed write, an abort) stay in the
  // collection for the next trigger, and the result is false.
  bool WriteCollection(const TTextParams& params);
  bool DoReset(std::int32_t systemId);
  bool DoResetToBoot(std::int32_t systemId);

  // One area of one periodic read collection; true when a sample was stored.
  bool PeriodicReadStep();
  // The first pending write collection, when its target is connected and
  // writable; true when it was written whole (as WriteCollection otherwise).
  bool PeriodicWrite();

 private:
  // The target of systemId is ready and its features have one of the bits
  // of feature; else the disconnected message or featureMissing.
  bool Ready(std::int32_t systemId, std::uint32_t feature, res::TResString featureMissing);
  // Writes job's areas in order until one fails or the thread aborts; the
  // index of the first area not written (the count when all were).
  std::size_t WriteAreas(const TComWriteJob& job, TComProgress* progress, bool markBusy);
  // After WriteAreas: puts back what was not written and reports the outcome.
  bool FinishWrite(const TComWriteJob& job, std::size_t written);

  TComThread& FThread;
  TComTargetAccess& FTarget;
};

}  // namespace surpio::runtime
