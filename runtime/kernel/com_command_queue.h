#pragma once
// The command queue of a communication thread, with the command the worker
// is running.
//
// Threads: every member may be called from any thread; all state is guarded
// by the queue lock (re-entrant). Dequeue and FinishCurrent belong to the
// worker, which alone changes the running command: it may read the running
// command's parameters without the lock until it calls FinishCurrent, and
// must not change them (IsCommandQueued compares them under the lock).

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "runtime/kernel/com_command.h"

namespace surpio::runtime {

class TComCommandQueue {
 public:
  // At most this many commands wait; one more is refused.
  static constexpr std::size_t kCapacity = 50;

  enum class TAddResult { Appended, Dropped, Full };

  // Appends the command, which the queue then owns. Refused (Full) when
  // kCapacity commands wait. A unique command is dropped while the queue is
  // not empty and its code is the code queued last. Refused and dropped
  // parameters are freed.
  TAddResult Add(TComCommandCode code, std::unique_ptr<TComCommandParams> params, bool unique);

  // The running command as the worker sees it. Params stays owned by the
  // queue until FinishCurrent.
  struct TRunning {
    TComCommandCode Code = TComCommandCode::ccNone;
    const TComCommandParams* Params = nullptr;
  };
  // Worker: the oldest waiting command becomes the running one (ccNone
  // without parameters when none waits).
  TRunning Dequeue();
  // Worker: the running command ends (ccNone); its parameters are freed.
  void FinishCurrent() noexcept;

  // Commands wait or one runs.
  [[nodiscard]] bool IsBusy() const;
  // The running command, then each waiting one, has code and, when params is
  // given, parameters that params->IsEqual. params stays the caller's.
  [[nodiscard]] bool IsCommandQueued(TComCommandCode code, const TComCommandParams* params) const;
  // The same test over the waiting commands only, not the running one.
  [[nodiscard]] bool IsCommandWaiting(TComCommandCode code, const TComCommandParams* params) const;
  // Frees every waiting command (not the running one).
  void Clear();
  [[nodiscard]] std::size_t Count() const;

 private:
  mutable std::recursive_mutex FLock;
  std::deque<TComCommand> FItems;   // guarded by FLock
  TComCommand FCurrent;             // guarded by FLock; see the class note
  TComCommandCode FLastQueuedCode = TComCommandCode::ccNone;  // guarded by FLock
};

}  // namespace surpio::runtime
