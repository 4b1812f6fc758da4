#include "runtime/kernel/com_thread_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shared/base/error.h"
#include "tests/runtime/kernel/com_thread_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using namespace std::chrono_literals;

// A pool whose threads run the scripted operations, each over a fake
// protocol of its own; the test's thread is the host.
struct TPoolRig {
  // The threads paced by the fake clock, or by clock when given.
  explicit TPoolRig(TComClock* clock = nullptr)
      : Pool(HandOver, Threads.Factory(), clock ? *clock : Clock) {
    Threads.OnCreate = [this](TComThread& thread) {
      Events.push_back(std::make_unique<test::TEventRecorder>());
      Events.back()->Hook(thread);
    };
  }

  test::TCallLog Log;
  THostHandOver HandOver;
  test::TFakeClock Clock{Log};
  test::TScriptedThreads Threads{Log};
  std::vector<std::unique_ptr<test::TEventRecorder>> Events;
  std::vector<test::TScriptedOperations*>& Ops = Threads.Ops;
  std::vector<std::unique_ptr<test::TFakeProtocol>>& Protocols = Threads.Protocols;
  TComThreadList Pool;

  // A new pooled thread, connected.
  TComThread& Connected() {
    TComThread& thread = Pool.CreateThread("");
    thread.QueueCommand(ccConnect, std::make_unique<TComCommandParams>(0), false);
    EXPECT_TRUE(test::PumpUntil(HandOver, [&] {
      return thread.IsSystemConnected(0) && !thread.IsBusy();
    }));
    return thread;
  }
};

TEST(ComThreadList, ThreadsAreNamedByACounterThatNeverGoesBack) {
  TPoolRig rig;
  TComThread& first = rig.Pool.CreateThread("/data/a.qvp");
  TComThread& second = rig.Pool.CreateThread("");
  EXPECT_EQ(first.Name(), "thread0");
  EXPECT_EQ(second.Name(), "thread1");
  EXPECT_TRUE(first.Started());
  EXPECT_EQ(first.GetProjectDirectory(), "/data/a.qvp");
  EXPECT_EQ(rig.Pool.Count(), 2);

  rig.Pool.Remove(first);
  EXPECT_EQ(rig.Pool.Count(), 1);
  EXPECT_EQ(rig.Pool.IndexOf(&second), 0);
  EXPECT_EQ(rig.Pool.CreateThread("").Name(), "thread2");
  EXPECT_EQ(rig.Pool.Count(), 2);
  EXPECT_EQ(rig.Pool.IndexOf(nullptr), -1);
  EXPECT_THROW(static_cast<void>(rig.Pool[2]), shared::InvalidArgument);

  rig.Pool.Clear();
  EXPECT_EQ(rig.Pool.Count(), 0);
  EXPECT_EQ(rig.Pool.CreateThread("").Name(), "thread0");
}

TEST(ComThreadList, ARemovalInsideTheThreadsOwnEventEndsItOnceTheHandlerReturned) {
  TPoolRig rig;
  TComThread& thread = rig.Connected();
  bool removed = false;
  thread.SetOnCommand([&](TComThread& sender, std::int32_t, TComCommandCode code, bool) {
    if (code != ccRead || removed) return;
    rig.Pool.Remove(sender);  // waiting here would block the worker for ever
    removed = true;
  });
  thread.QueueCommand(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2), false);
  ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] { return removed; }));
  EXPECT_EQ(rig.Pool.Count(), 0);
  EXPECT_EQ(rig.Pool.RetiredCount(), 1);
  ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] {
    rig.Pool.EndRetired();
    return rig.Pool.RetiredCount() == 0;
  }));
  EXPECT_EQ(rig.Log.Count("DoDisconnect 0 queue"), 1);
  EXPECT_EQ(rig.Protocols[0]->OpenCount(), 0);
}

TEST(ComThreadList, FinalizeEndsEveryThreadWhileRunningTheirHandOvers) {
  TPoolRig rig;
  TComThread& idle = rig.Pool.CreateThread("");
  TComThread& reading = rig.Connected();
  TComThread& other = rig.Connected();
  // The worker of reading waits in a progress hand-over (progress still
  // reaches the host during a shutdown) that only Finalize runs.
  std::atomic<bool> inRead{false};
  std::atomic<bool> go{false};
  rig.Ops[1]->InDoRead = [&] {
    inRead.store(true);
    while (!go.load()) std::this_thread::sleep_for(1ms);
    reading.FireProgress("reading", 5, 1, 1, "");
  };
  reading.QueueCommand(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2), false);
  ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] { return inRead.load(); }));
  go.store(true);
  ASSERT_TRUE(test::WaitUntil([&] { return rig.HandOver.PendingCount() > 0; }));

  const std::vector<std::string> left = rig.Pool.Finalize(600s);
  EXPECT_TRUE(left.empty());
  ASSERT_EQ(rig.Pool.Count(), 3);  // ended, still pooled
  for (TComThread* thread : {&idle, &reading, &other}) {
    EXPECT_TRUE(thread->Finished()) << thread->Name();
    EXPECT_TRUE(thread->ShutdownBegun());
    EXPECT_FALSE(thread->IsProtocolConnected()) << thread->Name();
  }
  EXPECT_EQ(rig.Log.Count("DoDisconnect 0 queue"), 2);
  ASSERT_EQ(rig.Events[1]->Progress.size(), 1u);
  EXPECT_EQ(rig.Events[1]->Progress[0].Caption, "reading");
  EXPECT_TRUE(rig.Pool.Finalize(600s).empty());  // a second time: nothing to wait for
}

TEST(ComThreadList, FinalizeGivesUpAtItsLimitAndNamesTheThreadsItLeft) {
  TPoolRig rig(&TComClock::System());
  TComThread& stuck = rig.Connected();
  TComThread& idle = rig.Pool.CreateThread("");
  // The worker hangs in a plug-in call that does not come back.
  std::atomic<bool> inRead{false};
  std::atomic<bool> release{false};
  rig.Ops[0]->InDoRead = [&] {
    inRead.store(true);
    while (!release.load()) std::this_thread::sleep_for(1ms);
  };
  stuck.QueueCommand(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2), false);
  ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] { return inRead.load(); }));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rig.Pool.Finalize(300ms), std::vector<std::string>{"thread0"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(idle.Finished());
  EXPECT_FALSE(stuck.Finished());

  // Once the call returns, a later Finalize ends it.
  release.store(true);
  EXPECT_TRUE(rig.Pool.Finalize(10s).empty());
  EXPECT_TRUE(stuck.Finished());
}

}  // namespace
}  // namespace surpio::runtime
