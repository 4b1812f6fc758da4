/*
 * Implements a bounded, lock-guarded command queue plus the single command the worker is running.
 * Every method takes the recursive FLock, so producers on any thread and the worker see a
 * consistent pair of FItems and FCurrent. Add appends or refuses, Dequeue moves the oldest waiting
 * command into FCurrent, and FinishCurrent releases it. Parameter objects are moved out under the
 * lock and destroyed only after it is released.
 */
#include "runtime/kernel/com_command_queue.h"

#include <utility>

namespace surpio::runtime {

TComCommandQueue::TAddResult TComCommandQueue::Add(TComCommandCode code,
                                                   std::unique_ptr<TComCommandParams> params,
                                                   bool unique) {
  const std::scoped_lock lock(FLock);
  const std::size_t waiting = FItems.size();
  if (waiting >= kCapacity) return TAddResult::Full;
  // FLastQueuedCode is always the code at the back of a non-empty queue, so a unique command
  // repeats only its direct predecessor. For example, with [A] waiting, Add(A, unique) is Dropped;
  // once Dequeue has emptied the queue, the same call is Appended.
  if (unique && waiting != 0 && code == FLastQueuedCode) return TAddResult::Dropped;
  FItems.push_back(TComCommand{code, std::move(params)});
  FLastQueuedCode = code;
  return TAddResult::Appended;
}

TComCommandQueue::TRunning TComCommandQueue::Dequeue() {
  const std::scoped_lock lock(FLock);
  if (FItems.empty()) {
    // Replacing FCurrent also frees the parameters of a running command that was never finished.
    FCurrent = TComCommand{};
  } else {
    FCurrent = std::move(FItems.front());
    FItems.pop_front();
  }
  // The returned pointer stays valid until FinishCurrent or the next Dequeue replaces FCurrent.
  return TRunning{FCurrent.Code, FCurrent.Params.get()};
}

void TComCommandQueue::FinishCurrent() noexcept {
  // Declared outside the locked block, so the parameters are destroyed only after the lock has
  // been released.
  std::unique_ptr<TComCommandParams> params;
  {
    const std::scoped_lock lock(FLock);
    params = std::move(FCurrent.Params);
    FCurrent.Code = TComCommandCode::ccNone;
  }
}

bool TComCommandQueue::IsBusy() const {
  const std::scoped_lock lock(FLock);
  return !FItems.empty() || FCurrent.Code != TComCommandCode::ccNone;
}

bool TComCommandQueue::IsCommandQueued(TComCommandCode code,
                                       const TComCommandParams* params) const {
  const std::scoped_lock lock(FLock);
  const auto matches = [&](const TComCommand& command) {
    // A null params matches on code alone.
    return command.Code == code && (params == nullptr || params->IsEqual(command.Params.get()));
  };
  if (matches(FCurrent)) return true;
  for (const TComCommand& command : FItems) {
    if (matches(command)) return true;
  }
  return false;
}

bool TComCommandQueue::IsCommandWaiting(TComCommandCode code,
                                        const TComCommandParams* params) const {
  const std::scoped_lock lock(FLock);
  for (const TComCommand& command : FItems) {
    if (command.Code == code && (params == nullptr || params->IsEqual(command.Params.get()))) {
      return true;
    }
  }
  return false;
}

void TComCommandQueue::Clear() {
  // Declared before the lock, so it is destroyed after the lock is released and the waiting
  // commands are freed outside it.
  std::deque<TComCommand> dropped;
  const std::scoped_lock lock(FLock);
  dropped.swap(FItems);
}

std::size_t TComCommandQueue::Count() const {
  const std::scoped_lock lock(FLock);
  return FItems.size();
}

}  // namespace surpio::runtime
