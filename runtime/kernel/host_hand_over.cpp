/*
 * Hands calls from worker threads to the host thread. Run queues a numbered, owner-tagged call and
 * blocks on FFinished until the host's RunPending marks it Done or Close marks it Dropped.
 * RunPending takes the calls one at a time under FLock and runs each with the lock released, with
 * its owner on FRunningOwners. WaitAndRunPending sleeps on FPosted until a post or a Wake arrives.
 */
#include "runtime/kernel/host_hand_over.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "shared/base/error.h"

namespace surpio::runtime {

THostHandOver::THostHandOver() : FHostThread(std::this_thread::get_id()) {}

THostHandOver::~THostHandOver() { Close(); }

void THostHandOver::CheckHostThread(const char* operation) const {
  if (!IsHostThread()) {
    throw shared::InvalidArgument(std::string(operation) +
                                  " must be called from the thread that loaded the runtime");
  }
}

bool THostHandOver::Run(const void* owner, std::function<void()> call) {
  // The owner is pushed here too, so IsRunningCallOf also sees direct calls; the catch keeps that
  // stack balanced.
  if (IsHostThread()) {
    FRunningOwners.push_back(owner);
    try {
      call();
    } catch (...) {
      FRunningOwners.pop_back();
      throw;
    }
    FRunningOwners.pop_back();
    return true;
  }
  auto posted = std::make_shared<TCall>();
  posted->Owner = owner;
  posted->Function = std::move(call);
  std::unique_lock lock(FLock);
  // A closed hand-over refuses the call before it takes a number, so FPostCount stays unchanged.
  if (FClosed) return false;
  posted->Number = ++FPostCount;
  FPending.push_back(posted);
  FPosted.notify_all();
  // notify_all wakes every waiting caller; each one checks only its own call's state and goes back
  // to sleep otherwise.
  FFinished.wait(lock, [&] { return posted->State != TState::Waiting; });
  return posted->State == TState::Done;
}

std::size_t THostHandOver::RunPending() {
  CheckHostThread("Running the hand-overs of the communication threads");
  std::uint64_t last = 0;
  {
    const std::scoped_lock lock(FLock);
    // Only calls posted before this snapshot run in this round. With FPostCount at 5, a call
    // posted meanwhile gets 6 and waits, so steady posting cannot keep the host here.
    last = FPostCount;
  }
  std::size_t ran = 0;
  std::exception_ptr failure;
  for (;;) {
    // One at a time: a call may nest a RunPending that takes the next ones.
    std::shared_ptr<TCall> call;
    {
      const std::scoped_lock lock(FLock);
      if (FPending.empty() || FPending.front()->Number > last) break;
      call = FPending.front();
      FPending.pop_front();
    }
    FRunningOwners.push_back(call->Owner);
    try {
      call->Function();
    } catch (...) {
      // The call still ends as Done, so a worker's Run answers true even when its function threw;
      // only the first exception reaches the host.
      if (!failure) failure = std::current_exception();
    }
    FRunningOwners.pop_back();
    ++ran;
    // The caller may go on as soon as it sees Done; it owns no part of the
    // call any more, and the function's captures are freed here.
    call->Function = nullptr;
    const std::scoped_lock lock(FLock);
    call->State = TState::Done;
    FFinished.notify_all();
  }
  if (failure) std::rethrow_exception(failure);
  return ran;
}

std::size_t THostHandOver::WaitAndRunPending(std::chrono::milliseconds timeout) {
  CheckHostThread("Running the hand-overs of the communication threads");
  {
    std::unique_lock lock(FLock);
    FPosted.wait_for(lock, timeout, [&] { return !FPending.empty() || FWakeRequested; });
    // The flag is used up here, so one Wake ends at most one wait, even when it came before the
    // wait began.
    FWakeRequested = false;
  }
  return RunPending();
}

void THostHandOver::Wake() {
  const std::scoped_lock lock(FLock);
  FWakeRequested = true;
  FPosted.notify_all();
}

bool THostHandOver::IsRunningCallOf(const void* owner) const {
  CheckHostThread("Asking for the running hand-over");
  return std::find(FRunningOwners.begin(), FRunningOwners.end(), owner) != FRunningOwners.end();
}

std::size_t THostHandOver::PendingCount() const {
  const std::scoped_lock lock(FLock);
  return FPending.size();
}

void THostHandOver::Close() {
  const std::scoped_lock lock(FLock);
  FClosed = true;
  // Calls already taken by RunPending are no longer pending, and they still finish as Done.
  for (const std::shared_ptr<TCall>& call : FPending) call->State = TState::Dropped;
  FPending.clear();
  FFinished.notify_all();
}

}  // namespace surpio::runtime
