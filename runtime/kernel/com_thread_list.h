#pragma once
// The pool of communication threads of the project group: it creates the
// threads (named "thread%d" from a counter that never goes back), owns them,
// and ends and frees them when they leave it. Which project uses which
// thread is the group's business (TProjectList); the pool only keeps them.
//
// Threads: host thread only (the thread of the hand-over), like the threads'
// own lifecycle. The pool takes no lock.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/com_clock.h"

namespace surpio::runtime {

class TComOperations;
class TComThread;
class THostHandOver;

class TComThreadList {
 public:
  // The work on targets of a new thread (set before it starts).
  using TOperationsFactory = std::function<std::unique_ptr<TComOperations>(TComThread&)>;
  // How long Finalize waits for the threads to disconnect and end.
  static constexpr std::chrono::milliseconds kFinalizeLimit{10000};

  // handOver and clock must outlive the pool and its threads; operations
  // must not be empty.
  TComThreadList(THostHandOver& handOver, TOperationsFactory operations,
                 TComClock& clock = TComClock::System());
  // Clear.
  ~TComThreadList();

  TComThreadList(const TComThreadList&) = delete;
  TComThreadList& operator=(const TComThreadList&) = delete;

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FThreads.size()); }
  // Throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] TComThread& operator[](int index) const;
  // Position of thread in the pool; -1 when it is not there (null included).
  [[nodiscard]] int IndexOf(const TComThread* thread) const noexcept;
  // The number in the name of the next thread.
  [[nodiscard]] int NameCounter() const noexcept { return FNameCounter; }

  // A new thread "thread<NameCounter>" with its operations and the project
  // folder, started and appended; the counter goes up. The only way a thread
  // enters the pool, so none is ever in it twice.
  TComThread& CreateThread(std::string_view projectDirectory);

  // Takes thread out of the pool, shuts it down and frees it; nothing when it
  // is not in the pool. Called from inside one of the thread's own events
  // (whose worker waits for the handler to return), the thread only begins
  // its shutdown and is ended later by EndRetired, Finalize or Clear.
  void Remove(TComThread& thread);
  // Frees the removed threads that have ended by now; never blocks. The
  // group runs it in every periodic step.
  void EndRetired();
  // Threads taken out of the pool but still running.
  [[nodiscard]] int RetiredCount() const noexcept { return static_cast<int>(FRetired.size()); }

  // Shuts every thread down, in list order, all at once: each disconnects
  // (for up to half of limit, on the pool's clock) and ends while the hand-overs keep running;
  // the threads stay in the pool, ended. Gives up at limit and answers the
  // names of the threads it had to leave (they were told to end; a later
  // Finalize, Remove or Clear waits for them again). Never waits for a thread
  // whose own event is running: it cannot end before the handler returns.
  std::vector<std::string> Finalize(std::chrono::milliseconds limit = kFinalizeLimit);

  // Every thread (removed ones too) shut down and freed, waiting as long as
  // it takes; then the counter starts again at 0.
  void Clear();

 private:
  // Shuts thread down and frees it; one whose own event is running only
  // begins its shutdown and waits in FRetired.
  void EndOrRetire(std::unique_ptr<TComThread> thread);

  THostHandOver& FHandOver;
  TOperationsFactory FOperations;
  TComClock& FClock;
  std::vector<std::unique_ptr<TComThread>> FThreads;
  // Out of the pool, shutting down; freed once ended.
  std::vector<std::unique_ptr<TComThread>> FRetired;
  int FNameCounter = 0;
};

}  // namespace surpio::runtime
