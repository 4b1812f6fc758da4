#pragma once
// The hand-over of calls from worker threads to the host thread: the thread
// that created this object (the thread that loaded the runtime), which must
// also be the thread that runs the periodic routine.
//
// A worker posts a call and blocks until the host runs it inside RunPending
// (the periodic routine). A call made on the host thread itself runs at once.
// Handlers of the host therefore never run in parallel with the host's own
// calls into the runtime.
//
// Threads: Run may be called from any thread; RunPending, WaitAndRunPending
// and IsRunningCallOf only from the host thread. All state is guarded by
// FLock (a plain mutex, never held while a call runs). The object must
// outlive every thread that posts to it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace surpio::runtime {

class THostHandOver {
 public:
  // The calling thread becomes the host thread.
  THostHandOver();
  // Closes the hand-over (see Close).
  ~THostHandOver();

  THostHandOver(const THostHandOver&) = delete;
  THostHandOver& operator=(const THostHandOver&) = delete;

  [[nodiscard]] bool IsHostThread() const noexcept {
    return std::this_thread::get_id() == FHostThread;
  }

  // Runs call on the host thread and answers whether it ran. On the host the
  // call runs at once and its exceptions pass to the caller. From another
  // thread it is posted and the caller blocks until the host has run it
  // (true) or the hand-over was closed first (false: it never runs). owner
  // tags the call with the object that posts it (IsRunningCallOf).
  bool Run(const void* owner, std::function<void()> call);

  // Host only: runs, in posting order, every call posted so far and releases
  // their callers. When calls throw, the others still run and the first
  // exception is rethrown afterwards. The number of calls run. Throws
  // InvalidArgument on any other thread. Calls are taken one at a time, so a
  // RunPending nested in a running call (a handler that waits for a thread
  // to end) runs the calls still waiting behind it.
  std::size_t RunPending();
  // Host only: waits up to timeout until a call is posted or Wake is called,
  // then RunPending.
  std::size_t WaitAndRunPending(std::chrono::milliseconds timeout);
  // Ends a WaitAndRunPending early (a worker that has ended says so).
  void Wake();

  // Host only: the host is running a call posted by owner right now (this
  // call is on the host's stack).
  [[nodiscard]] bool IsRunningCallOf(const void* owner) const;
  // Posted calls waiting for the host (any thread).
  [[nodiscard]] std::size_t PendingCount() const;

  // Refuses further posts (they answer false at once) and releases every
  // waiting caller without running its call.
  void Close();

 private:
  enum class TState { Waiting, Done, Dropped };
  struct TCall {
    const void* Owner = nullptr;
    std::uint64_t Number = 0;  // posting order
    std::function<void()> Function;
    TState State = TState::Waiting;  // guarded by FLock
  };

  void CheckHostThread(const char* operation) const;

  const std::thread::id FHostThread;
  mutable std::mutex FLock;
  std::condition_variable FPosted;    // a call was posted, or Wake
  std::condition_variable FFinished;  // a call ran or was dropped
  std::deque<std::shared_ptr<TCall>> FPending;  // guarded by FLock
  std::uint64_t FPostCount = 0;                 // guarded by FLock: calls posted so far
  bool FClosed = false;                         // guarded by FLock
  bool FWakeRequested = false;                  // guarded by FLock
  std::vector<const void*> FRunningOwners;      // host thread only
};

}  // namespace surpio::runtime
