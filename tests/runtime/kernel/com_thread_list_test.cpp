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
  test::TCallLog Log;
  THostHandOver HandOver;
  test::TFakeClock Clock{Log};
  std::vector<std::unique_ptr<test::TFakeProtocol>> Protocols;
  std::vector<test::TScriptedOperations*> Ops;
  std::vector<std::unique_ptr<test::TEventRecorder>> Events;
  TComThreadList Pool{HandOver,
                      [this](TComThread& thread) {
                        Protocols.push_back(std::make_unique<test::TFakeProtocol>(Log));
                        thread.AttachProtocol(Protocols.back().get());
                        Events.push_back(std::make_unique<test::TEventRecorder>());
                        Events.back()->Hook(thread);
                        auto ops = std::make_unique<test::TScriptedOperations>(thread, Log);
                        Ops.push_back(ops.get());
                        return ops;
                      },
                      Clock};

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
  rig.Ops[1]->InDoRead = [&] {
    inRead.store(true);
    reading.FireProgress("reading", 5, 1, 1, "");
  };
  reading.QueueCommand(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2), false);
  ASSERT_TRUE(test::WaitUntil([&] { return inRead.load() && rig.HandOver.PendingCount() > 0; }));

  const std::vector<std::string> left = rig.Pool.Finalize(5s);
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
  EXPECT_TRUE(rig.Pool.Finalize(5s).empty());  // a second time: nothing to wait for
}

}  // namespace
}  // namespace surpio::runtime
