/*
 * Tests THostHandOver, which runs callables on its host thread (here the test thread). On that
 * thread Run calls the callable at once and lets its exception through. From a worker thread, Run
 * queues the call and blocks until the host drains the queue with RunPending or WaitAndRunPending.
 * A failing call still releases its worker, and a nested RunPending takes calls queued behind the
 * running one. After Close, blocked and later Runs return false without running.
 */
#include "runtime/kernel/host_hand_over.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shared/base/error.h"
#include "tests/runtime/kernel/com_thread_harness.h"

namespace surpio::runtime {
namespace {

using test::PumpUntil;

TEST(HostHandOver, OnTheHostACallRunsAtOnce) {
  THostHandOver handOver;
  int ran = 0;
  EXPECT_TRUE(handOver.Run(nullptr, [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_THROW(handOver.Run(nullptr, [] { throw std::runtime_error("handler"); }),
               std::runtime_error);
  // A direct run queues nothing, so nothing is pending afterwards.
  EXPECT_EQ(handOver.RunPending(), 0u);
}

TEST(HostHandOver, AWorkerWaitsUntilTheHostRunsItsCall) {
  THostHandOver handOver;
  const std::thread::id host = std::this_thread::get_id();
  std::atomic<bool> returned{false};
  std::thread::id ranOn;
  int owner = 0;
  bool sawOwner = false;
  std::thread worker([&] {
    EXPECT_TRUE(handOver.Run(&owner, [&] {
      ranOn = std::this_thread::get_id();
      sawOwner = handOver.IsRunningCallOf(&owner);
    }));
    returned.store(true);
  });
  // Without a pump the worker stays blocked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());
  // Pumping on this thread runs the queued call, which is why it ran on the host.
  ASSERT_TRUE(PumpUntil(handOver, [&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, host);
  EXPECT_TRUE(sawOwner);
  // Once the call has finished, the owner no longer counts as running.
  EXPECT_FALSE(handOver.IsRunningCallOf(&owner));
}

TEST(HostHandOver, OnlyTheHostRunsPendingCalls) {
  THostHandOver handOver;
  std::thread other([&] {
    EXPECT_THROW(handOver.RunPending(), shared::InvalidArgument);
    EXPECT_FALSE(handOver.IsHostThread());
  });
  other.join();
  // The thread that built the hand-over counts as host.
  EXPECT_TRUE(handOver.IsHostThread());
}

TEST(HostHandOver, AFailingCallReleasesItsWorkerAndTheOthersStillRun) {
  THostHandOver handOver;
  std::atomic<int> released{0};
  int second = 0;
  std::thread first([&] {
    handOver.Run(nullptr, [] { throw std::runtime_error("first"); });
    released.fetch_add(1);
  });
  std::thread next([&] {
    handOver.Run(nullptr, [&] { ++second; });
    released.fetch_add(1);
  });
  bool threw = false;
  const auto limit = std::chrono::steady_clock::now() + test::kWaitLimit;
  while (released.load() < 2 && std::chrono::steady_clock::now() < limit) {
    try {
      // The first call's exception comes out of WaitAndRunPending here, while the loop keeps
      // pumping so the second call still runs.
      handOver.WaitAndRunPending(std::chrono::milliseconds(2));
    } catch (const std::runtime_error& e) {
      threw = true;
      EXPECT_STREQ(e.what(), "first");
    }
  }
  first.join();
  next.join();
  EXPECT_TRUE(threw);
  EXPECT_EQ(second, 1);
}

TEST(HostHandOver, ANestedRunTakesTheCallsWaitingBehindTheRunningOne) {
  // A handler that waits for a worker to end must be able to run that
  // worker's call even when it was posted before the handler started.
  THostHandOver handOver;
  std::vector<std::string> order;
  std::thread first([&] {
    handOver.Run(nullptr, [&] {
      order.push_back("first begins");
      // While the first call runs, the second worker's call is pending, and this nested RunPending
      // runs it.
      EXPECT_EQ(handOver.RunPending(), 1u);
      order.push_back("first ends");
    });
  });
  // Waiting for the first call to be queued fixes the order of the two calls.
  ASSERT_TRUE(test::WaitUntil([&] { return handOver.PendingCount() == 1; }));
  std::thread second([&] { handOver.Run(nullptr, [&] { order.push_back("second"); }); });
  ASSERT_TRUE(test::WaitUntil([&] { return handOver.PendingCount() == 2; }));
  EXPECT_EQ(handOver.RunPending(), 1u);  // the second ran inside the first
  first.join();
  second.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first begins", "second", "first ends"}));
  EXPECT_EQ(handOver.PendingCount(), 0u);
}

TEST(HostHandOver, CloseReleasesWaitingWorkersWithoutRunningTheirCalls) {
  THostHandOver handOver;
  std::atomic<int> result{-1};
  bool ran = false;
  std::thread worker([&] { result.store(handOver.Run(nullptr, [&] { ran = true; }) ? 1 : 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  handOver.Close();
  worker.join();
  // Close made the blocked Run return false and dropped its call unrun.
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran);
  // A Run after Close also returns false at once.
  std::thread late([&] { EXPECT_FALSE(handOver.Run(nullptr, [&] { ran = true; })); });
  late.join();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace surpio::runtime
