#include "runtime/kernel/com_thread_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "runtime/kernel/com_operations.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/host_hand_over.h"
#include "shared/base/error.h"

namespace surpio::runtime {
namespace {

// How long Finalize waits for a hand-over before it looks at the threads again.
constexpr std::chrono::milliseconds kPumpSlice{10};

}  // namespace

TComThreadList::TComThreadList(THostHandOver& handOver, TOperationsFactory operations,
                               TComClock& clock)
    : FHandOver(handOver), FOperations(std::move(operations)), FClock(clock) {
  if (!FOperations) throw shared::InvalidArgument("a thread pool needs the threads' operations");
}

TComThreadList::~TComThreadList() {
  try {
    Clear();
  } catch (...) {
    // Off the host thread: the threads' own destructors end them as far as
    // they can.
  }
}

TComThread& TComThreadList::operator[](int index) const {
  if (index < 0 || index >= Count()) {
    throw shared::InvalidArgument("thread index out of bounds (" + std::to_string(index) + " of " +
                                  std::to_string(Count()) + ")");
  }
  return *FThreads[static_cast<std::size_t>(index)];
}

int TComThreadList::IndexOf(const TComThread* thread) const noexcept {
  for (std::size_t i = 0; i < FThreads.size(); ++i) {
    if (FThreads[i].get() == thread) return static_cast<int>(i);
  }
  return -1;
}

TComThread& TComThreadList::CreateThread(std::string_view projectDirectory) {
  auto thread =
      std::make_unique<TComThread>("thread" + std::to_string(FNameCounter), FHandOver, FClock);
  thread->SetOperations(FOperations(*thread));
  thread->SetProjectDirectory(projectDirectory);
  thread->Start();
  ++FNameCounter;
  FThreads.push_back(std::move(thread));
  return *FThreads.back();
}

void TComThreadList::Remove(TComThread& thread) {
  if (!FHandOver.IsHostThread()) {
    throw shared::InvalidArgument("communication threads leave the pool on the host thread only");
  }
  const int index = IndexOf(&thread);
  if (index < 0) return;
  std::unique_ptr<TComThread> taken = std::move(FThreads[static_cast<std::size_t>(index)]);
  FThreads.erase(FThreads.begin() + index);
  EndOrRetire(std::move(taken));
}

void TComThreadList::EndOrRetire(std::unique_ptr<TComThread> thread) {
  if (FHandOver.IsRunningCallOf(thread.get())) {
    // Its worker waits for the running handler: waiting here would never end.
    thread->BeginShutdown();
    FRetired.push_back(std::move(thread));
    return;
  }
  thread->Shutdown();
}

void TComThreadList::EndRetired() {
  std::erase_if(FRetired, [](const std::unique_ptr<TComThread>& thread) {
    return thread->AdvanceShutdown();
  });
}

std::vector<std::string> TComThreadList::Finalize(std::chrono::milliseconds limit) {
  if (!FHandOver.IsHostThread()) {
    throw shared::InvalidArgument("the thread pool is finalized on the host thread only");
  }
  const std::uint64_t limitMs = static_cast<std::uint64_t>(std::max<std::int64_t>(limit.count(), 0));
  const std::uint64_t start = FClock.NowMs();
  const std::uint64_t disconnectLimit = limitMs / 2;
  // All begin at once, so one slow device does not eat the others' time.
  for (const auto* list : {&FThreads, &FRetired}) {
    for (const std::unique_ptr<TComThread>& thread : *list) thread->BeginShutdown(disconnectLimit);
  }
  // Looked up afresh after every pump: a handler may take threads away.
  const auto unfinished = [this] {
    std::vector<TComThread*> threads;
    for (const auto* list : {&FThreads, &FRetired}) {
      for (const std::unique_ptr<TComThread>& thread : *list) {
        if (!thread->AdvanceShutdown()) threads.push_back(thread.get());
      }
    }
    return threads;
  };
  std::vector<std::string> left;
  for (;;) {
    const std::vector<TComThread*> waiting = unfinished();
    const std::uint64_t passed = FClock.NowMs() - start;
    const bool canEnd = std::any_of(waiting.begin(), waiting.end(), [this](TComThread* thread) {
      return !FHandOver.IsRunningCallOf(thread);
    });
    if (waiting.empty() || !canEnd || passed >= limitMs) {
      for (const TComThread* thread : waiting) left.push_back(thread->Name());
      break;
    }
    try {
      FHandOver.WaitAndRunPending(std::min<std::chrono::milliseconds>(
          kPumpSlice, std::chrono::milliseconds(limitMs - passed)));
    } catch (...) {
      // Handler failures no longer matter to threads that are going.
    }
  }
  EndRetired();
  return left;
}

void TComThreadList::Clear() {
  // One at a time, looked up afresh: shutting one down runs hand-overs.
  while (!FThreads.empty()) {
    std::unique_ptr<TComThread> thread = std::move(FThreads.front());
    FThreads.erase(FThreads.begin());
    EndOrRetire(std::move(thread));
  }
  for (;;) {
    // A thread whose handler runs right now ends later (EndRetired).
    const auto it = std::find_if(FRetired.begin(), FRetired.end(),
                                 [this](const std::unique_ptr<TComThread>& thread) {
                                   return !FHandOver.IsRunningCallOf(thread.get());
                                 });
    if (it == FRetired.end()) break;
    std::unique_ptr<TComThread> thread = std::move(*it);
    FRetired.erase(it);
    thread->Shutdown();
  }
  FNameCounter = 0;
}

}  // namespace surpio::runtime
